// SPDX-License-Identifier: GPL-3.0-or-later
// The partly grey copy of an image, for progress pictures.
#pragma once

#include "app/GrayscalePixels.h"
#include "ui/kit/Image.h"

namespace Grayscale {

// A new image of the same pixel size and scale: the part standing for
// `percentage` keeps its colours (from the bottom edge with `vertical`, from
// the left edge otherwise), the rest is grey or, without `grayscaleRest`,
// transparent. A null or empty image gives a null image.
ui::Image partialImageWithPercentage(const ui::Image& image, float percentage, bool vertical, bool grayscaleRest);

}  // namespace Grayscale
