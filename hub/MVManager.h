// SPDX-License-Identifier: GPL-3.0-or-later
// A home hub: an item of the remote list made from a family group. Hubs are
// kept as their dictionary form (every field below) in the user defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVBaseRemote.h"
#include "model/MVModel.h"

class MVManager : public MVModel, public MVBaseRemote {
 public:
  bool _supportLearning = false;  // a hub never learns codes
  bool _connected = false;
  int32_t _type = 0;
  int32_t _category = 0;
  int64_t _deviceType = 0;
  std::optional<std::string> _id;
  int64_t _groupId = 0;
  std::optional<std::string> _name;
  std::optional<std::string> _device;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;
  int64_t _host_id = 0;
  std::optional<std::string> _declare;
  std::optional<std::string> _owner;
  uint64_t _createTime = 0;

  bool supportLearning() const { return false; }
  bool isConnected() const { return _connected; }

  MV_BASE_REMOTE_ACCESSORS
  std::string localeName() override { return _name.value_or(std::string()); }

  MV_MODEL(MVManager, MVModel)
};
