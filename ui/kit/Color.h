// SPDX-License-Identifier: GPL-3.0-or-later
// Colours as red, green, blue and alpha in 0-1.
#pragma once

#include <ostream>

namespace ui {

// Holds a colour as four plain doubles and builds it from 0-1 components, from 0-255 components or
// from a grey level, storing what it is given without clamping. A default-made value has 0
// throughout and so equals `clearColor()`. `withAlpha` answers a copy and leaves its own object as
// it was.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // Components 0-255, alpha 0-1.
  static Color fromRGB255(double r, double g, double b, double a = 1) { return {r / 255, g / 255, b / 255, a}; }
  static Color fromWhite(double level, double a = 1) { return {level, level, level, a}; }

  // The phone's named colours.
  static Color blackColor() { return fromWhite(0); }
  static Color whiteColor() { return fromWhite(1); }
  static Color clearColor() { return fromWhite(0, 0); }
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color greenColor() { return {0, 1, 0, 1}; }
  static Color blueColor() { return {0, 0, 1, 1}; }
  static Color grayColor() { return fromWhite(0.5); }
  static Color lightGrayColor() { return fromWhite(2.0 / 3.0); }
  static Color darkGrayColor() { return fromWhite(1.0 / 3.0); }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  bool isClear() const { return alpha <= 0; }
  // Compares all four components exactly, so two colours with alpha 0 but different reds are
  // unequal though `isClear` holds for both.
  bool operator==(const Color&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

}  // namespace ui
