// SPDX-License-Identifier: GPL-3.0-or-later
// A slider: a thumb on a horizontal track between a minimum and a maximum.
// Dragging the thumb moves the value by the finger's travel along the track;
// a touch elsewhere on the track does nothing. A continuous slider sends
// value-changed while it is dragged, a non-continuous one once, when the
// finger lifts (or the touch is cancelled) with a changed value. A touch on
// the slider is its own: the scroll views around it do not take the drag.
#pragma once

#include <memory>

#include "ui/kit/Control.h"

namespace ui {

class Slider : public Control {
 public:
  static constexpr double kHeight = 31;
  static constexpr double kThumbSide = 28;
  static constexpr double kTrackHeight = 2;

  explicit Slider(Rect frame = {});

  double value() const { return value_; }
  // Clamped into the range; sends nothing.
  void setValue(double value, bool animated = false);
  double minimumValue() const { return minimum_; }
  // The value is clamped again; a maximum below the new minimum moves up to it.
  void setMinimumValue(double value);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double value);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  Color minimumTrackTintColor() const { return minimumTint_; }
  void setMinimumTrackTintColor(const Color& c);

  // The thumb where it is now, and its centre for a value (clamped), in the
  // slider's bounds.
  Rect thumbRect() const;
  Point thumbCenterForValue(double value) const;

  Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
  bool keepsDrags() const override { return true; }
  void touchBegan(Point p) override;
  void touchMoved(Point p) override;
  void touchEnded(Point p) override;
  void touchCancelled() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  // The length the thumb's centre travels from minimum to maximum.
  double travel() const;
  // The value under a finger that went down at dragStartX_ and is now at x.
  double valueAt(double x) const;
  // Moves to the finger; sends value-changed when continuous and changed.
  void follow(Point p);
  void finishDrag();

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  Color minimumTint_ = Color::rgba(0, 122 / 255.0, 1, 1);
  bool dragging_ = false;
  double dragStartX_ = 0;
  double dragStartValue_ = 0;
};

using SliderPtr = std::shared_ptr<Slider>;

}  // namespace ui
