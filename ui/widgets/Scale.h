// SPDX-License-Identifier: GPL-3.0-or-later
// Stretching an image to a size.
#pragma once

#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

namespace Scale {

// A new image of exactly `size` points at the screen's scale, not opaque,
// with `image` stretched over all of it (the aspect ratio is not kept).
ui::Image scaleToSize(const ui::Image& image, ui::Size size);

}  // namespace Scale
