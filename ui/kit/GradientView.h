// SPDX-License-Identifier: GPL-3.0-or-later
// A view filled with a linear gradient over its bounds, from `startPoint`
// to `endPoint` (fractions of the bounds; top to bottom unless set).
#pragma once

#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/View.h"

namespace ui {

class GradientView : public View {
 public:
  explicit GradientView(Rect frame = {}, std::vector<Color> colors = {});

  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);
  Point startPoint() const { return start_; }
  Point endPoint() const { return end_; }
  void setPoints(Point start, Point end);

  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::vector<Color> colors_;
  Point start_{0.5, 0};
  Point end_{0.5, 1};
};

}  // namespace ui
