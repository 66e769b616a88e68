// SPDX-License-Identifier: GPL-3.0-or-later
// A drawn shape: a path with stroke and fill colours, line width, caps and
// joins, optionally seen through a mask image that can turn without end.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/View.h"

namespace ui {

class ShapeView : public View {
 public:
  explicit ShapeView(Rect frame = {});

  const Path& path() const { return path_; }
  void setPath(const Path& path);
  // A circular arc (angles in radians, growing clockwise on screen).
  void setArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  Color strokeColor() const { return stroke_; }
  void setStrokeColor(const Color& c);
  Color fillColor() const { return fill_; }
  void setFillColor(const Color& c);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w);
  LineCap lineCap() const { return cap_; }
  void setLineCap(LineCap cap);
  LineJoin lineJoin() const { return join_; }
  void setLineJoin(LineJoin join);
  // The mask: only where the image is opaque is the shape seen. It fills the
  // view's bounds and turns with the rotation animations.
  Image maskImage() const { return mask_; }
  void setMaskImage(const Image& image);

  // Endless rotation of the mask, one turn per `periodSeconds`.
  void addRotation(const std::string& key, double periodSeconds) { addRotationAnimation(key, periodSeconds); }
  double maskAngle() const { return maskAngle_; }

  void draw(Painter& painter, const Rect& rect) override;

 protected:
  void spinChanged(double angle) override;

 private:
  Path path_;
  Color stroke_ = Color::blackColor();
  Color fill_ = Color::clearColor();
  double lineWidth_ = 1;
  LineCap cap_ = LineCap::Butt;
  LineJoin join_ = LineJoin::Miter;
  Image mask_;
  double maskAngle_ = 0;
};

using ShapeViewPtr = std::shared_ptr<ShapeView>;

}  // namespace ui
