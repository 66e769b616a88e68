// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MVImageUtil.h"

#include "platform/DeviceProfile.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Window.h"

namespace ui {

// Draws a snapshot of the key window, at the snapshot's own size, into a new image of the
// requested size.
Image MVImageUtil::captureScreen(Size size) {
  // The negated tests also catch NaN, which a plain `<= 0` would let through.
  if (!(size.width > 0) || !(size.height > 0)) return {};
  Window* window = Application::sharedApplication().keyWindow();
  const Image shot = window ? window->snapshot() : Image();
  return Image::render(size, platform::deviceProfile().scale, false, [&](Painter& painter) {
    if (shot.isNull()) return;
    const Size shotSize = shot.size();
    painter.drawImage(shot, Rect(0, 0, shotSize.width, shotSize.height));
  });
}

}  // namespace ui
