// SPDX-License-Identifier: GPL-3.0-or-later
// The user's room configurations as a bundle for the cloud. In JSON
// "settings" is a text holding the JSON list of configurations (a list given
// as such is read too).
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

  void setObject(const Json& value, const std::string& key) override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVRoomConfigSetting, MVIntIdModel)
};
