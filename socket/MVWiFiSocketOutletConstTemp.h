// SPDX-License-Identifier: GPL-3.0-or-later
// The constant-temperature task of a smart socket: infrared codes the socket
// sends in turn, each for its own duration.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/MVModel.h"

// One step of a constant-temperature task.
class MVWiFiSocketOutletInfraredDuration : public MVModel {
 public:
  int32_t _freq = 0;            // carrier of `wave`, Hz
  int32_t _duration = 0;        // as the task screen sets it
  std::optional<Bytes> _wave;   // the code, an enciphered code blob
  std::optional<Bytes> _desc;   // the 19-byte air-conditioner packet the code stands for

  MV_MODEL(MVWiFiSocketOutletInfraredDuration, MVModel)
};

class MVWiFiSocketOutletConstTemp : public MVModel {
 public:
  int32_t _enable = 0;  // 1 on, 0 off
  std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletInfraredDuration>>> _durations;

  MV_MODEL(MVWiFiSocketOutletConstTemp, MVModel)
};
