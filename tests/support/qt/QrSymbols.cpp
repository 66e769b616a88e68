// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/QrSymbols.h"

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/QrDecoder.h"

namespace testing_support {

// Converts between the kit's images and the decoder's grey pictures, pixel by pixel, and reads QR
// symbols by passing an image through that conversion to the decoder. Null or invalid input gives
// an empty result in both conversions.
platform::GreyImage greyOf(const ui::Image& image) {
  if (image.isNull()) return {};
  platform::GreyImage grey(image.pixelWidth(), image.pixelHeight());
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      const auto c = image.pixel(x, y);
      // The weights add up to 1 and the 0.5 rounds to nearest: full red alone gives 76.245, stored
      // as 76.
      grey.at(x, y) = static_cast<uint8_t>((0.299 * c.red + 0.587 * c.green + 0.114 * c.blue) * 255.0 + 0.5);
    }
  }
  return grey;
}

ui::Image imageOf(const platform::GreyImage& picture) {
  if (!picture.isValid()) return {};
  QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are fetched one by one because QImage may pad each to a 4-byte boundary.
    auto* line = image.scanLine(y);
    for (int x = 0; x < picture.width; ++x) line[x] = picture.at(x, y);
  }
  return ui::Image::fromQImage(image, 1);
}

std::vector<std::string> readQrSymbols(const ui::Image& image) {
  std::vector<std::string> found;
  platform::QrDecoder decoder;
  for (const auto& symbol : decoder.decode(greyOf(image))) {
    if (symbol.type == "QR-Code") found.emplace_back(symbol.data.begin(), symbol.data.end());
  }
  return found;
}

}  // namespace testing_support
