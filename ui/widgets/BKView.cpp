// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/BKView.h"

#include "ui/kit/GestureRecognizer.h"

namespace ui {

// Wires a tap recognizer whose filter, shouldReceiveTouch, keeps touches on the first subview away
// from tapAction. The tap and Escape both remove the view, and only while its tag is still kTag.
BKView::BKView(Rect frame) : View(frame) {
  setTag(kTag);
  auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { tapAction(); });
  tap->setShouldReceiveTouch([this](GestureRecognizer&, View*, Point windowPoint) { return shouldReceiveTouch(windowPoint); });
  addGestureRecognizer(tap);
}

bool BKView::shouldReceiveTouch(Point windowPoint) const {
  if (subviews().empty()) return true;
  // The panel's frame is in this view's coordinates, so the window point is converted before the
  // test.
  const Point p = convertPointFrom(windowPoint, nullptr);
  return !subviews().front()->frame().contains(p);
}

void BKView::tapAction() {
  if (tag() == kTag) removeFromSuperview();
}

bool BKView::closeForEscape() {
  if (tag() != kTag || !superview()) return false;
  removeFromSuperview();
  return true;
}

}  // namespace ui
