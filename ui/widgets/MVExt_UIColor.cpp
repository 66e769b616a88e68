// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MVExt_UIColor.h"

#include <cstdlib>
#include <string>

namespace MVExt_UIColor {

namespace {

// Converts between ui::Color, whose components are fractions of 1, and packed integers or
// hexadecimal text. Text becomes a 32-bit value through readHex and is split by colorWithRGB or
// colorWithARGB; getARGB packs the other way, with component rounding and clamping each part.
uint64_t readHex(const std::string& text) {
  // strtoull so that the low 32 bits of a longer number can be looked at.
  return std::strtoull(text.c_str(), nullptr, 16);
}

uint32_t component(double c) {
  const double v = c * 255 + 0.5;
  // Negated so that NaN also gives 0; converting NaN to an integer is undefined.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace

ui::Color colorWithIntRed(unsigned red, unsigned green, unsigned blue) {
  return ui::Color::rgba(red / 255.0, green / 255.0, blue / 255.0, 1);
}

ui::Color colorWithRGB(uint32_t rgb) { return colorWithRGB(rgb, 1); }

ui::Color colorWithRGB(uint32_t rgb, double alpha) {
  return ui::Color::rgba(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

ui::Color colorWithARGB(uint32_t argb) { return colorWithRGB(argb, ((argb >> 24) & 0xFF) / 255.0); }

ui::Color colorWithHTMLHex(std::string_view text) {
  if (text.empty()) return ui::Color::blackColor();
  const std::string whole(text);
  auto value = static_cast<uint32_t>(readHex(whole));
  // Parsing stops at a '#', so "#ff0000" first gives 0 and is read again from behind the hash.
  if (value == 0) {
    const size_t hash = whole.find('#');
    if (hash != std::string::npos) value = static_cast<uint32_t>(readHex(whole.substr(hash + 1)));
  }
  // "80ff0000" has top byte 0x80 and gets alpha 128 / 255.
  if ((value >> 24) != 0) return colorWithARGB(value);
  return colorWithRGB(value);
}

uint32_t getARGB(const ui::Color& color) {
  return (component(color.alpha) << 24) | (component(color.red) << 16) | (component(color.green) << 8) |
         component(color.blue);
}

}  // namespace MVExt_UIColor
