// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/QRCodeGenerator.h"

#include "platform/QrEncoder.h"
#include "ui/kit/Painter.h"

ui::Image QRCodeGenerator::qrImageForString(const std::string& text, double side) {
  if (text.empty() || !(side > 0)) return {};
  const auto code = platform::encodeQr(Bytes(text.begin(), text.end()));
  if (!code) return {};
  const int width = code->width;
  const int modules = width + 2 * kMargin;
  return ui::Image::render(ui::Size{side, side}, 0, true, [&](ui::Painter& painter) {
    painter.fillRect(ui::Rect(0, 0, side, side), ui::Color::whiteColor());
    const double unit = side / modules;
    for (int y = 0; y < width; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!code->isDark(x, y)) continue;
        painter.fillRect(ui::Rect((x + kMargin) * unit, (y + kMargin) * unit, unit, unit), ui::Color::blackColor());
      }
    }
  });
}
