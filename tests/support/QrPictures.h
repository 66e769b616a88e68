// SPDX-License-Identifier: GPL-3.0-or-later
// Grey pictures of codes for the reading tests: QR symbols drawn from the
// encoder the application draws its own codes with, EAN-13 product
// barcodes, and the turns, scalings and placements a camera would give.
#pragma once

#include <string>

#include "platform/QrDecoder.h"
#include "platform/Types.h"

namespace testing_support {

// A QR symbol of `data`, `module` pixels a module, black on white with a
// quiet zone of `margin` modules; an invalid picture when it cannot be encoded.
platform::GreyImage qrPicture(const Bytes& data, int module = 4, int margin = 4);
platform::GreyImage qrPicture(const std::string& text, int module = 4, int margin = 4);
// An EAN-13 barcode of 13 digits (the check digit given), `module` pixels a
// bar module, `height` pixels high, with quiet zones of 11 modules.
platform::GreyImage ean13Picture(const std::string& digits, int module = 3, int height = 90);
// An empty (white) picture.
platform::GreyImage blankPicture(int width, int height);
// `picture` on a white canvas of `width` × `height` with its top-left at (x, y).
platform::GreyImage placed(const platform::GreyImage& picture, int width, int height, int x, int y);
// Scaled by `factor` (each pixel the average of the pixels it covers).
platform::GreyImage scaled(const platform::GreyImage& picture, double factor);
// Turned by 90° clockwise.
platform::GreyImage turned(const platform::GreyImage& picture);
// The picture as opaque RGBA bytes (a camera frame).
Bytes rgbaOf(const platform::GreyImage& picture);

}  // namespace testing_support
