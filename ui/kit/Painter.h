// SPDX-License-Identifier: GPL-3.0-or-later
// What widgets and screens need of 2D drawing, in points.
#pragma once

#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Font.h"
#include "ui/kit/Geometry.h"

class QPainter;

namespace ui {

class Image;

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// A path of lines and arcs.
class Path {
 public:
  struct Element {
    enum Kind { Move, Line, Arc, Close } kind = Move;
    Point point;
    Point center;
    double radius = 0, start = 0, end = 0;
    bool clockwise = true;
  };
  void moveTo(Point p) { elements_.push_back({Element::Move, p, {}, 0, 0, 0, true}); }
  void lineTo(Point p) { elements_.push_back({Element::Line, p, {}, 0, 0, 0, true}); }
  // Angles in radians, 0 pointing right, growing clockwise on screen (y down).
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    elements_.push_back({Element::Arc, {}, center, radius, startAngle, endAngle, clockwise});
  }
  void close() { elements_.push_back({Element::Close, {}, {}, 0, 0, 0, true}); }
  static Path rect(const Rect& r);
  static Path roundedRect(const Rect& r, double radius);
  static Path ellipse(const Rect& r);
  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }

 private:
  std::vector<Element> elements_;
};

class Painter {
 public:
  explicit Painter(QPainter& painter) : p_(painter) {}

  void save();
  void restore();
  void translate(double dx, double dy);
  void rotate(double radians);  // about the current origin
  void scale(double sx, double sy);
  void setOpacity(double opacity);  // multiplies the current opacity
  void clipRect(const Rect& r);
  void clipPath(const Path& path);

  void fillRect(const Rect& r, const Color& c);
  // Makes `r` fully transparent in what this painter draws into (whatever
  // was drawn there before is gone). On a view that is the window's picture
  // beneath it too: views that want a hole over the views below draw into an
  // image first (Image::render) and clear there.
  void clearRect(const Rect& r);
  void strokeRect(const Rect& r, const Color& c, double width = 1);
  void fillRoundedRect(const Rect& r, double radius, const Color& c);
  void strokeRoundedRect(const Rect& r, double radius, const Color& c, double width = 1);
  void fillEllipse(const Rect& r, const Color& c);
  void strokeEllipse(const Rect& r, const Color& c, double width = 1);
  void drawLine(Point a, Point b, const Color& c, double width = 1);
  void fillPath(const Path& path, const Color& c);
  void strokePath(const Path& path, const Color& c, double width, LineCap cap = LineCap::Butt,
                  LineJoin join = LineJoin::Miter);
  // Linear gradient over `r` from `from` to `to` (points in the rect's space).
  void fillLinearGradient(const Rect& r, Point from, Point to, const std::vector<Color>& colors);
  // Draws `text` wrapped into `r` (numberOfLines 0: as many as fit),
  // vertically centred, truncated at the tail.
  void drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left, int numberOfLines = 1);
  // Draws the image stretched into `r`.
  void drawImage(const Image& image, const Rect& r);

  QPainter& qpainter() { return p_; }

 private:
  QPainter& p_;
};

}  // namespace ui
