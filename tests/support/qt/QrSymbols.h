// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the QR symbols an image shows, with zbar, as a phone's camera would.
#pragma once

#include <string>
#include <vector>

#include "ui/kit/Image.h"

namespace testing_support {

// The texts of the QR symbols found in `image` (empty for a null image).
std::vector<std::string> readQrSymbols(const ui::Image& image);

}  // namespace testing_support
