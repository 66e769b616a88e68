// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/PageControl.h"

#include <algorithm>

#include "ui/kit/Painter.h"

namespace ui {

// Draws a row of page dots and turns a touch into a move of one page. Page changes go through
// setCurrentPage, which keeps the page within the count, or at 0 when there are no pages. Only a
// touch that really moves the page sends ValueChanged; setting the page from code sends nothing.
PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  setCurrentPage(current_);
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = pages_ > 0 ? std::clamp(page, 0, pages_ - 1) : 0;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color) {
  dot_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color) {
  currentDot_ = color;
  setNeedsDisplay();
}

Rect PageControl::dotFrame(int page) const {
  const Rect b = bounds();
  // Three pages span 32 points, so their centres lie 16 left of the middle, on it and 16 right.
  const double row = (pages_ - 1) * kDotSpacing;
  const double cx = b.midX() - row / 2 + page * kDotSpacing;
  return {cx - kDotSize / 2, b.midY() - kDotSize / 2, kDotSize, kDotSize};
}

void PageControl::draw(Painter& painter, const Rect& rect) {
  Control::draw(painter, rect);
  for (int page = 0; page < pages_; ++page) painter.fillEllipse(dotFrame(page), page == current_ ? currentDot_ : dot_);
}

void PageControl::touchEnded(Point p) {
  const bool inside = isTouchInside();
  Control::touchEnded(p);
  if (!inside || !isEnabled() || pages_ == 0) return;
  const int before = current_;
  setCurrentPage(current_ + (p.x < bounds().midX() ? -1 : 1));
  if (current_ != before) sendActionsForControlEvents(control_event::ValueChanged);
}

}  // namespace ui
