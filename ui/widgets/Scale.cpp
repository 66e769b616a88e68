// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Scale.h"

#include "platform/DeviceProfile.h"
#include "ui/kit/Painter.h"

namespace Scale {

// Renders into a new picture; a zero, negative or NaN side gives a null image, while a null source
// gives a picture with nothing drawn on it.
ui::Image scaleToSize(const ui::Image& image, ui::Size size) {
  if (!(size.width > 0) || !(size.height > 0)) return {};
  const double scale = platform::deviceProfile().scale;
  return ui::Image::render(size, scale, false, [&](ui::Painter& painter) {
    if (!image.isNull()) painter.drawImage(image, ui::Rect(0, 0, size.width, size.height));
  });
}

}  // namespace Scale
