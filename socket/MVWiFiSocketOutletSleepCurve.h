// SPDX-License-Identifier: GPL-3.0-or-later
// A sleep curve of a smart socket: infrared codes the socket sends at given
// times of the night.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/MVModel.h"

// One point of a sleep curve.
class MVWiFiSocketOutletSleepPoint : public MVModel {
 public:
  int32_t _timestamp = 0;      // as the sleep-curve screen sets it
  int32_t _freq = 0;           // carrier of `wave`, Hz
  std::optional<Bytes> _wave;  // the code, an enciphered code blob
  std::optional<Bytes> _desc;  // the 19-byte air-conditioner packet

  MV_MODEL(MVWiFiSocketOutletSleepPoint, MVModel)
};

class MVWiFiSocketOutletSleepCurve : public MVModel {
 public:
  int32_t _enable = 0;  // 1 on, 0 off
  std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletSleepPoint>>> _timers;

  MV_MODEL(MVWiFiSocketOutletSleepCurve, MVModel)
};
