// SPDX-License-Identifier: GPL-3.0-or-later
// The user's whole scene list with the remotes of every scene, as it travels
// to and from the cloud. In JSON "settings" is a text holding the JSON list
// of scenes, and the remotes carry no keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "model/MVScene.h"

class MVSceneRemoteSettings : public MVModel {
 public:
  std::optional<std::string> _user_id;
  std::optional<std::vector<std::shared_ptr<MVScene>>> _settings;
  int32_t _app_version = 316;

  // "settings" is JSON text; text that is not a JSON list gives no scenes.
  void setObject(const Json& value, const std::string& key) override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVSceneRemoteSettings, MVModel)
};
