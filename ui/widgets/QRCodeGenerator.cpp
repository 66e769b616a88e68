// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/QRCodeGenerator.h"

#include <qrencode.h>

#include <memory>

#include "ui/kit/Painter.h"

ui::Image QRCodeGenerator::qrImageForString(const std::string& text, double side) {
  if (text.empty() || !(side > 0)) return {};
  // Version 0: the encoder picks the smallest version that holds the data.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_L),
      &QRcode_free);
  if (!code || code->width <= 0) return {};
  const int width = code->width;
  const int modules = width + 2 * kMargin;
  const QRcode* symbol = code.get();
  return ui::Image::render(ui::Size{side, side}, 0, true, [&](ui::Painter& painter) {
    painter.fillRect(ui::Rect(0, 0, side, side), ui::Color::whiteColor());
    const double unit = side / modules;
    for (int y = 0; y < width; ++y) {
      for (int x = 0; x < width; ++x) {
        // Bit 0 of each byte: a dark module.
        if ((symbol->data[y * width + x] & 1) == 0) continue;
        painter.fillRect(ui::Rect((x + kMargin) * unit, (y + kMargin) * unit, unit, unit), ui::Color::blackColor());
      }
    }
  });
}
