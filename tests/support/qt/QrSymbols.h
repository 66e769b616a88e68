// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the QR symbols an image shows, as a phone's camera would, and turns
// grey test pictures into images (and back).
#pragma once

#include <string>
#include <vector>

#include "platform/QrDecoder.h"
#include "ui/kit/Image.h"

namespace testing_support {

// The texts (the bytes as they are) of the QR symbols found in `image`
// (empty for a null image).
std::vector<std::string> readQrSymbols(const ui::Image& image);
// The image's grey levels, and an image of grey levels.
platform::GreyImage greyOf(const ui::Image& image);
ui::Image imageOf(const platform::GreyImage& picture);

}  // namespace testing_support
