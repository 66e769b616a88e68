// SPDX-License-Identifier: GPL-3.0-or-later
// The modules of a QR symbol (libqrencode): the smallest version that holds
// the bytes, error correction level L, 8-bit mode.
#pragma once

#include <optional>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct QrModules {
  int width = 0;               // modules a side, without a quiet zone
  std::vector<bool> dark;      // width × width, rows from the top

  bool isDark(int x, int y) const {
    return dark[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Nothing for no bytes or more than a symbol holds.
std::optional<QrModules> encodeQr(const Bytes& data);

}  // namespace platform
