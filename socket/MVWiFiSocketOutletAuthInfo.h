// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the socket cloud service about who may use which socket:
// the binding sent after provisioning, the sockets a user may use, the users
// of a socket and share codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

// The binding of a socket to a user, with the network it was put on.
class MVWiFiSocketOutletAuthInfo : public MVModel {
 public:
  int32_t _group = 0;  // 1 main account, 2 shared user
  std::optional<std::string> _device_token;
  std::optional<std::string> _user_name;
  std::optional<std::string> _user_token;
  std::optional<std::string> _wifi_name;
  std::optional<std::string> _wifi_pw;

  MV_MODEL(MVWiFiSocketOutletAuthInfo, MVModel)
};

// A socket the user may use.
class MVWiFiSocketOutletAuthDevice : public MVModel {
 public:
  int32_t _group = 0;
  std::optional<std::string> _device_token;
  std::optional<std::string> _device_name;
  std::optional<std::string> _remote_id;
  std::optional<std::string> _wifi_name;

  MV_MODEL(MVWiFiSocketOutletAuthDevice, MVModel)
};

// One user of a socket.
class MVWiFiSocketOutletUserToken : public MVModel {
 public:
  int32_t _group = 0;
  std::optional<std::string> _user_token;
  std::optional<std::string> _user_name;

  MV_MODEL(MVWiFiSocketOutletUserToken, MVModel)
};

// A share code of a socket; its JSON text in Base64 is the share QR text.
class MVWiFiSocketOutletAuthCode : public MVModel {
 public:
  std::optional<std::string> _device_token;
  std::optional<std::string> _code;
  std::optional<std::string> _remote_id;
  std::optional<std::string> _wifi_name;

  MV_MODEL(MVWiFiSocketOutletAuthCode, MVModel)
};
