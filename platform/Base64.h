// SPDX-License-Identifier: GPL-3.0-or-later
// Base64 with the standard alphabet (A–Z a–z 0–9 + /) and "=" padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace platform {

// One line of text with "=" padding; empty input gives empty text.
std::string base64Encode(const uint8_t* data, size_t len);
std::string base64Encode(const Bytes& data);

// Decodes `text`, tolerating line breaks and trailing blanks:
//  - empty text gives nothing;
//  - a line break ("\n" or "\r\n") is skipped wherever it stands;
//  - blanks (the space character only) may stand directly before a line break
//    or at the end of the text; a blank before anything else is invalid;
//  - at most two "=" may appear, and no alphabet character may follow one;
//  - any other character (a lone "\r", a tab, a byte above 127, ...) is invalid;
//  - characters decode in groups of four; each "=" in the last group drops one
//    byte and an incomplete last group (fewer than four characters) gives no bytes;
//  - text without alphabet characters (only blanks and line breaks) gives empty data.
// Invalid text gives nothing.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace platform
