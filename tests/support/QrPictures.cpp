// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QrPictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/QrEncoder.h"

namespace testing_support {

using platform::GreyImage;

// Draws QR and EAN-13 codes as black on white grey pictures, and places, scales, turns or converts
// such pictures to RGBA. The drawing functions return an empty picture for input they reject,
// while the others build a new picture from a given one and leave it unchanged, so calls can be
// chained. A QR pixel is mapped back to its module by division: with module 3 and margin 4, x = 12
// gives column 0, and smaller x falls in the white margin.
GreyImage qrPicture(const Bytes& data, int module, int margin) {
  const auto code = platform::encodeQr(data);
  if (!code || module <= 0) return {};
  const int side = (code->width + 2 * margin) * module;
  GreyImage picture(side, side, 255);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int mx = x / module - margin;
      const int my = y / module - margin;
      if (mx >= 0 && my >= 0 && mx < code->width && my < code->width && code->isDark(mx, my)) picture.at(x, y) = 0;
    }
  }
  return picture;
}

GreyImage qrPicture(const std::string& text, int module, int margin) {
  return qrPicture(Bytes(text.begin(), text.end()), module, margin);
}

// Exactly 13 decimal digits are required; the last one is drawn as given, without computing a
// check digit.
GreyImage ean13Picture(const std::string& digits, int module, int height) {
  if (digits.size() != 13 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  static const std::array<const char*, 10> left = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
  // The first digit has no bars of its own: it selects which of the next six use the L or the G
  // pattern.
  static const std::array<const char*, 10> parity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                     "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  // The right-hand pattern inverts L, and G is that pattern reversed: digit 0 has L 0001101, right
  // 1110010 and G 0100111.
  auto right = [](int d) {
    std::string bits = left[static_cast<size_t>(d)];
    for (auto& b : bits) b = b == '1' ? '0' : '1';
    return bits;
  };
  std::string bars = "101";
  const int first = digits[0] - '0';
  for (int i = 1; i <= 6; ++i) {
    const int d = digits[static_cast<size_t>(i)] - '0';
    if (parity[static_cast<size_t>(first)][i - 1] == 'L') {
      bars += left[static_cast<size_t>(d)];
    } else {
      std::string g = right(d);
      std::reverse(g.begin(), g.end());
      bars += g;
    }
  }
  bars += "01010";
  for (int i = 7; i <= 12; ++i) bars += right(digits[static_cast<size_t>(i)] - '0');
  bars += "101";
  constexpr int kQuiet = 11;
  // There are 3 + 42 + 5 + 42 + 3 = 95 bar modules, so with both quiet zones module 2 gives (95 +
  // 22) * 2 = 234 pixels.
  const int width = (static_cast<int>(bars.size()) + 2 * kQuiet) * module;
  GreyImage picture(width, height, 255);
  for (size_t i = 0; i < bars.size(); ++i) {
    if (bars[i] != '1') continue;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < module; ++x) picture.at((kQuiet + static_cast<int>(i)) * module + x, y) = 0;
    }
  }
  return picture;
}

GreyImage blankPicture(int width, int height) { return GreyImage(width, height, 255); }

// The offset may be negative or too large: parts outside the canvas are cut off, and uncovered
// canvas stays white.
GreyImage placed(const GreyImage& picture, int width, int height, int x, int y) {
  GreyImage canvas(width, height, 255);
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const int cx = x + px;
      const int cy = y + py;
      if (cx >= 0 && cy >= 0 && cx < width && cy < height) canvas.at(cx, cy) = picture.at(px, py);
    }
  }
  return canvas;
}

GreyImage scaled(const GreyImage& picture, double factor) {
  const int w = std::max(1, static_cast<int>(std::lround(picture.width * factor)));
  const int h = std::max(1, static_cast<int>(std::lround(picture.height * factor)));
  GreyImage out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int x0 = static_cast<int>(x / factor);
      const int y0 = static_cast<int>(y / factor);
      // Each output pixel averages the source pixels it covers: at factor 0.5, x = 1 covers
      // columns 2 and 3. When enlarging, the lower bound x0 + 1 keeps one column in the range, so
      // pixels repeat.
      const int x1 = std::clamp(static_cast<int>((x + 1) / factor), x0 + 1, picture.width);
      const int y1 = std::clamp(static_cast<int>((y + 1) / factor), y0 + 1, picture.height);
      unsigned sum = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          sum += picture.at(sx, sy);
          ++count;
        }
      }
      out.at(x, y) = static_cast<uint8_t>(count ? sum / count : 255);
    }
  }
  return out;
}

GreyImage turned(const GreyImage& picture) {
  GreyImage out(picture.height, picture.width);
  for (int y = 0; y < picture.height; ++y) {
    // A quarter turn clockwise: the top left pixel lands at the top right, and width and height
    // swap.
    for (int x = 0; x < picture.width; ++x) out.at(picture.height - 1 - y, x) = picture.at(x, y);
  }
  return out;
}

Bytes rgbaOf(const GreyImage& picture) {
  Bytes rgba;
  rgba.reserve(picture.pixels.size() * 4);
  for (const uint8_t v : picture.pixels) {
    // Equal red, green and blue keep the grey, and alpha 255 makes it opaque.
    rgba.insert(rgba.end(), {v, v, v, 255});
  }
  return rgba;
}

}  // namespace testing_support
