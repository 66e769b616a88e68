// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Grayscale.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Grayscale {

namespace {

// Makes a partly coloured copy of an image by way of raw pixels. partialImageWithPercentage
// samples the source into a premultiplied A, B, G, R buffer, partialPixels changes that buffer in
// place, and encodePng turns it into a PNG that Image::fromData reads back. The channel order and
// premultiplied form must stay the same across these steps.
uint8_t byteOf(double c) {
  const double v = std::round(c * 255);
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// PNG stores integers with the highest byte first, whatever the machine's order: 258 becomes 0, 0,
// 1, 2.
void put32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void chunk(Bytes& out, const char type[4], const Bytes& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because a PNG chunk's checksum covers the type and data but
  // not the length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

// A PNG of straight RGBA rows made from the premultiplied A, B, G, R buffer.
Bytes encodePng(const std::vector<uint8_t>& pixels, int w, int h) {
  Bytes raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 4 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * 4 * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) {
      const uint8_t* px = row + 4 * x;
      const uint8_t a = px[0];
      // Undoes the premultiplication; a / 2 rounds to the nearest value. With c = 64 and a = 128
      // this is 16384 / 128 = 128. Alpha 0 is split off to avoid dividing by zero, and min holds a
      // channel larger than its alpha at 255.
      auto straight = [a](uint8_t c) -> uint8_t {
        if (a == 0) return 0;
        return static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
      };
      raw.push_back(straight(px[3]));
      raw.push_back(straight(px[2]));
      raw.push_back(straight(px[1]));
      raw.push_back(a);
    }
  }
  // The worst-case size; compress2 overwrites it with the real one, to which the buffer is then
  // cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) return {};
  packed.resize(size);

  Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  put32(header, static_cast<uint32_t>(w));
  put32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace

ui::Image partialImageWithPercentage(const ui::Image& image, float percentage, bool vertical, bool grayscaleRest) {
  if (image.isNull()) return {};
  const int w = static_cast<int>(image.size().width * image.scale());
  const int h = static_cast<int>(image.size().height * image.scale());
  if (w <= 0 || h <= 0) return {};
  try {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    const int sw = image.pixelWidth();
    const int sh = image.pixelHeight();
    for (int y = 0; y < h; ++y) {
      // Nearest-pixel sampling for when the stored pixels differ from size times scale: with sh =
      // 200 and h = 100, row 50 reads row 100. As y < h, sy stays below sh.
      const int sy = sh == h ? y : y * sh / h;
      for (int x = 0; x < w; ++x) {
        const int sx = sw == w ? x : x * sw / w;
        const ui::Color c = image.pixel(sx, sy);
        uint8_t* px = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
        const uint8_t a = byteOf(c.alpha);
        px[0] = a;
        px[1] = byteOf(c.blue * c.alpha);
        px[2] = byteOf(c.green * c.alpha);
        px[3] = byteOf(c.red * c.alpha);
      }
    }
    partialPixels(pixels.data(), w, h, percentage, vertical, grayscaleRest);
    return ui::Image::fromData(encodePng(pixels, w, h), image.scale());
  } catch (...) {
    // A failure on the way, such as running out of memory for a large picture, gives a null image
    // instead of an exception.
    return {};
  }
}

}  // namespace Grayscale
