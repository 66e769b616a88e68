// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/CataloguePaging.h"

#include <charconv>
#include <cmath>
#include <string>

namespace catalogue {

// Reads counts from loosely typed JSON replies and turns totals into page counts; a missing or
// unusable value gives 0, so callers need no error path.
int64_t replyNumber(const Json& reply, const char* key) {
  if (!reply.is_object()) return 0;
  auto it = reply.find(key);
  if (it == reply.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
  }
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // The limit lies just below 2^63, beyond which the cast to int64_t would be undefined.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return 0;
    return static_cast<int64_t>(v);
  }
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "12" gives 12, "12 pages" gives 0.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return v;
  }
  return 0;
}

int64_t searchPageCount(int64_t total, int64_t pageSize) {
  if (total <= 0 || pageSize < 1) return 0;
  // 41 entries at 20 a page give 2 + 1 = 3; adding pageSize - 1 before dividing could overflow.
  return total / pageSize + (total % pageSize != 0 ? 1 : 0);
}

}  // namespace catalogue
