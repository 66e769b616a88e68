// SPDX-License-Identifier: GPL-3.0-or-later
// Reads QR codes and product barcodes from an 8-bit grey picture with zbar.
// Every symbology keeps zbar's default setting except that partial symbols
// are never reported and QR payloads are kept as the bytes they hold (the
// text is taken from them only when they are UTF-8).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/QrSymbol.h"
#include "platform/Types.h"

namespace platform {

// One byte of brightness per pixel, rows from the top, `width` bytes a row.
struct GreyImage {
  int width = 0;
  int height = 0;
  Bytes pixels;

  GreyImage() = default;
  GreyImage(int w, int h, uint8_t fill = 255);
  bool isValid() const;
  size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
  uint8_t at(int x, int y) const { return pixels[index(x, y)]; }
  uint8_t& at(int x, int y) { return pixels[index(x, y)]; }
};

// A part of a picture as fractions (0 to 1) of its width and height.
struct ScanCrop {
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
};

// Owns one zbar scanner: one decoder per thread, never shared.
class QrDecoder {
 public:
  QrDecoder();
  ~QrDecoder();
  QrDecoder(const QrDecoder&) = delete;
  QrDecoder& operator=(const QrDecoder&) = delete;

  // The symbols found in `image`, inside `crop` when one is given (nothing
  // for an invalid picture or a crop that covers no pixel).
  std::vector<QrSymbol> decode(const GreyImage& image, std::optional<ScanCrop> crop = std::nullopt);

 private:
  struct Scanner;
  std::unique_ptr<Scanner> scanner_;
};

// The grey level of 8-bit RGBA pixels (4 bytes a pixel, rows of 4·width
// bytes): 0.299 R + 0.587 G + 0.114 B, alpha ignored. An invalid picture for
// a buffer of the wrong size.
GreyImage greyFromRgba(int width, int height, const Bytes& rgba);

}  // namespace platform
