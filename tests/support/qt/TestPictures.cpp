// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/TestPictures.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "ui/kit/Painter.h"

namespace testing_support {

namespace {

// Sums the absolute differences of red, green and blue; alpha plays no part.
double distance(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// Answers a quadrant for every colour, however far off, so slightly shifted colours (JPEG loss,
// say) still match. The strict comparison gives a tie to the quadrant listed first.
Quadrant nearest(const ui::Color& c) {
  Quadrant best = Quadrant::TopLeft;
  double bestDistance = std::numeric_limits<double>::max();
  for (Quadrant q : {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight}) {
    const double d = distance(c, quadrantColor(q));
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

// The centre of `quadrant` in a w × h grid.
std::pair<int, int> centreOf(Quadrant quadrant, int w, int h) {
  const bool right = quadrant == Quadrant::TopRight || quadrant == Quadrant::BottomRight;
  const bool bottom = quadrant == Quadrant::BottomLeft || quadrant == Quadrant::BottomRight;
  // Multiplying before dividing keeps the integer result at three quarters: in an 8 × 4 grid
  // TopRight gives (6, 1) and BottomLeft (2, 3). For sizes of at least 1 the point stays inside
  // the grid.
  return {right ? w * 3 / 4 : w / 4, bottom ? h * 3 / 4 : h / 4};
}

}  // namespace

ui::Color quadrantColor(Quadrant quadrant) {
  switch (quadrant) {
    case Quadrant::TopLeft: return ui::Color::fromRGB255(230, 20, 20);
    case Quadrant::TopRight: return ui::Color::fromRGB255(20, 200, 20);
    case Quadrant::BottomLeft: return ui::Color::fromRGB255(20, 20, 230);
    case Quadrant::BottomRight: return ui::Color::fromRGB255(240, 220, 20);
  }
  return {};
}

ui::Image quadrantPicture(int width, int height) {
  const double w = width, h = height;
  // With an odd size the halves meet inside a pixel: at width 5 the border is at 2.5, in column 2,
  // while centreOf samples columns 1 and 3, clear of the mixed colour.
  return ui::Image::render({w, h}, 1, true, [&](ui::Painter& p) {
    p.fillRect(ui::Rect(0, 0, w / 2, h / 2), quadrantColor(Quadrant::TopLeft));
    p.fillRect(ui::Rect(w / 2, 0, w / 2, h / 2), quadrantColor(Quadrant::TopRight));
    p.fillRect(ui::Rect(0, h / 2, w / 2, h / 2), quadrantColor(Quadrant::BottomLeft));
    p.fillRect(ui::Rect(w / 2, h / 2, w / 2, h / 2), quadrantColor(Quadrant::BottomRight));
  });
}

Quadrant storedQuadrantAt(const ui::Image& image, Quadrant quadrant) {
  const auto [x, y] = centreOf(quadrant, image.pixelWidth(), image.pixelHeight());
  return nearest(image.pixel(x, y));
}

Quadrant shownQuadrantAt(const ui::Image& image, Quadrant quadrant) {
  const ui::Size size = image.size();
  // Drawing into a fresh picture turns what is shown into stored pixels, so storedQuadrantAt can
  // then read it.
  const ui::Image drawn = ui::Image::render(
      size, 1, true, [&](ui::Painter& p) { p.drawImage(image, ui::Rect(0, 0, size.width, size.height)); });
  return storedQuadrantAt(drawn, quadrant);
}

Bytes jpegWithExifOrientation(const ui::Image& image, int orientation) {
  const Bytes jpeg = image.jpegData(0.95);
  // The first two bytes are copied as the SOI marker below, so shorter data, such as an empty
  // encoding, gives an empty result.
  if (jpeg.size() < 2) return {};
  // APP1: "Exif\0\0", a big-endian TIFF header and one IFD with the
  // orientation tag (0x0112, SHORT, one value).
  const Bytes exif = {'E', 'x', 'i', 'f', 0, 0,
                      'M', 'M', 0, 42, 0, 0, 0, 8,
                      0, 1,
                      0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<uint8_t>(orientation), 0, 0,
                      0, 0, 0, 0};
  // A JPEG segment's length counts its own two bytes but not the marker: 32 bytes of EXIF give 34,
  // written high byte first as 0x00 0x22.
  const size_t length = exif.size() + 2;
  Bytes out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  out.push_back(0xFF);
  out.push_back(0xE1);
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.insert(out.end(), exif.begin(), exif.end());
  // The rest of the JPEG follows from its third byte, so SOI is not repeated.
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::string writeBytes(const std::filesystem::path& path, const Bytes& data) {
  // Binary mode keeps the bytes unchanged, and truncation drops an earlier file's contents. The
  // stream closes on return, before the caller uses the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return path.string();
}

}  // namespace testing_support
