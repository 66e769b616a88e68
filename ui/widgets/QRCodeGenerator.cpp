// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/QRCodeGenerator.h"

#include <cmath>

#include "platform/DeviceProfile.h"
#include "platform/QrEncoder.h"
#include "ui/kit/Painter.h"

ui::Image QRCodeGenerator::qrImageForString(const std::string& text, double side) {
  if (text.empty() || !(side > 0)) return {};
  const auto code = platform::encodeQr(Bytes(text.begin(), text.end()));
  if (!code) return {};
  const int width = code->width;
  const int modules = width + 2 * kMargin;
  // Each module covers whole pixels of the image. A module edge inside a
  // pixel is drawn half dark, and two such halves of neighbouring dark
  // modules leave a light seam between them that breaks the finder patterns
  // for a reader. The symbol is centred; only a side too small for one pixel
  // a module falls back to fractional modules.
  const double scale = platform::deviceProfile().scale;
  const int pixels = static_cast<int>(std::ceil(side * scale));
  const int modulePixels = pixels / modules;
  const double unit = modulePixels > 0 ? modulePixels / scale : side / modules;
  const double origin = modulePixels > 0 ? ((pixels - modulePixels * modules) / 2) / scale : 0;
  return ui::Image::render(ui::Size{side, side}, scale, true, [&](ui::Painter& painter) {
    painter.fillRect(ui::Rect(0, 0, side, side), ui::Color::whiteColor());
    for (int y = 0; y < width; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!code->isDark(x, y)) continue;
        painter.fillRect(ui::Rect(origin + (x + kMargin) * unit, origin + (y + kMargin) * unit, unit, unit),
                         ui::Color::blackColor());
      }
    }
  });
}
