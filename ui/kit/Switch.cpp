// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Switch.h"

#include "ui/kit/Painter.h"

namespace ui {

// Flips the state when a tracked touch ends in or near the switch, and draws track and thumb for
// that state at one fixed size, whatever frame is asked for.
Switch::Switch(Rect frame) : Control(Rect(frame.origin, {kWidth, kHeight})) {}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, {kWidth, kHeight})); }

void Switch::setOn(bool on, bool) {
  on_ = on;
  update();
}

void Switch::setOnTintColor(const Color& c) {
  onTint_ = c;
  update();
}

void Switch::touchEnded(Point p) {
  // Read before the base call, in case that ends the tracking.
  const bool tracking = isTracking();
  Control::touchEnded(p);
  // The negative inset widens the bounds, so a finger lifted just outside still counts.
  if (!tracking || !bounds().inset(-kTrackingMargin, -kTrackingMargin).contains(p)) return;
  on_ = !on_;
  update();
  sendActionsForControlEvents(control_event::ValueChanged);
}

void Switch::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  const Color track = on_ ? onTint_ : Color::fromWhite(0.9);
  p.fillRoundedRect(b, b.height() / 2, isEnabled() ? track : track.withAlpha(0.5));
  const double d = b.height() - 4;
  // With the fixed 51 by 31 size the thumb is 27 across, at x 2 when off and 22 when on.
  const double x = on_ ? b.maxX() - 2 - d : b.minX() + 2;
  p.fillEllipse(Rect(x, b.minY() + 2, d, d), Color::whiteColor());
}

}  // namespace ui
