// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QrSymbol.h"

#include <utility>

#include "platform/MVStringUtil.h"

namespace platform {

// Builds a symbol from its bytes, with fromText going through make as well, so that text and data
// agree.
QrSymbol QrSymbol::make(std::string type, Bytes data) {
  QrSymbol symbol;
  symbol.type = std::move(type);
  // The text is copied before `data` is moved from on the next line.
  if (mvstring::isValidUtf8(data.data(), data.size())) symbol.text = std::string(data.begin(), data.end());
  symbol.data = std::move(data);
  return symbol;
}

QrSymbol QrSymbol::fromText(std::string type, const std::string& text) {
  return make(std::move(type), Bytes(text.begin(), text.end()));
}

}  // namespace platform
