// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QrDecoder.h"

#include <zbar.h>

#include <algorithm>
#include <cmath>

namespace platform {

// Finds symbols in a grey picture by handing its pixels, or a copied part of them, to a zbar
// scanner that lives as long as the decoder. decode turns the crop into whole pixels, scans once
// and copies each symbol out before the zbar image is destroyed. greyFromRgba prepares colour
// pixels for it. A negative size counts as 0 here, which leaves a picture that isValid rejects.
GreyImage::GreyImage(int w, int h, uint8_t fill)
    : width(std::max(0, w)), height(std::max(0, h)),
      pixels(static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h)), fill) {}

bool GreyImage::isValid() const {
  // The fields are public, so the buffer can stop matching the size after construction; decode
  // relies on this check before it reads rows.
  return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

struct QrDecoder::Scanner {
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  ~Scanner() { zbar::zbar_image_scanner_destroy(scanner); }
};

QrDecoder::QrDecoder() : scanner_(std::make_unique<Scanner>()) {
  zbar::zbar_image_scanner_set_config(scanner_->scanner, zbar::ZBAR_PARTIAL, zbar::ZBAR_CFG_ENABLE, 0);
  // The payload's own bytes: zbar would otherwise guess a text encoding and
  // turn bytes that are not UTF-8 into some text.
  zbar::zbar_image_scanner_set_config(scanner_->scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
}

QrDecoder::~QrDecoder() = default;

std::vector<QrSymbol> QrDecoder::decode(const GreyImage& image, std::optional<ScanCrop> crop) {
  std::vector<QrSymbol> found;
  if (!image.isValid()) return found;
  int x0 = 0, y0 = 0, x1 = image.width, y1 = image.height;
  if (crop) {
    // Edges are rounded, not the width: with 101 columns, x 0.25 and width 0.5 give edges 25 and
    // 76, so 51 columns. Fractions outside 0 to 1 are clamped to the picture, and one that is not
    // finite becomes 0.
    auto edge = [](double fraction, int size) {
      if (!std::isfinite(fraction)) return 0;
      return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * size));
    };
    x0 = edge(crop->x, image.width);
    y0 = edge(crop->y, image.height);
    x1 = edge(crop->x + crop->width, image.width);
    y1 = edge(crop->y + crop->height, image.height);
  }
  // Also ends a crop of negative width or height, so w and h below are at least 1.
  if (x1 <= x0 || y1 <= y0) return found;
  // The region is copied out, so nothing beyond it can reach the scanner.
  const int w = x1 - x0;
  const int h = y1 - y0;
  Bytes region;
  const Bytes* pixels = &image.pixels;
  if (w != image.width || h != image.height) {
    region.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const auto* from = image.pixels.data() + static_cast<size_t>(y + y0) * static_cast<size_t>(image.width) + x0;
      std::copy(from, from + w, region.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    pixels = &region;
  }
  zbar::zbar_image_t* frame = zbar::zbar_image_create();
  zbar::zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(frame, static_cast<unsigned>(w), static_cast<unsigned>(h));
  // With no cleanup handler zbar does not free the pixels; they stay in `image` or `region`, which
  // must outlive the scan.
  zbar::zbar_image_set_data(frame, pixels->data(), pixels->size(), nullptr);
  if (zbar::zbar_scan_image(scanner_->scanner, frame) > 0) {
    for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(frame); s; s = zbar::zbar_symbol_next(s)) {
      const char* data = zbar::zbar_symbol_get_data(s);
      const unsigned length = zbar::zbar_symbol_get_data_length(s);
      // Copied by length, since a payload may hold zero bytes, and copied now, since the symbol
      // goes away with the frame.
      Bytes bytes(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
      found.push_back(QrSymbol::make(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s)), std::move(bytes)));
    }
  }
  zbar::zbar_image_set_data(frame, nullptr, 0, nullptr);
  zbar::zbar_image_destroy(frame);
  return found;
}

GreyImage greyFromRgba(int width, int height, const Bytes& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return {};
  }
  GreyImage grey(width, height);
  const uint8_t* p = rgba.data();
  // The added 32768 is one half, so the shift rounds to nearest: pure red (255, 0, 0) gives
  // 5029493 >> 16 = 76, and white stays 255.
  for (auto& out : grey.pixels) {
    // Fixed point of 0.299, 0.587, 0.114 (sum 65536).
    out = static_cast<uint8_t>((19595u * p[0] + 38470u * p[1] + 7471u * p[2] + 32768u) >> 16);
    p += 4;
  }
  return grey;
}

}  // namespace platform
