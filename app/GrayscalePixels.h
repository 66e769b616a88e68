// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel pass of the partly grey picture: the part of a picture that does
// not stand for the progress loses its colour (or becomes transparent).
#pragma once

#include <cstdint>

namespace Grayscale {

// `pixels` holds w × h pixels of 4 bytes, rows of 4·w bytes, each pixel's
// bytes in memory alpha, blue, green, red (premultiplied). With `vertical`
// the rows 0 … (1 − p)·h − 1 from the top lose their colour, else the columns
// w·p … w − 1 (both truncated in single precision). A grey pixel's three
// colour bytes become 0.3·blue + 0.59·green + 0.11·red, its alpha kept;
// without `grayscaleRest` the pixel becomes fully transparent. A progress
// that is not a number counts as 0; it is clamped to 0-1.
void partialPixels(uint8_t* pixels, int w, int h, float percentage, bool vertical, bool grayscaleRest);

}  // namespace Grayscale
