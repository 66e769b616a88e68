// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Slider.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/Painter.h"

namespace ui {

namespace {
// A touch this far around the thumb still takes it.
constexpr double kThumbSlop = 10;
// A dragged value is kept to this many parts of one, far finer than a point of
// travel, so a drag to a point computed for a value lands on that value.
constexpr double kValueGrain = 1e9;
}  // namespace

Slider::Slider(Rect frame) : Control(frame) {}

// Called by code: the value is held within the limits and no action is sent.
void Slider::setValue(double value, bool) {
  value_ = std::clamp(value, minimum_, maximum_);
  update();
}

// A minimum above the maximum pushes the maximum up with it: raising it to 5 on a range of 0 to 1
// leaves both limits, and the value, at 5. The limits must stay in order for std::clamp.
void Slider::setMinimumValue(double value) {
  minimum_ = value;
  maximum_ = std::max(maximum_, minimum_);
  setValue(value_);
}

void Slider::setMaximumValue(double value) {
  maximum_ = std::max(value, minimum_);
  setValue(value_);
}

void Slider::setMinimumTrackTintColor(const Color& c) {
  minimumTint_ = c;
  update();
}

// The distance the thumb's centre can cover, half a thumb short of each end.
double Slider::travel() const { return std::max(0.0, bounds().width() - kThumbSide); }

// On a range of 2 to 10 the value 4 lies at a share of 0.25. When the limits are equal the thumb
// rests at the left end.
Point Slider::thumbCenterForValue(double value) const {
  const Rect b = bounds();
  const double range = maximum_ - minimum_;
  const double share = range > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / range : 0;
  return {b.minX() + kThumbSide / 2 + share * travel(), b.midY()};
}

Rect Slider::thumbRect() const {
  const Point c = thumbCenterForValue(value_);
  return {c.x - kThumbSide / 2, c.y - kThumbSide / 2, kThumbSide, kThumbSide};
}

// Measures from where the drag began, so taking the thumb off its centre does not make it jump.
// With a travel of 200 and a range of 0 to 1, a drag from 0.3 moved 50 to the right gives 0.55.
// Without any travel the value stays, which also avoids dividing by zero.
double Slider::valueAt(double x) const {
  const double length = travel();
  if (length <= 0) return value_;
  const double v = dragStartValue_ + (x - dragStartX_) / length * (maximum_ - minimum_);
  return std::clamp(std::round(v * kValueGrain) / kValueGrain, minimum_, maximum_);
}

// A touch away from the thumb is dropped before Control sees it, and dragging_ stays false so that
// the later touch methods ignore it too.
void Slider::touchBegan(Point p) {
  if (!thumbRect().inset(-kThumbSlop, -kThumbSlop).contains(p)) return;
  dragging_ = true;
  dragStartX_ = p.x;
  dragStartValue_ = value_;
  Control::touchBegan(p);
}

// The value is stored before the action is sent, so a handler reads the new one. Moving on past an
// end sends nothing more.
void Slider::follow(Point p) {
  const double v = valueAt(p.x);
  if (v == value_) return;
  value_ = v;
  update();
  if (continuous_) sendActionsForControlEvents(control_event::ValueChanged);
}

// When not continuous, a drag reports once at its end, and not at all if it comes back to its
// starting value.
void Slider::finishDrag() {
  dragging_ = false;
  if (!continuous_ && value_ != dragStartValue_) sendActionsForControlEvents(control_event::ValueChanged);
}

void Slider::touchMoved(Point p) {
  if (!dragging_) return;
  follow(p);
  Control::touchMoved(p);
}

void Slider::touchEnded(Point p) {
  if (!dragging_) return;
  // The release point counts too, so the value is brought up to date before the drag is closed.
  follow(p);
  finishDrag();
  Control::touchEnded(p);
}

// A cancelled drag keeps the value it reached and reports it like a finished one.
void Slider::touchCancelled() {
  if (!dragging_) return;
  finishDrag();
  Control::touchCancelled();
}

void Slider::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  const Rect thumb = thumbRect();
  const double y = b.midY() - kTrackHeight / 2;
  // The track runs between the outermost positions of the thumb's centre, so its filled part ends
  // exactly under the thumb.
  const double left = b.minX() + kThumbSide / 2;
  const double right = b.maxX() - kThumbSide / 2;
  const double alpha = isEnabled() ? 1 : 0.5;
  p.fillRoundedRect(Rect(left, y, std::max(0.0, right - left), kTrackHeight), kTrackHeight / 2,
                    Color::fromWhite(0.72).withAlpha(alpha));
  p.fillRoundedRect(Rect(left, y, std::max(0.0, thumb.midX() - left), kTrackHeight), kTrackHeight / 2,
                    minimumTint_.withAlpha(alpha));
  // The thumb: a white disc with a soft rim.
  p.fillEllipse(thumb.inset(-0.5, -0.5), Color::fromWhite(0, 0.12));
  p.fillEllipse(thumb, Color::whiteColor());
  p.strokeEllipse(thumb.inset(0.5, 0.5), Color::fromWhite(0.8), 0.5);
}

}  // namespace ui
