// SPDX-License-Identifier: GPL-3.0-or-later
// One live reading a smart socket publishes on a stream topic.
#pragma once

#include <cstdint>

#include "model/MVModel.h"

class MVWiFiSocketOutletHeartBeatData : public MVModel {
 public:
  int32_t _id = 0;     // stream id: 1300 to 1304, 300, 301
  int32_t _value = 0;  // 0 or 1 on the switch streams; tenths of a degree on 300
  int32_t _at = 0;     // the socket's time stamp

  MV_MODEL(MVWiFiSocketOutletHeartBeatData, MVModel)
};
