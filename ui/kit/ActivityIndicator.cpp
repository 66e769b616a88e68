// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ActivityIndicator.h"

#include <cmath>
#include <numbers>

#include "ui/kit/Painter.h"

namespace ui {

// Draws twelve spokes around the centre and turns them with a rotation animation that the base
// view keeps under kSpinKey. Starting and stopping add or remove that animation and switch the
// view's visibility; it begins hidden, so nothing shows before startAnimating().
ActivityIndicator::ActivityIndicator(Style style)
    : View(Rect(0, 0, style == Style::WhiteLarge ? 37 : 20, style == Style::WhiteLarge ? 37 : 20)),
      style_(style),
      color_(style == Style::Gray ? Color::grayColor() : Color::whiteColor()) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  addRotationAnimation(kSpinKey, 1);
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  removeAnimation(kSpinKey);
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool v) {
  hidesWhenStopped_ = v;
  // Switched on while idle, it hides at once; switched off, it leaves the visibility as it is.
  if (v && !isAnimating()) setHidden(true);
}

void ActivityIndicator::setColor(const Color& c) {
  color_ = c;
  update();
}

Size ActivityIndicator::sizeThatFits(Size) const {
  const double s = style_ == Style::WhiteLarge ? 37 : 20;
  return {s, s};
}

void ActivityIndicator::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  const double r = std::min(b.width(), b.height()) / 2;
  const Point c = b.center();
  for (int i = 0; i < 12; ++i) {
    const double a = i * std::numbers::pi / 6;
    const Point from{c.x + std::cos(a) * r * 0.45, c.y + std::sin(a) * r * 0.45};
    const Point to{c.x + std::cos(a) * r * 0.95, c.y + std::sin(a) * r * 0.95};
    // Spoke 0 has a quarter of the colour's alpha, spoke 11 all of it.
    p.drawLine(from, to, color_.withAlpha(color_.alpha * (0.25 + 0.75 * i / 11.0)), std::max(2.0, r / 6));
  }
}

}  // namespace ui
