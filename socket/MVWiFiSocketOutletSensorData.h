// SPDX-License-Identifier: GPL-3.0-or-later
// Sensor history of a socket from the socket cloud service: one reading, and
// the request for a page of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVWiFiSocketOutletSensorData : public MVModel {
 public:
  int32_t _type = 0;   // 1 temperature
  int32_t _value = 0;  // tenths of a degree for a temperature
  std::optional<std::string> _device_token;
  // The reading's time exactly as the service sends it ("yyyy-MM-dd HH:mm:ss").
  std::optional<std::string> _at;

  MV_MODEL(MVWiFiSocketOutletSensorData, MVModel)
};

class MVWiFiSocketOutletSensorDataPageInfo : public MVModel {
 public:
  int32_t _period = 0;  // sampling period
  std::optional<std::string> _device_token;
  std::optional<Date> _start;
  std::optional<Date> _end;

  MV_MODEL(MVWiFiSocketOutletSensorDataPageInfo, MVModel)
};
