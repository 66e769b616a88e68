// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ShapeView.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace ui {

// Draws a path with a fill and a stroke, either straight to the given painter or, when a mask
// image is set, through an off-screen layer cut by that mask. The setters store their value and
// ask for a repaint, and draw reads them all afresh. A running rotation arrives through
// spinChanged and turns only the mask, not the path.
ShapeView::ShapeView(Rect frame) : View(frame) {}

void ShapeView::setPath(const Path& path) {
  path_ = path;
  update();
}

void ShapeView::setArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Path p;
  p.addArc(center, radius, startAngle, endAngle, clockwise);
  setPath(p);
}

void ShapeView::setStrokeColor(const Color& c) {
  stroke_ = c;
  update();
}

void ShapeView::setFillColor(const Color& c) {
  fill_ = c;
  update();
}

void ShapeView::setLineWidth(double w) {
  lineWidth_ = w;
  update();
}

void ShapeView::setLineCap(LineCap cap) {
  cap_ = cap;
  update();
}

void ShapeView::setLineJoin(LineJoin join) {
  join_ = join;
  update();
}

void ShapeView::setMaskImage(const Image& image) {
  mask_ = image;
  update();
}

// The angle is in radians; draw converts it to the degrees that QPainter expects.
void ShapeView::spinChanged(double angle) {
  maskAngle_ = angle;
  update();
}

void ShapeView::draw(Painter& painter, const Rect&) {
  if (path_.isEmpty()) return;
  const Rect b = bounds();
  if (mask_.isNull()) {
    if (!fill_.isClear()) painter.fillPath(path_, fill_);
    if (!stroke_.isClear() && lineWidth_ > 0) painter.strokePath(path_, stroke_, lineWidth_, cap_, join_);
    return;
  }
  // Draw the shape off screen, keep it only where the (turned) mask is opaque.
  const double scale = 2;
  // Two pixels per unit, rounded up so that a fractional size loses no edge: a width of 100.25
  // gives 201 pixels.
  QImage layer(static_cast<int>(std::ceil(b.width() * scale)), static_cast<int>(std::ceil(b.height() * scale)),
               QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(scale);
  layer.fill(Qt::transparent);
  {
    // The inner block ends this painter before the layer is drawn below; an image should not be
    // used as a source while it is still being painted on.
    QPainter q(&layer);
    q.setRenderHint(QPainter::Antialiasing);
    // Moves the bounds origin to the layer's corner, as the path is in the view's coordinates.
    q.translate(-b.x(), -b.y());
    Painter p(q);
    if (!fill_.isClear()) p.fillPath(path_, fill_);
    if (!stroke_.isClear() && lineWidth_ > 0) p.strokePath(path_, stroke_, lineWidth_, cap_, join_);
    q.resetTransform();
    q.scale(1, 1);
    // From here on, drawing multiplies what the layer holds by the mask's alpha, so the shape has
    // to be painted first.
    q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Turns the mask about the centre of the view: an angle of pi / 2 becomes 90 degrees.
    q.translate(b.width() / 2, b.height() / 2);
    q.rotate(maskAngle_ * 180 / std::numbers::pi);
    q.translate(-b.width() / 2, -b.height() / 2);
    q.drawImage(QRectF(0, 0, b.width(), b.height()), *mask_.qimage());
  }
  painter.qpainter().drawImage(QRectF(b.x(), b.y(), b.width(), b.height()), layer);
}

}  // namespace ui
