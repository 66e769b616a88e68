// SPDX-License-Identifier: GPL-3.0-or-later
// A set-top box on the local network used as a remote; its MAC text is its
// identity. An item of the remote list of kind 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVBaseRemote.h"
#include "model/MVModel.h"

class MVOttRemote : public MVModel, public MVBaseRemote {
 public:
  int32_t _category = 1;
  std::optional<std::string> _id;
  std::optional<std::string> _mac;
  std::optional<std::string> _name;
  std::optional<std::string> _lastUseTime;
  bool _isconnected = false;

  bool isConnected() const { return _isconnected; }

  MV_BASE_REMOTE_ACCESSORS
  std::string localeName() override { return _name.value_or(std::string()); }

  MV_MODEL(MVOttRemote, MVModel)
};
