// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures written by the tests: a four-colour picture whose corners tell
// which way it stands, and JPEG files carrying an EXIF orientation, as a
// phone's camera writes them.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Types.h"
#include "ui/kit/Color.h"
#include "ui/kit/Image.h"

namespace testing_support {

enum class Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };

// The colours of the four quadrants: red, green, blue and yellow.
ui::Color quadrantColor(Quadrant quadrant);
// A `width` × `height` pixel picture, scale 1, of the four coloured quadrants.
ui::Image quadrantPicture(int width, int height);
// The quadrant whose colour is nearest to the pixel at the centre of the
// picture's `quadrant` as it is stored (for an upright picture, as it shows).
Quadrant storedQuadrantAt(const ui::Image& image, Quadrant quadrant);
// The same for the picture as drawn (through its orientation).
Quadrant shownQuadrantAt(const ui::Image& image, Quadrant quadrant);

// JPEG data of `image` (upright pixels, quality 0.95) with an EXIF block
// giving `orientation` (1 to 8) in front of the image data.
Bytes jpegWithExifOrientation(const ui::Image& image, int orientation);
// Writes `data` to `path`; answers the path.
std::string writeBytes(const std::filesystem::path& path, const Bytes& data);

}  // namespace testing_support
