// SPDX-License-Identifier: GPL-3.0-or-later
// A stepper: a "−" and a "+" half that lower and raise a value by a step
// within a range, optionally wrapping around at its ends; each change sends
// value-changed. Every press sends touch-down first, before the step is
// taken from the value, so that an owner can end an edit that feeds the
// value (a number being typed beside it) and the step starts from there.
#pragma once

#include <memory>

#include "ui/kit/Control.h"

namespace ui {

class Stepper : public Control {
 public:
  static constexpr double kWidth = 94;
  static constexpr double kHeight = 29;

  explicit Stepper(Rect frame = {});
  void didMake() override;

  double value() const { return value_; }
  // Clamped to the range; sends nothing.
  void setValue(double value);
  double minimumValue() const { return minimum_; }
  void setMinimumValue(double value);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double value);
  double stepValue() const { return step_; }
  void setStepValue(double value) { step_ = value > 0 ? value : step_; }
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  // What a tap on either half does.
  void increment();
  void decrement();

  std::shared_ptr<Button> minusButton() const { return minus_; }
  std::shared_ptr<Button> plusButton() const { return plus_; }

  Size sizeThatFits(Size) const override { return {kWidth, kHeight}; }
  void layoutSubviews() override;

 private:
  void stepBy(double delta);

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 100;
  double step_ = 1;
  bool wraps_ = false;
  bool continuous_ = true;
  std::shared_ptr<Button> minus_;
  std::shared_ptr<Button> plus_;
};

using StepperPtr = std::shared_ptr<Stepper>;

}  // namespace ui
