// SPDX-License-Identifier: GPL-3.0-or-later
// A user's choice of city and TV provider with its channel numbers, as the
// programme-guide server takes it in an upload; "nums" are channel numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "tv/MVChannelNum.h"

class MVUserProviderSetting : public MVModel {
 public:
  int32_t _city_id = 0;
  int32_t _provider_id = 0;
  std::optional<std::string> _remote_id;
  std::optional<std::string> _name;
  std::optional<std::string> _imei;
  int32_t _machine_type = 0;
  std::optional<std::vector<std::shared_ptr<MVChannelNum>>> _nums;

  MV_MODEL(MVUserProviderSetting, MVModel)
};
