// SPDX-License-Identifier: GPL-3.0-or-later
// One watched programme as the programme-guide server takes it in an
// upload; its dates read from "yyyy-MM-dd HH:mm:ss" text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTvWatchRecord : public MVIntIdModel {
 public:
  std::optional<std::string> _imei;
  std::optional<std::string> _device;
  int32_t _channel_id = 0;
  int32_t _tvshow_id = 0;
  std::optional<Date> _in_time;
  std::optional<Date> _out_time;
  std::optional<Date> _pt;
  std::optional<Date> _et;

  MV_MODEL(MVTvWatchRecord, MVIntIdModel)
};
