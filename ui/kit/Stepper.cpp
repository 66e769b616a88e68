// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Stepper.h"

#include <algorithm>

#include "ui/kit/Label.h"

namespace ui {

namespace {

// Builds the stepper's two buttons and does its arithmetic. A tap on either button reaches stepBy,
// which sends touch-down, adds the step to the value as it stands after that, bounds or wraps the
// result and sends value-changed when it differs. The property setters go through setValue and
// send nothing. The buttons are made in didMake because their targets need a weak reference, which
// exists only once a shared_ptr owns the stepper.
Color tint() { return Color::fromRGB255(0, 122, 255); }

}  // namespace

Stepper::Stepper(Rect frame) : Control(frame) {}

void Stepper::didMake() {
  Control::didMake();
  setBorderColor(tint());
  setBorderWidth(1);
  setCornerRadius(4);
  auto make = [this](const char* title) {
    auto button = std::make_shared<Button>(Rect{}, Button::Type::Custom);
    button->setTitle(title);
    button->setTitleColor(tint());
    button->setTitleColor(Color::lightGrayColor(), control_state::Disabled);
    button->titleLabel()->setFont(Font::system(20));
    addSubview(button);
    return button;
  };
  minus_ = make("\u2212");
  plus_ = make("+");
  // Weak, so that the buttons the stepper owns do not keep it alive in a cycle.
  std::weak_ptr<View> weak = weak_from_this();
  minus_->addTarget(control_event::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<Stepper>(weak.lock())) self->decrement();
  });
  plus_->addTarget(control_event::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<Stepper>(weak.lock())) self->increment();
  });
}

void Stepper::setValue(double value) {
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  update();
}

void Stepper::setMinimumValue(double value) {
  minimum_ = value;
  if (maximum_ < minimum_) maximum_ = minimum_;
  setValue(value_);
}

void Stepper::setMaximumValue(double value) {
  maximum_ = value;
  if (minimum_ > maximum_) minimum_ = maximum_;
  setValue(value_);
}

void Stepper::increment() { stepBy(step_); }
void Stepper::decrement() { stepBy(-step_); }

void Stepper::stepBy(double delta) {
  if (!isEnabled()) return;
  sendActionsForControlEvents(control_event::TouchDown);
  // Read after touch-down, whose handlers may have called setValue.
  double next = value_ + delta;
  // Wrapping lands on the far end with no remainder: in 0 to 100, 99 plus 5 gives 0 when wraps_ is
  // set and 100 when not.
  if (next > maximum_) next = wraps_ ? minimum_ : maximum_;
  if (next < minimum_) next = wraps_ ? maximum_ : minimum_;
  // A press at an end without wrapping sends touch-down but no value-changed.
  if (next == value_) return;
  value_ = next;
  sendActionsForControlEvents(control_event::ValueChanged);
}

void Stepper::layoutSubviews() {
  Control::layoutSubviews();
  const double half = bounds().width() / 2;
  if (minus_) minus_->setFrame(Rect(0, 0, half, bounds().height()));
  if (plus_) plus_->setFrame(Rect(half, 0, bounds().width() - half, bounds().height()));
}

}  // namespace ui
