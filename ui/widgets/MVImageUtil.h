// SPDX-License-Identifier: GPL-3.0-or-later
// Screen capture.
#pragma once

#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

namespace ui {

class MVImageUtil {
 public:
  // A new image of `size` points at the screen's scale, not opaque, holding
  // the application's key window drawn from its top-left corner without
  // scaling: a smaller size crops, a larger one leaves the rest transparent.
  // Without a window the image is fully transparent.
  static Image captureScreen(Size size);
};

}  // namespace ui
