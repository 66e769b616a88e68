// SPDX-License-Identifier: GPL-3.0-or-later
// A smart socket; also an item of the remote list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVBaseRemote.h"
#include "model/MVModel.h"

class MVWiFiSocketOutlet : public MVModel, public MVBaseRemote {
 public:
  int32_t _category = 2;
  std::optional<std::string> _id;
  std::optional<std::string> _name;
  std::optional<std::string> _ip;
  std::optional<std::string> _mac;
  std::optional<std::string> _sn;
  std::optional<std::string> _version;
  std::optional<std::string> _token;
  bool _fromShared = false;
  int32_t _group = 0;
  bool _usb = false;
  bool _power = false;
  bool _repeat = false;
  int32_t _connectState = 0;
  float _deviceTemp = 0.0f;
  int64_t _createTime = 0;

  MV_BASE_REMOTE_ACCESSORS
  // The name.
  std::string localeName() override { return _name.value_or(std::string()); }

  // Decided by the fields of this socket: with a MAC, the MACs equal
  // ignoring case; else with a token, equal tokens; else with an address,
  // equal addresses; else not equal to anything, itself included.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  // The firmware number: the third "_"-separated part of `version` (empty
  // parts not counted) without its first character, read as a decimal
  // number; 0 without such a part or digits.
  int32_t versionCode() const;

  MV_MODEL(MVWiFiSocketOutlet, MVModel)
};
