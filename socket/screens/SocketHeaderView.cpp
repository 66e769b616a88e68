// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketHeaderView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"

namespace {

// Builds the header row of one socket, lays it out, and redresses it when the connection state
// changes. The constructor makes the lasting subviews; connectAction then clears what the former
// state left (ring, loading frames, toggle target) before it applies the new one, so states may
// follow in whatever order. Presses leave through four small methods that pass the section number
// to the weakly held delegate and do nothing once it is gone. layoutSubviews places everything and
// chooses between one and two address lines, so a change of text or state asks for a new layout.
constexpr const char* kToggleOn = "icon_toggle_checked.png";
constexpr const char* kToggleOff = "icon_toggle_uncheck.png";
constexpr const char* kLoading1 = "toggle_loading1.png";
constexpr const char* kLoading2 = "toggle_loading2.png";
constexpr const char* kPlugConnected = "wifiplug_icon_connected.png";
constexpr const char* kPlug = "wifiplug_icon.png";
// Shared by the constructor and layoutSubviews, which returns to this size after a two-line note.
const ui::Font kAddressFont = ui::Font::system(12);

}  // namespace

SocketHeaderView::SocketHeaderView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  setIdentifier("socketHeader");

  plugIconImage_ = ui::make<ui::ImageView>(ui::Image::named(kPlug));
  plugIconImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  plugIconImage_->setIdentifier("plugIcon");
  addSubview(plugIconImage_);

  plugNameLabel_ = ui::make<ui::Label>(ui::Rect{});
  plugNameLabel_->setFont(ui::Font::system(16));
  plugNameLabel_->setTextColor(ui::Color::blackColor());
  plugNameLabel_->setIdentifier("plugName");
  addSubview(plugNameLabel_);

  ipAddressLabel_ = ui::make<ui::Label>(ui::Rect{});
  ipAddressLabel_->setFont(kAddressFont);
  ipAddressLabel_->setTextColor(ui::Color::grayColor());
  ipAddressLabel_->setIdentifier("ipAddress");
  // The unreachable note is longer than an address: it shrinks a little
  // rather than being cut, and takes a second line where the smallest
  // readable size does not hold it on one (layoutSubviews).
  ipAddressLabel_->setAdjustsFontSizeToFitWidth(true);
  ipAddressLabel_->setMinimumScaleFactor(0.6);
  addSubview(ipAddressLabel_);

  editNameBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  editNameBtn_->setTitle("✎");
  editNameBtn_->setTitleColor(ui::Color::grayColor());
  // While this is hidden, layoutSubviews gives its room to the address line.
  editNameBtn_->setHidden(true);
  editNameBtn_->setIdentifier("editName");
  editNameBtn_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control&) { editNameAction(); });
  addSubview(editNameBtn_);

  connectBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  connectBtn_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
  connectBtn_->titleLabel()->setFont(ui::Font::system(15));
  // A "Connect" longer in the user's language shrinks to fit the toggle's room.
  connectBtn_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  connectBtn_->titleLabel()->setMinimumScaleFactor(0.6);
  // The toggle has a picture but no target until the first connectAction, so a press on it does
  // nothing before then.
  connectBtn_->setImage(ui::Image::named(kToggleOff));
  connectBtn_->setIdentifier("connectButton");
  addSubview(connectBtn_);

  // A tap anywhere else on the header (name, address and icon included: they
  // let touches through to it) opens or closes the card, once per tap.
  addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { toggleOpenSection(); }));
}

// Works from the right edge inwards. At 320 by 54 the toggle starts at x 246 and the rename button
// at 210; the name runs from 58 for 142 points and ends at 200. With the rename button hidden the
// address gets 184 points and ends at 242.
void SocketHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const double icon = 36;
  plugIconImage_->setFrame(ui::Rect(12, (h - icon) / 2, icon, icon));
  const double buttonWidth = 64;
  connectBtn_->setFrame(ui::Rect(w - buttonWidth - 10, (h - 30) / 2, buttonWidth, 30));
  editNameBtn_->setFrame(ui::Rect(w - buttonWidth - 10 - 36, (h - 30) / 2, 30, 30));
  const double textX = 12 + icon + 10;
  // Below a width of 178 the difference turns negative, hence the floor at zero.
  const double textWidth = std::max(0.0, w - textX - buttonWidth - 56);
  plugNameLabel_->setFrame(ui::Rect(textX, 7, textWidth, 22));
  // The address line reaches the switch where no rename button stands beside it.
  const double lineWidth = editNameBtn_->isHidden() ? std::max(0.0, w - textX - buttonWidth - 14) : textWidth;
  // A line the readable size cannot hold goes on two, at that size, in the
  // room under the name.
  const ui::Font small = kAddressFont.withSize(ui::Label::kReadableSmallest);
  // Measured at the smallest size, not the normal one: text too wide at 12 points that still fits
  // at the small size stays on one line and is left to the label's own shrinking.
  if (ui::textWidth(ipAddressLabel_->text(), small) > lineWidth) {
    ipAddressLabel_->setFont(small);
    ipAddressLabel_->setNumberOfLines(2);
    ipAddressLabel_->setFrame(ui::Rect(textX, 29, lineWidth, std::min(h - 29, 2 * small.lineHeight())));
  } else {
    // The same label may come from the two-line form, so font and line count are both set back.
    ipAddressLabel_->setFont(kAddressFont);
    ipAddressLabel_->setNumberOfLines(1);
    ipAddressLabel_->setFrame(ui::Rect(textX, 30, lineWidth, 16));
  }
  if (animatedImage_) animatedImage_->setFrame(connectBtn_->bounds());
  if (ringView_) {
    const auto f = plugIconImage_->frame();
    ringView_->setFrame(ui::Rect(f.x() - 1, f.y() - 1, f.width() + 2, f.height() + 2));
  }
}

