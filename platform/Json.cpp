// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Json.h"

#include <exception>

namespace platform {

namespace {

// Whether the brackets outside strings nest deeper than kMaxJsonDepth. Text
// that is not JSON may pass; the parser rejects it afterwards.
bool nestsTooDeep(std::string_view text) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      // Brackets inside a string are text and do not count; an escaped quote does not end the
      // string.
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // The 512th open bracket passes and the 513th refuses the text, before the parser sees it.
        if (++depth > kMaxJsonDepth) return true;
        break;
      case ']':
      case '}':
        // A stray closing bracket at depth 0 is ignored, since the unsigned counter would wrap to
        // a huge value.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

std::string dumpWithIndent(const Json& value, int indent) {
  try {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    return std::string();
  }
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (nestsTooDeep(text)) return std::nullopt;
  try {
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // turns into nothing.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An indent of -1 selects the form without line breaks.
std::string dumpJson(const Json& value) { return dumpWithIndent(value, -1); }

std::string dumpJsonPretty(const Json& value) { return dumpWithIndent(value, 4); }

std::optional<std::string> jsonIntegerText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Comes before the signed conversion, which would refuse values above 9223372036854775807.
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  // A float such as -2.7 gives "-2"; a boolean or null gives nothing.
  if (const auto number = jsonNumber<int64_t>(value)) return std::to_string(*number);
  return std::nullopt;
}

}  // namespace platform
