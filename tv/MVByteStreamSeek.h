// SPDX-License-Identifier: GPL-3.0-or-later
// The seek rule both byte streams share: origin 0 counts from the start, 1 from
// the current index, 2 from the length; the target is a signed sum that must
// neither overflow nor fall before 0. Where the target may lie past the length
// is each stream's own rule.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace mvbytes {

inline std::optional<uint64_t> seekTarget(int64_t offset, int origin, uint64_t index, uint64_t length) {
  uint64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = index; break;
    case 2: base = length; break;
    default: return std::nullopt;
  }
  if (base > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  const auto signedBase = static_cast<int64_t>(base);
  if (offset > 0 && signedBase > std::numeric_limits<int64_t>::max() - offset) return std::nullopt;
  const int64_t target = signedBase + offset;
  if (target < 0) return std::nullopt;
  return static_cast<uint64_t>(target);
}

}  // namespace mvbytes
