// SPDX-License-Identifier: GPL-3.0-or-later
// A timer task of a smart socket: the stream written when the task fires.
#pragma once

#include <cstdint>
#include <memory>

#include "model/MVModel.h"
#include "socket/MVWiFiSocketOutletStream.h"

class MVWiFiSocketOutletTimerTask : public MVModel {
 public:
  int32_t _type = 0;  // 0 once, 1 every day, 2 on chosen weekdays
  int32_t _enable = 0;
  int32_t _id_seq = 0;
  std::shared_ptr<MVWiFiSocketOutletStream> _action;  // read from a JSON object
  int64_t _at = 0;

  MV_MODEL(MVWiFiSocketOutletTimerTask, MVModel)
};
