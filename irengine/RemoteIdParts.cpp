// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/RemoteIdParts.h"

#include <cstdio>

namespace ir {

// Converts remote ids between text, a 64-bit value and separate fields. Parsing goes from text to
// value to parts, and formatting goes back from parts to value to sixteen hex digits. The top four
// bits choose between two bit layouts, so splitRemoteId and remoteIdValue must agree on each shift
// and mask: a change to one needs the matching change in the other.
std::optional<uint64_t> parseRemoteIdValue(std::string_view text) {
  uint64_t v = 0;
  int digits = 0;
  bool lastWasSeparator = false;
  for (char ch : text) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else if (ch == '-' || ch == '_') {
      lastWasSeparator = true;
      continue;
    } else {
      return std::nullopt;
    }
    lastWasSeparator = false;
    // Counting before the shift refuses a seventeenth digit instead of letting it push the first
    // one out of v.
    if (++digits > 16) return std::nullopt;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  if (digits != 16 || lastWasSeparator || v == 0) return std::nullopt;
  return v;
}

RemoteIdParts splitRemoteId(uint64_t v, std::span<const IrDbBrand> brands) {
  RemoteIdParts p;
  p.kind = static_cast<uint32_t>(v >> 60);
  if (p.kind == 7) {
    p.machineType = static_cast<uint32_t>((v >> 48) & 0xFF);
    p.group = static_cast<uint32_t>((v >> 32) & 0xFFFF);
    p.position = static_cast<uint32_t>((v >> 20) & 0xFFF);
    p.slot = static_cast<uint32_t>((v >> 8) & 0xFFF);
    p.brandIndex = 0;
    for (size_t i = 0; i < brands.size(); ++i) {
      // The first match wins when brand ids repeat. No match also leaves 0, so the index alone
      // does not tell a missing brand from row 0.
      if (brands[i].brandId == p.group) {
        p.brandIndex = static_cast<uint32_t>(i);
        break;
      }
    }
  } else {
    p.machineType = static_cast<uint32_t>((v >> 44) & 0xFF);
    p.group = static_cast<uint32_t>((v >> 28) & 0xFFF);
    p.position = static_cast<uint32_t>((v >> 16) & 0xFFF);
    // For slot 0x1234, bits 12-15 hold 1, bits 40-43 hold 2 and bits 52-59 hold 0x34.
    p.slot = static_cast<uint32_t>(((v >> 12) & 0xF) << 12 | ((v >> 40) & 0xF) << 8 | ((v >> 52) & 0xFF));
    p.brandIndex = static_cast<uint32_t>(v & 0xFFF);
  }
  return p;
}

std::optional<RemoteIdParts> parseRemoteId(std::string_view text, std::span<const IrDbBrand> brands) {
  auto v = parseRemoteIdValue(text);
  if (!v) return std::nullopt;
  return splitRemoteId(*v, brands);
}

uint64_t remoteIdValue(const RemoteIdParts& p) {
  uint64_t v = static_cast<uint64_t>(p.kind & 0xF) << 60;
  // Kind 7 does not store the brand index, so it survives a round trip only if the brand table
  // gives the same row again.
  if ((p.kind & 0xF) == 7) {
    v |= static_cast<uint64_t>(p.machineType & 0xFF) << 48;
    v |= static_cast<uint64_t>(p.group & 0xFFFF) << 32;
    v |= static_cast<uint64_t>(p.position & 0xFFF) << 20;
    v |= static_cast<uint64_t>(p.slot & 0xFFF) << 8;
  } else {
    v |= static_cast<uint64_t>(p.slot & 0xFF) << 52;
    v |= static_cast<uint64_t>(p.machineType & 0xFF) << 44;
    v |= static_cast<uint64_t>((p.slot >> 8) & 0xF) << 40;
    v |= static_cast<uint64_t>(p.group & 0xFFF) << 28;
    v |= static_cast<uint64_t>(p.position & 0xFFF) << 16;
    v |= static_cast<uint64_t>((p.slot >> 12) & 0xF) << 12;
    v |= static_cast<uint64_t>(p.brandIndex & 0xFFF);
  }
  return v;
}

std::string formatRemoteId(const RemoteIdParts& p) {
  char buf[24];
  // Zero padding keeps ids with a small kind at the sixteen digits the parser demands.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(remoteIdValue(p)));
  return buf;
}

}  // namespace ir
