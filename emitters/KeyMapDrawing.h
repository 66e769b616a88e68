// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the Bluetooth accessory on the key-map screen, as a list of
// drawing operations: its body, its storage-location keys, its physical keys
// with their printed symbols, a label beside every physical key naming the
// remote key placed on it, the digits of the number layer, the storage
// location the remote goes to, and a red cross on every free physical key.
//
// Everything is laid out on a grid of 24 by 60 units (x to the right, y
// downwards); one unit is `unit` points. The list keeps grid units; the
// screen's renderer multiplies them by `unit`, except where a size is given
// in points (line widths, the arms of a cross). The tap areas of the free
// keys come out in points.
//
// Made afresh for every drawing; nothing is kept between two.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "emitters/PindleKeyMapUtil.h"
#include "model/KeyNames.h"

class KeyMapDrawing {
 public:
  struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
  };
  struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
  };
  struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Rgba&) const = default;
  };

  // Label directions: where the text stands from its text point.
  static constexpr int kLeft = 0;
  static constexpr int kRight = 1;
  static constexpr int kAbove = 2;
  static constexpr int kBelow = 3;

  static constexpr int kCols = 24;
  static constexpr int kRows = 60;
  // In points.
  static constexpr double kOutlineWidth = 1;
  static constexpr double kLeaderWidth = 1;
  static constexpr double kCrossArm = 10;
  static constexpr double kCrossWidth = 2.5;
  static constexpr double kCrossTapSide = 30;
  static constexpr double kLabelFontSize = 12;

  // ---- the operations

  // The body, filled.
  struct FillPolygon {
    std::vector<Point> points;
    Rgba color;
  };
  // A symbol image in a rectangle: tinted white (the symbol's shape), or
  // the image as it is.
  struct Symbol {
    int64_t type = 0;
    Rect rect;
    bool tinted = true;
  };
  // One element of an outline path; angles in radians, 0 pointing right,
  // growing clockwise on screen.
  struct PathElement {
    enum Kind { Move, Line, Arc, Close } kind = Move;
    Point point;
    Point center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = true;
    bool operator==(const PathElement&) const = default;
  };
  struct Circle {
    Point center;
    double radius = 0;
    bool operator==(const Circle&) const = default;
  };
  // The one outline stroked over the body and the keys: the body's edge,
  // the circles of the keys and the ring, the two rockers.
  struct StrokeOutline {
    std::vector<Point> body;
    std::vector<Circle> circles;
    std::vector<std::vector<PathElement>> rockers;
    double width = kOutlineWidth;
  };
  // A text with a leader line from the text point through the pass point
  // (none: straight) to the line end.
  struct Label {
    std::string text;
    Point textPoint;
    std::optional<Point> passPoint;
    Point lineEnd;
    int direction = kLeft;
  };
  // A digit of the number layer, centred on its point.
  struct Digit {
    std::string text;
    Point center;
  };
  // A red cross on a free physical key; its arms reach kCrossArm points.
  struct Cross {
    int32_t location = 0;
    Point center;
  };
  using Operation = std::variant<FillPolygon, Symbol, StrokeOutline, Label, Digit, Cross>;

  // ---- what a drawing reads

  // (key type, location) -> the label text of a placed key.
  using LabelText = std::function<std::string(int32_t keyType, int32_t location)>;

  struct Input {
    // Location -> key type; empty (or none): the machine type's default map.
    std::optional<PindleKeyMapUtil::LocationMap> locationKeyMap;
    int32_t machineType = 0;
    // 1 to 4; 0: the machine type's default; anything else: no indicator.
    int32_t storeLocation = 0;
    // The physical key locations whose free keys get a cross.
    std::vector<int32_t> allKeyPos;
    double unit = 1;
    // Empty: keyLabel without a custom map.
    LabelText labelText;
  };

  // Builds the list.
  explicit KeyMapDrawing(const Input& input);

  const std::vector<Operation>& operations() const { return operations_; }
  // The map drawn (the default map when the input had none).
  const PindleKeyMapUtil::LocationMap& drawnMap() const { return map_; }
  // The storage location, a 0 replaced by the machine type's default.
  int32_t storeLocation() const { return storeLocation_; }
  // Tap areas of the keys drawn free, in points: (p.x - 15, p.y - 15, 30, 30)
  // around the cross centre p.
  const std::map<int32_t, Rect>& missKeyPoints() const { return missKeyPoints_; }
  double unit() const { return unit_; }
  Point mapPoint(Point p) const { return {p.x * unit_, p.y * unit_}; }
  Rect mapRect(const Rect& r) const { return {r.x * unit_, r.y * unit_, r.width * unit_, r.height * unit_}; }
  // The picture's size in points: (24 x unit) by (60 x unit).
  double width() const { return kCols * unit_; }
  double height() const { return kRows * unit_; }

  // The operations of one kind, in drawing order.
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& op : operations_)
      if (const auto* t = std::get_if<T>(&op)) out.push_back(*t);
    return out;
  }

  // The label of key type `keyType` placed at `location`: the translated
  // key name of the key information; the custom key's own name where the
  // user placed one there (the key name again when that is empty); at
  // location 12, key type 1800 on any machine but the IR switch, the
  // translated "TV Power". A placed key reads as one of its remote's keys
  // where `names` holds them (alone where not).
  static std::string keyLabel(int32_t keyType, int32_t location, int32_t machineType,
                              const PindleKeyMapUtil::CustomMap* customMap,
                              const mvkeynames::RemoteKeyNames* names = nullptr);

  // Tables of the accessory's picture.
  struct KeyPlace {
    int32_t location;
    Point crossCenter;
  };
  struct LabelPlace {
    int32_t location;
    int direction;
    Point textPoint;
    std::optional<Point> passPoint;
    Point lineEnd;
  };
  static const std::vector<KeyPlace>& crossCenters();
  static const std::vector<LabelPlace>& labelPlaces();
  static const Rgba& bodyColor();

 private:
  bool has(int32_t location) const { return map_.count(location) != 0; }
  void symbol(int64_t type, Rect rect, bool tinted);
  void drawKey(int64_t type, Rect rect, bool tinted);
  void drawMachineKey(int64_t type, Rect rect);
  void drawMenu(Rect rect);
  void drawGroup(Rect rect);
  void markupKeyMap(const LabelText& labelText);
  void markupIndicator();
  void markFunctionKey(int32_t keyType);
  void markMissKey(const std::vector<int32_t>& allKeyPos);
  void label(std::string text, Point textPoint, Point lineEnd, int direction,
             std::optional<Point> passPoint = std::nullopt);

  double unit_ = 1;
  int32_t machineType_ = 0;
  int32_t storeLocation_ = 0;
  PindleKeyMapUtil::LocationMap map_;
  std::vector<Operation> operations_;
  StrokeOutline outline_;
  std::map<int32_t, Rect> missKeyPoints_;
};
