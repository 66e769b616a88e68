// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/JSRingView.h"

#include <cmath>
#include <numbers>

#include "ui/kit/Image.h"
#include "ui/widgets/WidgetImageNames.h"

namespace ui {

// Builds a masked circle once, then only adds or removes its rotation; with this constructor
// nothing is built until start(), so width and colour can still be set.
JSRingView::JSRingView(Rect frame) : View(frame) {}

JSRingView::JSRingView() : View(Rect{}) { config(); }

void JSRingView::config() {
  const double w = frame().width();
  shape_ = std::make_shared<ShapeView>(bounds());
  shape_->setStrokeColor(lineColor_);
  shape_->setFillColor(Color::clearColor());
  shape_->setLineCap(LineCap::Round);
  shape_->setLineJoin(LineJoin::Bevel);
  shape_->setLineWidth(lineWidth_);
  // A frame 40 wide with a line of 4 gives a radius of 16; a zero frame gives -4 and no arc.
  const double radius = w / 2 - lineWidth_;
  // A ring too small for its line has nothing to draw.
  if (radius > 0 && std::isfinite(radius)) {
    const double top = 3 * std::numbers::pi / 2;
    shape_->setArc(Point{w / 2, w / 2}, radius, top, top + 4 * std::numbers::pi, true);
  }
  shape_->setMaskImage(Image::named(images::kRingAngleMask));
  addSubview(shape_);
  if (!shape_->hasAnimation(kRotateKey)) shape_->addRotation(kRotateKey, 1.0);
}

void JSRingView::start() {
  setHidden(false);
  if (!shape_) config();
  // config() already adds the rotation, so this adds one only after a stop().
  if (!shape_->hasAnimation(kRotateKey)) shape_->addRotation(kRotateKey, 1.0);
}

void JSRingView::stop() {
  // The circle is kept, so the next start() reuses it.
  if (shape_) shape_->removeAnimation(kRotateKey);
  setHidden(true);
}

bool JSRingView::isRotating() const { return shape_ && shape_->hasAnimation(kRotateKey); }

}  // namespace ui
