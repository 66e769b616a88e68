// SPDX-License-Identifier: GPL-3.0-or-later
// The application's busy indicator: a stroked circle seen through a mask
// picture that turns once a second while the ring is started.
#pragma once

#include <memory>

#include "ui/kit/ShapeView.h"
#include "ui/kit/View.h"

namespace ui {

class JSRingView : public View {
 public:
  static constexpr const char* kRotateKey = "rotate";

  // A ring of width 4 in blue whose circle is built at the first start().
  explicit JSRingView(Rect frame);
  // A ring built at once from a zero frame; it turns before any start().
  JSRingView();

  double lineWidth() const { return lineWidth_; }
  // Stored only: a circle already built keeps its width.
  void setLineWidth(double width) { lineWidth_ = width; }
  Color lineColor() const { return lineColor_; }
  // Stored only: a circle already built keeps its colour.
  void setLineColor(const Color& color) { lineColor_ = color; }

  // Shows the ring, builds the circle once and keeps one rotation running.
  void start();
  // Stops the rotation and hides the ring.
  void stop();

  // The circle (nullptr until built) and whether it turns.
  ShapeViewPtr shapeLayer() const { return shape_; }
  bool isRotating() const;

 private:
  void config();

  double lineWidth_ = 4;
  Color lineColor_ = Color::blueColor();
  ShapeViewPtr shape_;
};

}  // namespace ui
