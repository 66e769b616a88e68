// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel pass of the partly grey picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/GrayscalePixels.h"

namespace {

// Pixels as bytes alpha, blue, green, red.
std::vector<uint8_t> filled(int w, int h, uint8_t a, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> out;
  for (int i = 0; i < w * h; ++i) out.insert(out.end(), {a, b, g, r});
  return out;
}

// Rows follow one another without padding, four bytes a pixel, so pixel (x, y) starts at (y * w +
// x) * 4. Alpha, p[0], is left out of the comparison.
bool isGrey(const std::vector<uint8_t>& px, int w, int x, int y) {
  const uint8_t* p = px.data() + (y * w + x) * 4;
  return p[1] == p[2] && p[2] == p[3];
}

TEST(GrayscalePixels, GreyWeightsBlueMoreThanRed) {
  struct Row {
    const char* name;
    uint8_t b, g, r;
    uint8_t grey;
  };
  // Out of 255, the results are shares of about 0.11 for red, 0.30 for blue and 0.59 for green.
  const std::vector<Row> rows{{"red", 0, 0, 255, 28}, {"blue", 255, 0, 0, 76}, {"green", 0, 255, 0, 150}};
  for (const auto& row : rows) {
    auto px = filled(1, 1, 255, row.b, row.g, row.r);
    Grayscale::partialPixels(px.data(), 1, 1, 0, false, true);
    EXPECT_EQ(px, (std::vector<uint8_t>{255, row.grey, row.grey, row.grey})) << row.name;
  }
}

TEST(GrayscalePixels, RegionTable) {
  struct Row {
    const char* name;
    int w, h;
    float p;
    bool vertical;
    int firstGreyColumn, greyRows;  // what loses its colour
  };
  // The share p is the part that keeps its colour. Horizontally 100 * 0.25 keeps columns 0 to 24;
  // vertically 10 * 0.5 keeps the lower five rows, as the grey starts at the top.
  const std::vector<Row> rows{
      {"horizontal quarter", 100, 2, 0.25f, false, 25, 2},
      {"vertical half", 4, 10, 0.5f, true, 0, 5},
      {"not a number counts as 0", 10, 4, std::numeric_limits<float>::quiet_NaN(), false, 0, 4},
      {"above 1 counts as 1", 10, 4, 1.7f, true, 0, 0},
      {"below 0 counts as 0", 10, 4, -0.2f, true, 0, 4},
  };
  for (const auto& row : rows) {
    // Pure red is never grey by itself, so a pixel that passes isGrey must have been changed by
    // the call.
    auto px = filled(row.w, row.h, 255, 0, 0, 255);
    Grayscale::partialPixels(px.data(), row.w, row.h, row.p, row.vertical, true);
    for (int y = 0; y < row.h; ++y) {
      for (int x = 0; x < row.w; ++x) {
        const bool expected = y < row.greyRows && x >= row.firstGreyColumn;
        ASSERT_EQ(isGrey(px, row.w, x, y), expected) << row.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(GrayscalePixels, WithoutGreyRestTheRegionIsTransparent) {
  // Half of four pixels keep their bytes; the other two become zero in all four bytes, alpha
  // included.
  auto px = filled(4, 1, 255, 10, 20, 30);
  Grayscale::partialPixels(px.data(), 4, 1, 0.5f, false, false);
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 10, 20, 30, 255, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Neither this call nor the next has its result checked: a null buffer and an empty picture only
  // have to return without touching memory.
  Grayscale::partialPixels(nullptr, 4, 1, 0.5f, false, false);  // nothing to do
  Grayscale::partialPixels(px.data(), 0, 0, 0.5f, false, false);
}

}  // namespace
