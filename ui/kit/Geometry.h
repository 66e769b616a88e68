// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry in points, all double: points, sizes, rectangles, edge insets
// and index paths of tables and collections.
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

namespace ui {

// Holds the plain value types that layout, hit testing and lists pass around, along with the
// arithmetic on them and stream output. Rect builds on Point and Size: its edge accessors cope
// with negative sizes, and the tests and combinations below them work on those edges instead of on
// the raw fields. Operations return new values and leave their operands as they were. The types
// compare member by member with exact double equality, so results that differ by rounding are
// unequal.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // The min and max edges stay in order when a size is negative: origin 10 with width -4 gives
  // minX 6 and maxX 10.
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  // A negative width or height counts as empty too, although the edges still span an area.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // Min edges inclusive, max edges exclusive, as on the phone.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Unlike the point test, shared max edges are allowed, so a rectangle contains itself.
  bool contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
  }
  // The comparisons are strict, so rectangles that only share an edge do not intersect: x from 0
  // to 10 against x from 10 to 15 is false.
  bool intersects(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
           minY() < r.maxY();
  }
  Rect intersection(const Rect& r) const {
    if (!intersects(r)) return {};
    const double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // An empty operand is ignored, so a default Rect can start an accumulation without pulling the
  // result towards the origin.
  Rect unite(const Rect& r) const {
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    const double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    const double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // Shrinks by dx on the left and right and dy on the top and bottom.
  Rect inset(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy}; }
  // Sizes are not clamped: a width of 100 with left 10 and right 20 leaves 70, while insets larger
  // than the rectangle give a negative size, which isEmpty() reports.
  Rect inset(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
  }
  Rect offset(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

  bool operator==(const Rect&) const = default;
};

struct IndexPath {
  int section = 0;
  int row = 0;  // the item in a collection
  int item() const { return row; }
  // The arguments come row first, but the members are stored section first.
  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  // Compares in member order, so paths sort by section and then by row: section 0, row 9 comes
  // before section 1, row 0.
  auto operator<=>(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << " x " << s.height; }
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline std::ostream& operator<<(std::ostream& out, const IndexPath& i) {
  return out << "[" << i.section << ", " << i.row << "]";
}

}  // namespace ui
