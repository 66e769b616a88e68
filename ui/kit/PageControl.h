// SPDX-License-Identifier: GPL-3.0-or-later
// A row of page dots: one per page, the current one in its own colour,
// centred in the control. When enabled, a touch left or right of the centre
// moves one page that way and sends ValueChanged.
#pragma once

#include "ui/kit/Color.h"
#include "ui/kit/Control.h"

namespace ui {

class PageControl : public Control {
 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 16;  // centre to centre

  explicit PageControl(Rect frame = {});

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  // Kept within 0 … pages − 1.
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  Color pageIndicatorTintColor() const { return dot_; }
  void setPageIndicatorTintColor(const Color& color);
  Color currentPageIndicatorTintColor() const { return currentDot_; }
  void setCurrentPageIndicatorTintColor(const Color& color);
  // The frame of dot `page`, in the control's bounds.
  Rect dotFrame(int page) const;

  void draw(Painter& painter, const Rect& rect) override;
  void touchEnded(Point p) override;

 private:
  int pages_ = 0;
  int current_ = 0;
  Color dot_ = Color::fromWhite(1, 0.2);
  Color currentDot_ = Color::whiteColor();
};

}  // namespace ui
