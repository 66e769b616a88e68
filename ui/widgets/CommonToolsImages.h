// SPDX-License-Identifier: GPL-3.0-or-later
// The image operations of CommonTools: a one-point colour image, writing an
// image to a file, and fitting a picture into a size.
#pragma once

#include <string>

#include "ui/kit/Color.h"
#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

namespace CommonToolsImages {

// A 1 × 1 point image filled with `color`.
ui::Image createImageWithColor(const ui::Color& color);
// Writes `image` to `path` atomically: PNG when the extension is exactly
// "png", else JPEG at quality 0.7. Answers whether the file was written (NO
// for a null image, an empty path, an encoding that gives nothing or a write
// that fails).
[[nodiscard]] bool writeImage(const ui::Image& image, const std::string& path);
// Writes `image` to `path` atomically as JPEG at `quality` (0-1); answers
// whether the file was written, as writeImage does.
[[nodiscard]] bool writeJpeg(const ui::Image& image, const std::string& path, double quality);
// A new image of exactly `size` at scale 1, not opaque: the picture scaled to
// cover the size with its proportions kept, centred, the overflow cut off
// equally on both sides. A null or empty picture or size gives a null image.
ui::Image compressImage(const ui::Image& image, ui::Size size);

}  // namespace CommonToolsImages
