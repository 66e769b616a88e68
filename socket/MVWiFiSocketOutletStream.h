// SPDX-License-Identifier: GPL-3.0-or-later
// One stream of the socket streams protocol: a read or write of one value.
#pragma once

#include <cstdint>
#include <optional>

#include "model/MVModel.h"

class MVWiFiSocketOutletStream : public MVModel {
 public:
  int32_t _method = 2;  // 1 read, 2 write
  int32_t _id = 0;      // stream id
  int32_t _errorcode = 0;
  std::optional<Json> _value;

  MV_MODEL(MVWiFiSocketOutletStream, MVModel)
};
