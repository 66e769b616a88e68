// SPDX-License-Identifier: GPL-3.0-or-later
// Infrared codes for the socket tests: a short learned signal, its code blob
// under the project key, and the task steps and sleep points that carry one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "emitters/MorvekDevUtil.h"
#include "platform/Types.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"

namespace socket_test_codes {

// Run-length bytes (bit 7 on marks, 16-us units): marks of 35, 105, 35, 35.
inline const Bytes kLearnedPlain = {0xA3, 0x23, 0xE9, 0x23, 0xA3, 0x23, 0xA3, 0x23};

inline Bytes codeBlob() { return MorvekDevUtil::cipher().blobEncrypt(kLearnedPlain).value_or(Bytes()); }

// The run-length bytes of a blob; empty when it does not decipher.
inline Bytes plainOfBlob(const std::optional<Bytes>& blob) {
  if (!blob) return {};
  return MorvekDevUtil::cipher().blobDecrypt(*blob).bytes;
}

inline std::shared_ptr<MVWiFiSocketOutletInfraredDuration> durationStep(std::optional<Bytes> wave,
                                                                        std::optional<Bytes> desc, int32_t duration) {
  auto step = std::make_shared<MVWiFiSocketOutletInfraredDuration>();
  step->_freq = 38000;
  step->_wave = std::move(wave);
  step->_desc = std::move(desc);
  step->_duration = duration;
  return step;
}

inline std::shared_ptr<MVWiFiSocketOutletSleepPoint> sleepPoint(int32_t timestamp, std::optional<Bytes> wave,
                                                                std::optional<Bytes> desc) {
  auto point = std::make_shared<MVWiFiSocketOutletSleepPoint>();
  point->_timestamp = timestamp;
  point->_freq = 38000;
  point->_wave = std::move(wave);
  point->_desc = std::move(desc);
  return point;
}

}  // namespace socket_test_codes
