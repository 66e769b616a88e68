// SPDX-License-Identifier: GPL-3.0-or-later
// The number of one channel in one room configuration (tb_channel_num).
// `channel_name` and `changed` are not columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVChannelNum : public MVIntIdModel {
 public:
  int64_t _cfg_id = 0;  // a room configuration id, kept whole
  int32_t _channel_id = 0;
  int32_t _num = 0;
  bool _enable = false;
  std::optional<std::string> _channel_name;
  bool _changed = false;

  MV_MODEL(MVChannelNum, MVIntIdModel)
};
