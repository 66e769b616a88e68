// SPDX-License-Identifier: GPL-3.0-or-later
// A smart socket's own description of itself.
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVWiFiSocketOutletDeviceInfo : public MVModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _ip;
  std::optional<std::string> _mac;
  std::optional<std::string> _sn;
  std::optional<std::string> _version;
  std::optional<std::string> _token;
  // The name as the socket sent it (`_name` may hold the shown name in its
  // place); not a field of the record.
  std::optional<std::string> _sentName;

  MV_MODEL(MVWiFiSocketOutletDeviceInfo, MVModel)
};
