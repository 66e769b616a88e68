// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/GradientView.h"

#include <utility>

#include "ui/kit/Painter.h"

namespace ui {

// The gradient's end points are not passed here: they keep the defaults set in the class until
// setPoints() is called.
GradientView::GradientView(Rect frame, std::vector<Color> colors) : View(frame), colors_(std::move(colors)) {}

void GradientView::setColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  setNeedsDisplay();
}

void GradientView::setPoints(Point start, Point end) {
  start_ = start;
  end_ = end;
  setNeedsDisplay();
}

void GradientView::draw(Painter& painter, const Rect& rect) {
  View::draw(painter, rect);
  if (colors_.empty()) return;
  const Rect b = bounds();
  // The fractions are resolved at each draw, so they hold after a resize: in bounds 200 x 100 at
  // the origin, (0.5, 1) becomes (100, 100).
  painter.fillLinearGradient(b, Point{b.x() + start_.x * b.width(), b.y() + start_.y * b.height()},
                             Point{b.x() + end_.x * b.width(), b.y() + end_.y * b.height()}, colors_);
}

}  // namespace ui
