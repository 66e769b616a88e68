// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVHttpResponse.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// Builds a reply record from a JSON object, reading its code through intValue() and storing its
// payload through setData(). intValue() tests the JSON kinds in turn and gives 0 for those left
// over, such as null or an array.
int32_t MVHttpResponse::intValue(const Json& value) {
  constexpr auto lo = std::numeric_limits<int32_t>::min();
  constexpr auto hi = std::numeric_limits<int32_t>::max();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
  }
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    return v > static_cast<uint64_t>(hi) ? hi : static_cast<int32_t>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (std::isnan(v)) return 0;
    // The bounds are tested before the cast because converting a double outside int32_t's range is
    // undefined.
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int32_t>(v);
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll() stops at its own limits on overflow, so overlong digits still clamp correctly;
    // text without leading digits gives 0.
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
  }
  return 0;
}

void MVHttpResponse::setData(std::optional<Json> data) {
  // Folding JSON null into an absent payload leaves callers one case to test.
  if (data && data->is_null()) data.reset();
  data_ = std::move(data);
}

std::optional<MVHttpResponse> MVHttpResponse::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  MVHttpResponse response;
  // Without "errcode" the code stays 0, which differs from kSuccess.
  if (auto it = value.find("errcode"); it != value.end()) response.setErrcode(intValue(*it));
  if (auto it = value.find("data"); it != value.end()) response.setData(*it);
  return response;
}
