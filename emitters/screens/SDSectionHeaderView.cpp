// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/SDSectionHeaderView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "emitters/MorvekBlueStd.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "platform/Strings.h"
#include "ui/kit/GestureRecognizer.h"

namespace {

// Shows an accessory's name and connection state as a section header and turns taps into delegate
// calls that carry the section number. fill() copies a SectionInfo into the header: it picks the
// icon, the state text and whether the button shows, and stores the index and delegate that later
// taps use, so it has to run again when any of these change. It shows the button or the state
// text, never both, and layoutSubviews reads their hidden flags to see how much room the name
// gets.
std::vector<ui::Image> frames(std::initializer_list<const char*> names) {
  std::vector<ui::Image> out;
  for (const char* name : names) out.push_back(ui::Image::named(name));
  return out;
}

}  // namespace

SDSectionHeaderView::SDSectionHeaderView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::fromWhite(0.96));
  leftImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  leftImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(leftImageView_);
  label_ = std::make_shared<ui::Label>(ui::Rect{});
  label_->setFont(ui::Font::system(16));
  label_->setTextColor(ui::Color::blackColor());
  addSubview(label_);
  stateLabel_ = std::make_shared<ui::Label>(ui::Rect{});
  stateLabel_->setFont(ui::Font::system(13));
  stateLabel_->setTextColor(ui::Color::grayColor());
  stateLabel_->setTextAlignment(ui::TextAlignment::Right);
  stateLabel_->setNumberOfLines(2);
  addSubview(stateLabel_);
  connectBtn_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  connectBtn_->setBorderColor(ui::Color::lightGrayColor());
  connectBtn_->setBorderWidth(1);
  connectBtn_->setCornerRadius(4);
  connectBtn_->setTitle(" " + platform::localized("Connect") + " ");
  connectBtn_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
  connectBtn_->titleLabel()->setFont(ui::Font::system(14));
  connectBtn_->setIdentifier("headerConnect");
  connectBtn_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control&) { connectAction(); });
  addSubview(connectBtn_);
  // The rest of the header answers a tap as its button does, while it shows.
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    // The button's visibility, set by fill(), decides what a tap means: connect while it shows,
    // otherwise select the section.
    if (!connectBtn_->isHidden()) {
      connectAction();
    } else if (auto d = delegate()) {
      d->standardRemoteSelected(section_);
    }
  }));
}

void SDSectionHeaderView::connectAction() {
  if (auto d = delegate()) d->standardRemoteConnect(section_);
}

// The name gets what the button or state text leaves, less 24 points: 12 of right margin and 12 of
// gap. For w = 320, an 80 point button leaves it 166, a 130 point state text 116, and with both
// hidden it has 246.
void SDSectionHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const double icon = 28;
  leftImageView_->setFrame(ui::Rect(12, (h - icon) / 2, icon, icon));
  // As wide as its title needs where a language writes it longer.
  const double buttonWidth = emitters::screens::connectButtonWidth(*connectBtn_, w);
  connectBtn_->setFrame(ui::Rect(w - buttonWidth - 12, (h - 28) / 2, buttonWidth, 28));
  const double nameX = 12 + icon + 10;
  // The state takes what its language needs on one line (130 at least),
  // leaving the name a third of the row; past that it takes two lines.
  constexpr double kStateWidth = 130;
  const double stateMost = std::max(0.0, w - 12 - nameX - w / 3);
  const double stateNeeds = std::ceil(stateLabel_->sizeThatFits({}).width) + 2;
  // For w = 320 the most is about 151: a text needing 100 gets 130, and one needing 200 gets 151
  // and wraps onto its second line.
  const double stateWidth = std::min(stateMost, std::max(kStateWidth, stateNeeds));
  stateLabel_->setFrame(ui::Rect(w - stateWidth - 12, 0, stateWidth, h));
  const double beside = !connectBtn_->isHidden() ? buttonWidth : !stateLabel_->isHidden() ? stateWidth : 0;
  label_->setFrame(ui::Rect(nameX, 0, std::max(0.0, w - nameX - beside - 24), h));
}

// Does nothing for a null header, leaving info untouched too. An info without a device gives an
// empty name.
void SDSectionHeaderView::fill(const std::shared_ptr<SDSectionHeaderView>& header, SectionInfo& info, int64_t index,
                               const std::shared_ptr<SDSectionHeaderViewDelegate>& delegate) {
  if (!header) return;
  header->label()->setText(info.device ? info.device->name : std::string());
  auto icon = header->leftImageView();
  // A header may be filled again while its icon still animates. Clearing first keeps the old
  // frames from running on in states that set a still picture.
  icon->stopAnimating();
  icon->setAnimationImages({});
  std::string state;
  bool connectShown = false;
  auto animate = [&icon](std::initializer_list<const char*> names) {
    // Takes the first name as the still picture, so the list must not be empty; both calls pass
    // two.
    icon->setImage(ui::Image::named(*names.begin()));
    icon->setAnimationImages(frames(names));
    icon->setAnimationDuration(2.0);
    icon->setAnimationRepeatCount(0);
    icon->startAnimating();
  };
  switch (info.state) {
    case SectionInfo::kConnecting:
      animate({emitters::images::kBtNotConnected, emitters::images::kBtConnecting});
      state = platform::localized("Connecting device");
      break;
    // Neither text nor button is set for these two states, so a tap on the header selects the
    // section.
    case SectionInfo::kConnected:
    case SectionInfo::kDownloaded:
      icon->setImage(ui::Image::named(emitters::images::kBtConnected));
      break;
    case SectionInfo::kDownloading:
      animate({emitters::images::kBtUpload, emitters::images::kBtDone});
      state = platform::localized("Downloading data");
      break;
    case SectionInfo::kNotConnected:
    case SectionInfo::kNotFound:
    // A state not listed is treated as not connected, which leaves the user a button to try with.
    default:
      icon->setImage(ui::Image::named(emitters::images::kBtNotConnected));
      connectShown = true;
      break;
  }
  header->stateLabel()->setText(state);
  header->stateLabel()->setHidden(state.empty());
  header->connectBtn()->setHidden(!connectShown);
  header->setDelegate(delegate);
  header->setSection(index);
  // Needed even when the frame is unchanged, since the new text and hidden flags alter the widths.
  header->setNeedsLayout();
  // Links the info back to the header now showing it, replacing any earlier one.
  info.headerView = header;
}
