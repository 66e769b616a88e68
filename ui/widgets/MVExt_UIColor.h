// SPDX-License-Identifier: GPL-3.0-or-later
// Colours from integers and hexadecimal text, and back. Components are 0-255.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/kit/Color.h"

namespace MVExt_UIColor {

ui::Color colorWithIntRed(unsigned red, unsigned green, unsigned blue);
// 0xRRGGBB, opaque; the top byte is ignored.
ui::Color colorWithRGB(uint32_t rgb);
ui::Color colorWithRGB(uint32_t rgb, double alpha);
// 0xAARRGGBB.
ui::Color colorWithARGB(uint32_t argb);
// Hexadecimal text read as strtoul does ("ff0000", "#ff0000", "0xff0000";
// eight digits carry an alpha unless they begin with 00). Empty text, or text
// without hexadecimal digits, gives opaque black.
ui::Color colorWithHTMLHex(std::string_view text);
// The colour as 0xAARRGGBB, each component rounded half up.
uint32_t getARGB(const ui::Color& color);

}  // namespace MVExt_UIColor
