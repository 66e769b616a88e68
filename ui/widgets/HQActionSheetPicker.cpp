// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HQActionSheetPicker.h"

#include "platform/DeviceProfile.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"
#include "ui/kit/Window.h"

namespace ui {

// Builds the sheet that the concrete pickers share. The constructor makes the background and an
// empty container once, sized from the device profile; each present empties the container, fills
// it again and puts the picker on the key window. The wheel comes from the subclass through
// buildWheel, and button taps go back to it through didDoneButton and didCancelButton. A
// shared_ptr must own the picker before present or show runs, as both need a pointer to the picker
// itself.
HQActionSheetPicker::HQActionSheetPicker() : View(Rect{}) {
  const auto profile = platform::deviceProfile();
  setFrame(Rect(0, 0, profile.width, profile.height));
  background_ = std::make_shared<View>(bounds());
  background_->setBackgroundColor(Color::fromWhite(0.5, 0.4));
  addSubview(background_);
  // A tap outside the sheet closes the picker and reports nothing.
  background_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { hide(); }));
  container_ = std::make_shared<View>(Rect(0, profile.height - kSheetHeight, profile.width, kSheetHeight));
  container_->setBackgroundColor(Color::whiteColor());
  container_->setShadow(Color::blackColor(), 10, 0.7, Size{10, 10});
  addSubview(container_);
}

HQActionSheetPicker::~HQActionSheetPicker() = default;

void HQActionSheetPicker::show() {
  Window* window = Application::sharedApplication().keyWindow();
  // With no key window nothing appears, though present has already laid out the sheet.
  if (!window) return;
  removeFromSuperview();
  window->addSubview(shared_from_this());
}

void HQActionSheetPicker::hide() { removeFromSuperview(); }

void HQActionSheetPicker::present(std::optional<std::string> title, std::string doneTitle, std::string cancelTitle) {
  hide();
  wheel_.reset();
  // Walks a copy, since removing a child changes the container's own list.
  for (const auto& child : std::vector<ViewPtr>(container_->subviews())) child->removeFromSuperview();
  title_ = std::move(title);
  doneTitle_ = std::move(doneTitle);
  cancelTitle_ = std::move(cancelTitle);

  const double s = platform::deviceProfile().width;
  titleLabel_.reset();
  if (title_) {
    auto label = std::make_shared<Label>(Rect(0, 0, s, kTitleHeight));
    label->setText(*title_);
    label->setTextAlignment(TextAlignment::Center);
    container_->addSubview(label);
    titleLabel_ = label;
  }
  // With a title the wheel runs from 44 to 220, ending exactly at kButtonTop; without one it runs
  // from 0 to 176 and the buttons stay put. This calls into the subclass, whose fields must be set
  // by now.
  wheel_ = buildWheel(Rect(0, title_ ? kTitleHeight : 0, container_->frame().width(), kWheelHeight));
  if (wheel_) container_->addSubview(wheel_);

  // Leaves 10 points at each edge and 10 between the buttons: a width of 320 gives 145 each, with
  // cancel at 10 to 155 and done at 165 to 310.
  const double w = (s - 30) / 2;
  auto makeButton = [&](Rect frame, const std::string& caption, bool isDone) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(caption);
    // A caption longer than half the sheet shows all its words: in a
    // smaller size, then on two lines.
    const Font font = button->titleLabel()->font();
    if (!fitWordsInLines(*button->titleLabel(), font, 12, frame.width() - 12, frame.height() - 2, 1))
      fitWordsInLines(*button->titleLabel(), font, 10, frame.width() - 12, frame.height() - 2, 2);
    button->setTitleColor(Color::darkGrayColor());
    button->setBorderColor(Color::lightGrayColor());
    button->setBorderWidth(1);
    button->setCornerRadius(5);
    // The picker owns the buttons and they keep their handlers, so a strong capture here would
    // keep the picker alive for good.
    std::weak_ptr<View> weakSelf = weak_from_this();
    button->addTarget(control_event::TouchUpInside, [weakSelf, isDone](Control&) {
      auto self = std::static_pointer_cast<HQActionSheetPicker>(weakSelf.lock());
      if (!self) return;
      if (isDone) self->didDoneButton();
      else self->didCancelButton();
    });
    container_->addSubview(button);
    return button;
  };
  cancel_ = makeButton(Rect(10, kButtonTop, w, kButtonHeight), cancelTitle_, false);
  done_ = makeButton(Rect(w + 20, kButtonTop, w, kButtonHeight), doneTitle_, true);
  show();
}

}  // namespace ui
