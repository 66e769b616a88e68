// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PictureOrientation.h"

#include "ui/kit/Painter.h"

namespace ui {

Image fixOrientation(const Image& image) {
  if (image.isNull() || image.orientation() == ImageOrientation::Up) return image;
  const Size shown = image.size();
  // The painter lays the stored pixels out through the orientation's
  // transform, so the new pixels stand upright.
  return Image::render(shown, image.scale(), false,
                       [&](Painter& p) { p.drawImage(image, Rect(0, 0, shown.width, shown.height)); });
}

}  // namespace ui
