// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GrayscalePixels.h"

#include <cmath>
#include <cstring>

namespace Grayscale {

namespace {

// Greys or clears one side of a picture in place: partialPixels clamps the progress, works out
// which rows or columns lie outside it and runs apply on those pixels alone.
inline void apply(uint8_t* px, bool grayscaleRest) {
  if (!grayscaleRest) {
    std::memset(px, 0, 4);
    return;
  }
  // Bytes: alpha, blue, green, red. Blue weighs 0.3 and red 0.11.
  const auto g = static_cast<uint8_t>(0.3 * px[1] + 0.59 * px[2] + 0.11 * px[3]);
  px[1] = px[2] = px[3] = g;
}

}  // namespace

void partialPixels(uint8_t* pixels, int w, int h, float percentage, bool vertical, bool grayscaleRest) {
  if (!pixels || w <= 0 || h <= 0) return;
  // NaN would slip through both comparisons below and reach the cast to int, which is undefined
  // for it.
  float p = std::isnan(percentage) ? 0.0f : percentage;
  if (p < 0) p = 0;
  if (p > 1) p = 1;
  const size_t stride = static_cast<size_t>(w) * 4;
  if (vertical) {
    // With p = 0.25 and h = 8 this is 6, so rows 0 to 5 change.
    int rows = static_cast<int>((1.0f - p) * static_cast<float>(h));
    if (rows > h) rows = h;
    for (int y = 0; y < rows; ++y) {
      uint8_t* row = pixels + stride * static_cast<size_t>(y);
      for (int x = 0; x < w; ++x) apply(row + 4 * x, grayscaleRest);
    }
  } else {
    // With p = 0.25 and w = 8, columns 2 to 7 change; at p = 1 none do.
    int first = static_cast<int>(static_cast<float>(w) * p);
    if (first < 0) first = 0;
    for (int y = 0; y < h; ++y) {
      uint8_t* row = pixels + stride * static_cast<size_t>(y);
      for (int x = first; x < w; ++x) apply(row + 4 * x, grayscaleRest);
    }
  }
}

}  // namespace Grayscale
