// SPDX-License-Identifier: GPL-3.0-or-later
// The view of the remote screen: while editing it draws the layout grid, one
// line every width / 48 points, under the keys.
#pragma once

#include "ui/kit/View.h"

namespace remote {

class LayoutGridView : public ui::View {
 public:
  using ui::View::View;

  bool gridEnable() const { return gridEnable_; }
  // Takes effect at the next redraw.
  void setGridEnable(bool enable) { gridEnable_ = enable; }

  void draw(ui::Painter& painter, const ui::Rect& rect) override;

 private:
  bool gridEnable_ = false;
};

}  // namespace remote
