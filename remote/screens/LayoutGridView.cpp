// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/LayoutGridView.h"

#include <cmath>

#include "ui/kit/Painter.h"

namespace remote {

// The outline of `rect` and every grid line across it, stroked as one path.
void LayoutGridView::draw(ui::Painter& painter, const ui::Rect& rect) {
  ui::View::draw(painter, rect);
  if (!gridEnable_) return;
  const double unit = frame().width() / 48;
  if (unit <= 0) return;
  const double width = rect.width();
  const double height = rect.height();
  ui::Path path = ui::Path::rect(rect);
  const int columns = static_cast<int>(std::floor(width / unit));
  for (int i = 0; i <= columns; ++i) {
    path.moveTo({i * unit, 0});
    path.lineTo({i * unit, height});
  }
  const int rows = static_cast<int>(std::floor(height / unit));
  for (int j = 0; j <= rows; ++j) {
    path.moveTo({0, j * unit});
    path.lineTo({width, j * unit});
  }
  painter.strokePath(path, ui::Color::fromWhite(0.8, 0.5), 1);
}

}  // namespace remote
