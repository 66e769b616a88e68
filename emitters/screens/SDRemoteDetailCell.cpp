// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/SDRemoteDetailCell.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "emitters/screens/AccessoryImageNames.h"
#include "platform/Strings.h"

namespace {

// Builds and lays out the table rows of an accessory's section. The constructors create subviews
// with empty frames, and the layoutSubviews overrides work out the positions from the content
// view's bounds, so a change that affects widths has to ask for a new layout. The remote row is
// switched between idle and transfer by importData, and the control row passes taps to a weakly
// held delegate. The not-found row's button and the plain row's contents are left for the owner to
// set through the getters.
ui::Color buttonBlue() { return ui::Color::fromRGB255(0, 122, 255); }
// The alarm's pictures are drawn in white: they sit on a tinted key, as the
// scan button's title does, before, during and after the alarm.
ui::Color alarmKeyColor() { return ui::Color::fromRGB255(52, 152, 219); }
constexpr double kAlarmKeyRadius = 6;
// The text buttons' and the transfer text's smallest written size, as a
// share of their own (14 and 12 points: no smaller than is read).
constexpr double kSmallestTitleScale = 0.75;

// Takes a text key, not a finished title, and localizes it here. The frame stays empty until the
// row's layout measures the title.
std::shared_ptr<ui::Button> textButton(const std::string& key) {
  auto button = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(platform::localized(key));
  button->setTitleColor(buttonBlue());
  button->titleLabel()->setFont(ui::Font::system(14));
  // Where even the widest button the row gives is too narrow, the title
  // is written smaller, not cut.
  button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  // Lets the 14 point title shrink to 10.5 points.
  button->titleLabel()->setMinimumScaleFactor(kSmallestTitleScale);
  button->setBorderColor(ui::Color::lightGrayColor());
  button->setBorderWidth(1);
  button->setCornerRadius(4);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- remote row

SDRemoteDetailCell1::SDRemoteDetailCell1() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  letLable_ = std::make_shared<ui::Label>(ui::Rect{});
  letLable_->setFont(ui::Font::system(15));
  contentView()->addSubview(letLable_);
  stateLabel_ = std::make_shared<ui::Label>(ui::Rect{});
  stateLabel_->setFont(ui::Font::system(12));
  stateLabel_->setTextColor(ui::Color::grayColor());
  stateLabel_->setTextAlignment(ui::TextAlignment::Right);
  stateLabel_->setAdjustsFontSizeToFitWidth(true);
  stateLabel_->setMinimumScaleFactor(kSmallestTitleScale);
  contentView()->addSubview(stateLabel_);
  rightImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  rightImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(rightImageView_);
  // Gives a new row its idle look. It has to come last, since importData uses the state label and
  // the image view made above.
  importData(false);
}

// Both branches set the widths, text, still image and animation images, so a row can be switched
// either way or reused without keeping anything of its former state. The animation is stopped
// first, before its images are replaced.
void SDRemoteDetailCell1::importData(bool downloading) {
  rightImageView_->stopAnimating();
  if (downloading) {
    labelWidth_ = kStateWidth;
    imageWidth_ = kImageWidth;
    stateLabel_->setText(platform::localized("Downloading"));
    rightImageView_->setImage(ui::Image::named(emitters::images::kBtUpload));
    rightImageView_->setAnimationImages(
        {ui::Image::named(emitters::images::kBtUpload), ui::Image::named(emitters::images::kBtDone)});
    rightImageView_->setAnimationDuration(2.0);
    rightImageView_->setAnimationRepeatCount(0);
    rightImageView_->startAnimating();
  } else {
    // Zero widths hand the whole right side to the name. The image set below is then laid out with
    // no width, so it does not show while the row is idle.
    labelWidth_ = 0;
    imageWidth_ = 0;
    stateLabel_->setText("");
    rightImageView_->setAnimationImages({});
    rightImageView_->setImage(ui::Image::named(emitters::images::kBtDone));
  }
  // The two widths take effect in layoutSubviews, not here.
  setNeedsLayout();
}

// Works from the right edge inwards: image, transfer text, then the name in what is left. For w =
// 320 during a transfer, the image starts at 275, a 60 point text at 211, and the name gets 157
// points from x = 50. Idle, image and text both collapse at 308 and the name gets 254.
void SDRemoteDetailCell1::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  const double imageX = w - 12 - imageWidth_;
  rightImageView_->setFrame(ui::Rect(imageX, (h - 33) / 2, imageWidth_, 33));
  // The transfer text is written smaller where its language needs it; where
  // even its smallest size needs more than its 60 points, it takes that, up
  // to a third of the row.
  const double smallest = stateLabel_->sizeThatFits({}).width * kSmallestTitleScale;
  // A text measuring 70 shrinks to 52.5 and fits the normal 60. One measuring 100 still needs 75,
  // so it gets 77, the 2 being slack for rounding, unless a third of the row is less.
  const double stateWidth = labelWidth_ <= 0         ? 0
                            : smallest <= labelWidth_ ? labelWidth_
                                                      : std::min(w / 3, std::ceil(smallest) + 2);
  const double stateX = imageX - (imageWidth_ > 0 ? 4 : 0) - stateWidth;
  stateLabel_->setFrame(ui::Rect(stateX, 0, stateWidth, h));
  // The name starts at 50 and stops 4 points short of the text; the clamp keeps a very narrow row
  // from producing a negative width.
  letLable_->setFrame(ui::Rect(50, 0, std::max(0.0, stateX - 50 - 4), h));
}

