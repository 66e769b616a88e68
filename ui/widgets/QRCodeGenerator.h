// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a text as a QR symbol: the smallest version that holds it, error
// correction level L, 8-bit mode (letter case kept), black modules on white
// with a quiet zone of 3 modules on each side, in a square image. Modules
// are whole pixels of the image (as many as fit), the symbol centred.
#pragma once

#include <string>

#include "ui/kit/Image.h"

class QRCodeGenerator {
 public:
  // An image `side` points square, or a null image for an empty text, a
  // side that is not positive, or a text the encoder cannot hold.
  static ui::Image qrImageForString(const std::string& text, double side);

  // Modules of quiet zone on each side of the symbol.
  static constexpr int kMargin = 3;
};
