// SPDX-License-Identifier: GPL-3.0-or-later
// The user's room configurations as a bundle for the cloud.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "tv/MVRoomConfig.h"

class MVRoomConfigSetting : public MVIntIdModel {
 public:
  std::optional<std::string> _user_id;
  int32_t _app_version = 0;
  std::optional<std::vector<std::shared_ptr<MVRoomConfig>>> _settings;

  MV_MODEL(MVRoomConfigSetting, MVIntIdModel)
};
