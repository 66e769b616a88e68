// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketTableViewCell.h"

#include <algorithm>
#include <cstdio>

#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"

namespace {

// Draws the card of an open socket and turns its taps into delegate calls. The constructor builds
// the views once and layoutSubviews places them for the current width. A tap on a switch calls the
// delegate and starts the loading frames, which run until setUsbSwitch or setRepeatSwitch brings
// the real state from outside. The entry buttons only call the delegate, which is held weakly, so
// a tap without one reaches nobody.
constexpr const char* kSwitchOn = "icon_toggle_checked.png";
constexpr const char* kSwitchOff = "icon_toggle_uncheck.png";
constexpr const char* kLoading1 = "toggle_loading1.png";
constexpr const char* kLoading2 = "toggle_loading2.png";

ui::Color mildGreen() { return ui::Color::fromRGB255(41, 120, 48); }
ui::Color warmYellow() { return ui::Color::rgba(1, 1, 0); }

std::shared_ptr<ui::Label> caption(const std::string& text, double size) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setTextColor(ui::Color::darkGrayColor());
  return label;
}

}  // namespace

SocketTableViewCell::SocketTableViewCell() : ui::TableViewCell(ui::TableViewCell::Style::Default, "socketCell") {
  setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  contentView()->setBackgroundColor(ui::Color::fromWhite(0.96));

  tempCaption_ = caption(platform::localized("温度"), 14);
  contentView()->addSubview(tempCaption_);
  // Stays "--" in dark gray until the first reading other than 0, because setSocketTemp leaves the
  // label alone for 0.
  tempLabel_ = caption("--", 34);
  tempLabel_->setTextAlignment(ui::TextAlignment::Center);
  tempLabel_->setIdentifier("tempLabel");
  contentView()->addSubview(tempLabel_);

  usbCaption_ = caption("USB", 14);
  contentView()->addSubview(usbCaption_);
  repeatCaption_ = caption(platform::localized("中继"), 14);
  contentView()->addSubview(repeatCaption_);
  usbSwitchImage_ = switchImage("usbSwitch");
  // The handler holds a plain this pointer, so the image must not outlive the cell. A shared_ptr
  // captured here would make the cell own itself through its image.
  usbSwitchImage_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { USBAction(); }));
  repeatSwitchImage_ = switchImage("repeatSwitch");
  repeatSwitchImage_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { RepeatAction(); }));

  timerBtn_ = entry(platform::localized("定时"), "timerEntry", &SocketTableViewCellDelegate::setTimeDidClicked);
  authorizeBtn_ =
      entry(platform::localized("权限管理"), "authorizeEntry", &SocketTableViewCellDelegate::authorizeDidClicked);
  constantBtn_ = entry(platform::localized("恒温"), "constantEntry", &SocketTableViewCellDelegate::constantTaskAction);
  sleepBtn_ = entry(platform::localized("睡眠曲线"), "sleepEntry", &SocketTableViewCellDelegate::sleepChartDidClicked);
  remoteBtn_ = entry(platform::localized("遥控器"), "remoteEntry", &SocketTableViewCellDelegate::remoteDidClicked);
}

std::shared_ptr<ui::ImageView> SocketTableViewCell::switchImage(const std::string& identifier) {
  auto image = ui::make<ui::ImageView>(ui::Image::named(kSwitchOff));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  image->setUserInteractionEnabled(true);
  image->setIdentifier(identifier);
  image->setAnimationImages({ui::Image::named(kLoading1), ui::Image::named(kLoading2)});
  image->setAnimationDuration(0.2);
  image->setAnimationRepeatCount(0);
  contentView()->addSubview(image);
  return image;
}

std::shared_ptr<ui::Button> SocketTableViewCell::entry(const std::string& title, const std::string& identifier,
                                                       void (SocketTableViewCellDelegate::*call)()) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(ui::Color::darkGrayColor());
  button->setTitleColor(ui::Color::lightGrayColor(), ui::control_state::Disabled);
  button->titleLabel()->setFont(ui::Font::system(14));
  button->setBackgroundColor(ui::Color::whiteColor());
  button->setBorderColor(ui::Color::lightGrayColor());
  button->setBorderWidth(0.5);
  button->setCornerRadius(5);
  button->setIdentifier(identifier);
  // The delegate is looked up at the tap, so it can be set or replaced after the cell is built.
  // The member pointer still dispatches virtually, so the delegate's override runs.
  button->addTarget(ui::control_event::TouchUpInside, [this, call](ui::Control&) {
    if (auto d = delgate()) ((*d).*call)();
  });
  contentView()->addSubview(button);
  return button;
}

void SocketTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  tempCaption_->setFrame(ui::Rect(20, 14, std::max(0.0, w - 40), 20));
  tempLabel_->setFrame(ui::Rect(20, 36, w - 40, 50));
  // A caption and its switch in each half: the caption takes at least 60
  // points and as much as its words need, the switch follows it. A caption
  // longer than its room takes two lines, in a smaller size where it must.
  const double rowY = 100;
  const double switchWidth = 52;
  const auto place = [&](ui::Label& caption, ui::View& toggle, double x) {
    // Room for a caption in its half. At w = 320 it is 160 - 30 - 52 = 78, so the second pair,
    // starting at 170, ends at 300, 20 points from the edge. Below w = 284 the floor of 60 takes
    // over, which also keeps the bounds of std::clamp in order.
    const double room = std::max(60.0, w / 2 - 30 - switchWidth);
    // First pass on one line with practically no width limit, so that textWidth measures the words
    // unwrapped. Only a caption that fills its room is fitted again, on two lines.
    fitWordsInLines(caption, ui::Font::system(14), 10, 1e9, 30, 1);
    const double width = std::clamp(ui::textWidth(caption.text(), caption.font()) + 4, 60.0, room);
    if (width >= room) fitWordsInLines(caption, ui::Font::system(14), 10, room - 4, 36, 2);
    caption.setFrame(ui::Rect(x, rowY - 3, width, 36));
    toggle.setFrame(ui::Rect(x + width, rowY, switchWidth, 30));
  };
  place(*usbCaption_, *usbSwitchImage_, 20);
  place(*repeatCaption_, *repeatSwitchImage_, w / 2 + 10);
  // Entries: three in the first row, two in the second.
  const double gap = 10;
  // Three entries and four gaps fill the width: at w = 320, bw is 280 / 3 = 93.3 and the columns
  // start at 10, 113.3 and 216.7. The rows start at 150 and 216, so the last ends at 272, within
  // kHeight.
  const double bw = (w - 4 * gap) / 3;
  const double bh = 56;
  const std::shared_ptr<ui::Button> buttons[] = {timerBtn_, authorizeBtn_, remoteBtn_, constantBtn_, sleepBtn_};
  for (int i = 0; i < 5; ++i) {
    const int row = i / 3;
    const int column = i % 3;
    // A title longer than its entry takes two lines, in a smaller size
    // where a word is longer than the entry.
    fitWordsInLines(*buttons[i]->titleLabel(), ui::Font::system(14), 10, bw - 8, bh - 4, 2);
    buttons[i]->setFrame(ui::Rect(gap + column * (bw + gap), 150 + row * (bh + gap), bw, bh));
    // The title's font may have changed while the frame stayed the same, so the button is told to
    // lay out again.
    buttons[i]->setNeedsLayout();
  }
}

void SocketTableViewCell::setUsbSwitch(bool on) {
  usbSwitchImage_->stopAnimating();
  usbSwitchImage_->setImage(ui::Image::named(on ? kSwitchOn : kSwitchOff));
}

void SocketTableViewCell::setRepeatSwitch(bool on) {
  repeatSwitchImage_->stopAnimating();
  repeatSwitchImage_->setImage(ui::Image::named(on ? kSwitchOn : kSwitchOff));
}

void SocketTableViewCell::setSocketTemp(float degrees) {
  if (degrees == 0.0f) return;
  // The colour goes by the exact value, the text by the rounded one: 40.04 reads "40.0℃" but is
  // already yellow.
  if (degrees <= 40.0f) {
    tempLabel_->setTextColor(mildGreen());
  } else if (degrees <= 50.0f) {
    tempLabel_->setTextColor(warmYellow());
  } else {
    tempLabel_->setTextColor(ui::Color::redColor());
  }
  // Holds the longest finite float: 39 digits, a sign, ".0", three UTF-8 bytes for ℃ and the
  // terminator make 46.
  char text[48];
  std::snprintf(text, sizeof text, "%.1f℃", static_cast<double>(degrees));
  tempLabel_->setText(text);
}

void SocketTableViewCell::canAuthorize(bool flag) { authorizeBtn_->setEnabled(flag); }

// The frames start last, so the setUsbSwitch call that ends them has to come after the delegate
// has returned.
void SocketTableViewCell::USBAction() {
  if (auto d = delgate()) d->usbImageDidClicked();
  usbSwitchImage_->startAnimating();
}

void SocketTableViewCell::RepeatAction() {
  if (auto d = delgate()) d->repeatImageDidClicked();
  repeatSwitchImage_->startAnimating();
}
