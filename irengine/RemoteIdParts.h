// SPDX-License-Identifier: GPL-3.0-or-later
// The official remote id of the built-in database: 16 hexadecimal digits
// holding a 64-bit value whose top four bits are the collection kind.
//
// Kind 7:        type bits 48-55, brand id bits 32-47, sub id bits 20-31,
//                serial slot bits 8-19; the brand index is looked up by id.
// Other kinds:   type bits 44-51, group index bits 28-39, position bits
//                16-27, brand index bits 0-11; the serial slot is spread over
//                bits 12-15 (high four), 40-43 (next four) and 52-59 (low eight).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "irengine/IrDbTables.h"

namespace ir {

struct RemoteIdParts {
  uint32_t kind = 0;
  uint32_t machineType = 0;  // 8-bit
  uint32_t group = 0;        // kind 7: brand id; else group index
  uint32_t position = 0;     // kind 7: sub id; else position in the member list
  uint32_t slot = 0;         // serial slot
  uint32_t brandIndex = 0;
  bool operator==(const RemoteIdParts&) const = default;
};

// The 64-bit value of an id text: 16 hex digits, "-" and "_" allowed between
// digits (not at the end); anything else, or the value 0, is no id.
std::optional<uint64_t> parseRemoteIdValue(std::string_view text);

// Splits a value. For kind 7 the brand index is the first row of `brands`
// whose brand id equals the group part, else 0.
RemoteIdParts splitRemoteId(uint64_t value, std::span<const IrDbBrand> brands);

// Text -> parts, or nothing when the text is no id.
std::optional<RemoteIdParts> parseRemoteId(std::string_view text, std::span<const IrDbBrand> brands);

// Parts -> 64-bit value / 16 lower-case hex digits (each field masked to its
// width).
uint64_t remoteIdValue(const RemoteIdParts& parts);
std::string formatRemoteId(const RemoteIdParts& parts);

}  // namespace ir
