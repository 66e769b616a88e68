// SPDX-License-Identifier: GPL-3.0-or-later
// JSON reading and writing that never throws.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace platform {

// Deepest nesting of lists and objects parseJson accepts.
inline constexpr size_t kMaxJsonDepth = 512;

// Parses one JSON value (surrounding white space allowed). Invalid text,
// trailing garbage, invalid UTF-8 inside strings, or nesting deeper than
// kMaxJsonDepth give nothing. Deep input is refused before parsing.
std::optional<Json> parseJson(std::string_view text);

// Compact text. Invalid UTF-8 in strings is replaced by U+FFFD. Never throws;
// gives "" only if memory runs out.
std::string dumpJson(const Json& value);
// Indented by four spaces, otherwise as dumpJson.
std::string dumpJsonPretty(const Json& value);

}  // namespace platform
