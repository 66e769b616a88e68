// SPDX-License-Identifier: GPL-3.0-or-later
// One symbol read from a picture: its symbology, its bytes and, when those
// are UTF-8, its text.
#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

struct QrSymbol {
  std::string type;  // "QR-Code", "EAN-13", ...
  Bytes data;
  // The data as text; absent when it is not valid UTF-8 (an empty payload
  // has the empty text).
  std::optional<std::string> text;

  static QrSymbol make(std::string type, Bytes data);
  static QrSymbol fromText(std::string type, const std::string& text);

  bool operator==(const QrSymbol&) const = default;
};

}  // namespace platform