// ---------------------------------------------------------------- control row

SDRemoteDetailCell2::SDRemoteDetailCell2() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  // Taps are meant for the row's buttons, so the row itself shows no selection.
  setSelectionStyle(SelectionStyle::None);
  leftImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  leftImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  leftImageView_->setImage(ui::Image::named(emitters::images::kBtVoice0));
  leftImageView_->setBackgroundColor(alarmKeyColor());
  leftImageView_->setCornerRadius(kAlarmKeyRadius);
  leftImageView_->setIdentifier("alarmImage");
  contentView()->addSubview(leftImageView_);
  addBtn_ = textButton(platform::textKey("Add"));
  addBtn_->setIdentifier("addRemote");
  // The target captures this without owning it, so the button must not send events once its cell
  // is gone. The same holds for the edit and switch buttons below.
  addBtn_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control& c) {
    if (auto* b = dynamic_cast<ui::Button*>(&c)) AddAction(*b);
  });
  contentView()->addSubview(addBtn_);
  editBtn_ = textButton(platform::textKey("Edit"));
  editBtn_->setIdentifier("editName");
  editBtn_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control& c) {
    if (auto* b = dynamic_cast<ui::Button*>(&c)) editAction(*b);
  });
  contentView()->addSubview(editBtn_);
  pindleBtn_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  // Matches pindle_ starting as true: the picture stands for what the next press does, not for the
  // present value.
  pindleBtn_->setImage(ui::Image::named(emitters::images::kPindleDisable));
  pindleBtn_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  pindleBtn_->setIdentifier("pindleSwitch");
  pindleBtn_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control&) { pindleAction(); });
  contentView()->addSubview(pindleBtn_);
}

// With no delegate set, or one already destroyed, the tap is dropped.
void SDRemoteDetailCell2::AddAction(ui::Button& button) {
  if (auto d = delegate()) d->remoteDidAdd(button);
}

void SDRemoteDetailCell2::editAction(ui::Button& button) {
  if (auto d = delegate()) d->standardDidEdit(button);
}

// The first press turns pindle_ from true to false, shows the kPindleEnable picture and sends
// false; the second reverses all three. The value and picture change before the delegate is told,
// so a delegate reading pindle() sees the new value, and no answer is awaited.
void SDRemoteDetailCell2::pindleAction() {
  const bool before = pindle_;
  pindle_ = !pindle_;
  pindleBtn_->setImage(ui::Image::named(before ? emitters::images::kPindleEnable : emitters::images::kPindleDisable));
  if (auto d = delegate()) d->standardSwitch(pindle_);
}

