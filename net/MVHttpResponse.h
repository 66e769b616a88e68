// SPDX-License-Identifier: GPL-3.0-or-later
// The reply record of the newer services: a result code (10000 is success)
// and an optional payload. A new record has code 0 and no payload.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Types.h"

class MVHttpResponse {
 public:
  static constexpr int32_t kSuccess = 10000;

  int32_t errcode() const { return errcode_; }
  void setErrcode(int32_t code) { errcode_ = code; }
  // Absent when the reply had no "data" or it was JSON null.
  const std::optional<Json>& data() const { return data_; }
  void setData(std::optional<Json> data);

  // The record of a reply object: "errcode" read as an int (0 when absent,
  // null or not a number), "data" unless absent or null. Absent for any
  // value that is not an object.
  static std::optional<MVHttpResponse> fromJson(const Json& value);
  // An int the way the services' numbers are read: numbers truncated toward
  // zero and clamped, text by its leading digits, true as 1, else 0.
  static int32_t intValue(const Json& value);

 private:
  int32_t errcode_ = 0;
  std::optional<Json> data_;
};
