// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/QrSymbols.h"

#include <zbar.h>

#include <cstdint>
#include <vector>

namespace testing_support {

std::vector<std::string> readQrSymbols(const ui::Image& image) {
  std::vector<std::string> found;
  if (image.isNull()) return found;
  const int width = image.pixelWidth();
  const int height = image.pixelHeight();
  // 8-bit grey, the format zbar scans.
  std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto c = image.pixel(x, y);
      const double lum = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
      grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(lum * 255.0 + 0.5);
    }
  }
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // Binary mode: the symbol's bytes as they are, no guessing of a text encoding.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::Image frame(static_cast<unsigned>(width), static_cast<unsigned>(height), "Y800", grey.data(), grey.size());
  scanner.scan(frame);
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) found.push_back(symbol->get_data());
  frame.set_data(nullptr, 0);
  return found;
}

}  // namespace testing_support