void SDRemoteDetailCell2::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  leftImageView_->setFrame(ui::Rect(12, (h - 30) / 2, 30, 30));
  const double y = (h - 28) / 2;
  const double pindleX = w - 12 - 44;
  pindleBtn_->setFrame(ui::Rect(pindleX, (h - 36) / 2, 44, 36));
  // Each text button as wide as its title needs in the language (64 at
  // least), the two sharing the room between the alarm key and the switch.
  constexpr double kButtonWidth = 64;
  constexpr double kGap = 10;
  // The room runs from the alarm key's right side to the switch, with a gap at each end; a third
  // gap between the buttons comes off before halving. For w = 320 the switch starts at 264, room
  // is 202 and each button may take 96.
  const double room = std::max(0.0, pindleX - kGap - (12 + 30 + kGap));
  const double most = std::max(0.0, (room - kGap) / 2);
  constexpr double kTitleMargin = 12;
  auto widthOf = [&](const ui::Button& button) {
    // The cap is applied last and so wins over the 64 minimum in a narrow row. With a cap of 96, a
    // title of 40 gives 64, one of 70 gives 82 and one of 100 gives 96.
    return std::min(most, std::max(kButtonWidth, std::ceil(button.titleLabel()->sizeThatFits({}).width) + kTitleMargin));
  };
  const double editWidth = widthOf(*editBtn_);
  const double addWidth = widthOf(*addBtn_);
  // Placed from the switch leftwards, so spare room gathers beside the alarm key. At 96 each for w
  // = 320, edit starts at 158 and add at 52, exactly one gap after the key.
  editBtn_->setFrame(ui::Rect(pindleX - kGap - editWidth, y, editWidth, 28));
  addBtn_->setFrame(ui::Rect(pindleX - 2 * kGap - editWidth - addWidth, y, addWidth, 28));
}

// ---------------------------------------------------------------- not-found row

SDRemoteDetailCell3::SDRemoteDetailCell3() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  label_ = std::make_shared<ui::Label>(ui::Rect{});
  // Zero lifts the line limit, as the text has a line break and may wrap further in some
  // languages.
  label_->setNumberOfLines(0);
  label_->setFont(ui::Font::system(12));
  label_->setTextColor(ui::Color::darkGrayColor());
  label_->setText(platform::localized(
      "1.Make sure the device is here and has adequate power\n2.Make sure the bluetooth is on"));
  contentView()->addSubview(label_);
  tryBtn_ = std::make_shared<ui::Label>(ui::Rect{});
  tryBtn_->setFont(ui::Font::system(14));
  tryBtn_->setTextColor(ui::Color::fromRGB255(0, 122, 255));
  tryBtn_->setTextAlignment(ui::TextAlignment::Center);
  tryBtn_->setText(platform::localized("Please click to try again"));
  contentView()->addSubview(tryBtn_);
  // The button covers the try-again text.
  reconnectBtn_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  reconnectBtn_->setIdentifier("tryAgain");
  contentView()->addSubview(reconnectBtn_);
}

void SDRemoteDetailCell3::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  label_->setFrame(ui::Rect(16, 4, std::max(0.0, w - 32), 44));
  const ui::Rect tryFrame(16, 48, std::max(0.0, w - 32), 28);
  tryBtn_->setFrame(tryFrame);
  reconnectBtn_->setFrame(tryFrame);
}

// ---------------------------------------------------------------- plain row

SDRemoteMainCell::SDRemoteMainCell() : ui::TableViewCell(Style::Default, "Main") {
  leftImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  leftLabel_ = std::make_shared<ui::Label>(ui::Rect{});
  rightImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  seperatorImageView_ = std::make_shared<ui::ImageView>(ui::Rect{});
  // The list's element type turns the image view and label pointers into one base pointer type, so
  // that a single loop can add them.
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{leftImageView_, leftLabel_, rightImageView_,
                                                                  seperatorImageView_})
    contentView()->addSubview(v);
}

// For w = 320 the text spans 50 to 270 and the right image 278 to 308. The separator is the bottom
// point of the row, across its full width.
void SDRemoteMainCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  leftImageView_->setFrame(ui::Rect(12, (h - 30) / 2, 30, 30));
  leftLabel_->setFrame(ui::Rect(50, 0, std::max(0.0, w - 100), h));
  rightImageView_->setFrame(ui::Rect(w - 42, (h - 30) / 2, 30, 30));
  seperatorImageView_->setFrame(ui::Rect(0, h - 1, w, 1));
}
