// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures taken or chosen keep their stored pixels with an orientation flag;
// before a picture is stored or cropped by pixels it is redrawn upright.
#pragma once

#include "ui/kit/Image.h"

namespace ui {

// The picture redrawn upright: a picture whose orientation is up is returned
// unchanged; any other is drawn through its orientation's transform (turned
// by half or a quarter round, mirrored horizontally for the mirrored flags)
// into a new picture of the size it shows, at its scale, orientation up.
Image fixOrientation(const Image& image);

}  // namespace ui