void SocketHeaderView::setAddress(const std::string& text) {
  ipAddressLabel_->setText(text);
  setNeedsLayout();  // one line or two
}

// Leaving state 1 brings back the colours but not the address text; the caller has to set that
// again with setAddress. States 0, 2 and 3 leave the plug picture as the former state had it.
void SocketHeaderView::connectAction(int32_t state) {
  if (ringView_) {
    ringView_->stop();
    ringView_->removeFromSuperview();
    ringView_.reset();
  }
  if (animatedImage_) {
    animatedImage_->stopAnimating();
    animatedImage_->removeFromSuperview();
  }
  // Targets add up otherwise: going from 1 to 4, one press would both connect and switch the
  // power, and a repeated 4 would send the power request twice.
  connectBtn_->removeAllTargets();
  setNeedsLayout();  // the toggle's title and the rename button may change
  // Unreachable: the header greys and says so where the address was.
  const bool unreachable = state == 1;
  setBackgroundColor(unreachable ? ui::Color::fromWhite(0.92) : ui::Color::whiteColor());
  plugNameLabel_->setTextColor(unreachable ? ui::Color::grayColor() : ui::Color::blackColor());
  ipAddressLabel_->setTextColor(unreachable ? ui::Color::fromRGB255(204, 51, 51) : ui::Color::grayColor());
  if (unreachable) {
    setAddress(platform::localized(kUnreachableText));
    plugIconImage_->setImage(ui::Image::named(kPlug));
  }
  switch (state) {
    case 0:
      connectBtn_->setTitle("");
      connectBtn_->setImage(ui::Image::named(kToggleOff));
      return;
    case 1:
      connectBtn_->setImage(ui::Image());
      connectBtn_->setTitle(platform::localized("Connect"));
      connectBtn_->addTarget(ui::control_event::TouchDown, [this](ui::Control&) { connectSocket(); });
      return;
    case 4:
    case 5:
      // Set only here, so during the loading states it still holds the last power state shown.
      socketPower_ = state == 4;
      plugIconImage_->setImage(ui::Image::named(kPlugConnected));
      connectBtn_->setTitle("");
      connectBtn_->setImage(ui::Image::named(socketPower_ ? kToggleOn : kToggleOff));
      connectBtn_->addTarget(ui::control_event::TouchDown, [this](ui::Control&) { operateSocketPower(); });
      return;
    default:
      break;
  }
  connectBtn_->setTitle("");
  // Made once and kept: the clearing above only detaches it, which is why it is added again below
  // each time.
  if (!animatedImage_) {
    animatedImage_ = ui::make<ui::ImageView>(connectBtn_->bounds());
    animatedImage_->setIdentifier("toggleLoading");
    animatedImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    animatedImage_->setAnimationImages({ui::Image::named(kLoading1), ui::Image::named(kLoading2)});
    // Two pictures in 0.2 seconds, so 0.1 for each.
    animatedImage_->setAnimationDuration(0.2);
    animatedImage_->setAnimationRepeatCount(0);
  }
  animatedImage_->setFrame(connectBtn_->bounds());
  connectBtn_->addSubview(animatedImage_);
  animatedImage_->startAnimating();
  if (state == 3) return;
  const auto f = plugIconImage_->frame();
  // One point larger than the icon on each side, so 38 by 38 around 36. If the icon has not been
  // laid out yet, the layout requested above corrects the frame.
  ringView_ = ui::make<ui::JSRingView>(ui::Rect(f.x() - 1, f.y() - 1, f.width() + 2, f.height() + 2));
  ringView_->setIdentifier("connectRing");
  ringView_->setLineColor(ui::Color::blueColor());
  ringView_->setLineWidth(1);
  // The ring lies over the icon; taps there must still reach the header and open or close the
  // card.
  ringView_->setUserInteractionEnabled(false);
  // The frame was computed in the coordinates of the icon's parent, so the ring has to go into
  // that same view.
  if (auto* parent = plugIconImage_->superview()) parent->addSubview(ringView_);
  ringView_->start();
}

void SocketHeaderView::toggleOpenSection() {
  if (auto d = delegate()) d->toggleOpenSection(section_);
}

void SocketHeaderView::connectSocket() {
  if (auto d = delegate()) d->connectSocket(section_);
}

// Asks for the opposite of the state shown but does not change socketPower_. The look turns only
// when connectAction gets 4 or 5, so a second press before that asks for the same value again.
void SocketHeaderView::operateSocketPower() {
  if (auto d = delegate()) d->operateSocketPower(!socketPower_, section_);
}

void SocketHeaderView::editNameAction() {
  if (auto d = delegate()) d->editNameDidClick(section_);
}
