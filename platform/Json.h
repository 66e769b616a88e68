// SPDX-License-Identifier: GPL-3.0-or-later
// JSON reading and writing that never throws.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

// A number from outside (a reply, a payload) as T, checked: an integer in
// T's range as it is; a finite float cut toward zero (for an integer T) when
// the result lies in T's range. Anything else (not a number, infinite, out of
// range) gives nothing, never a wrapped, cut or undefined value. Booleans and
// texts are not numbers here: each reader keeps its own rule for them.
template <class T>
std::optional<T> jsonNumber(const Json& value) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  switch (value.type()) {
    case Json::value_t::number_integer: {
      const int64_t v = value.get<int64_t>();
      if constexpr (std::is_integral_v<T>) {
        if (!std::in_range<T>(v)) return std::nullopt;
      }
      return static_cast<T>(v);
    }
    case Json::value_t::number_unsigned: {
      const uint64_t v = value.get<uint64_t>();
      if constexpr (std::is_integral_v<T>) {
        if (!std::in_range<T>(v)) return std::nullopt;
      }
      return static_cast<T>(v);
    }
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      if (!std::isfinite(d)) return std::nullopt;
      if constexpr (std::is_integral_v<T>) {
        // T's range is [-2^digits, 2^digits) for signed T, [0, 2^digits) otherwise.
        const double whole = std::trunc(d);
        const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double start = std::is_signed_v<T> ? -end : 0.0;
        if (!(whole >= start && whole < end)) return std::nullopt;
        return static_cast<T>(whole);
      } else {
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(d);
      }
    }
    default:
      return std::nullopt;
  }
}

// The decimal text of a number from outside whose lists carry it either way
// (text or number): a text as it is, an integer as written, a float cut toward
// zero; nothing for anything else or a float beyond a 64-bit integer.
std::optional<std::string> jsonIntegerText(const Json& value);

}  // namespace platform
