// SPDX-License-Identifier: GPL-3.0-or-later
// The dimmed background of a PopupView: a tap outside its first view (the
// panel) takes it out of its host.
#pragma once

#include "ui/kit/View.h"

namespace ui {

class BKView : public View {
 public:
  static constexpr int kTag = 99;
  explicit BKView(Rect frame = {});
  // Whether a touch at `windowPoint` belongs to the background's tap: only
  // outside the panel.
  bool shouldReceiveTouch(Point windowPoint) const;
  // Takes the background out of its host.
  void tapAction();
  // Escape takes it away as a tap outside the panel does.
  bool closeForEscape() override;
};

}  // namespace ui
