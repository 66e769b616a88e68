// SPDX-License-Identifier: GPL-3.0-or-later
// The symbols of the accessory's key map as images: by type number (see
// emitters/StdRemoteImageNames.h) tinted white, and any image tinted with
// one colour.
#pragma once

#include <cstdint>

#include "ui/kit/Color.h"
#include "ui/kit/Image.h"

class StdRemoteImage {
 public:
  // The symbol of `type` tinted white; a null image for a type without a
  // name or a name without an image.
  static ui::Image imageWithType(int64_t type);
  // `image` used as a mask and filled with `color` (same size and scale).
  static ui::Image imageWithColor(const ui::Image& image, const ui::Color& color);
};
