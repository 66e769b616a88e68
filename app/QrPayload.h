// SPDX-License-Identifier: GPL-3.0-or-later
// What a scanned code's text stands for: digits only (the empty text
// included) are a family group's invitation code; Base64 of a JSON object
// with at least one member is a socket's share code; anything else is not
// recognised.
#pragma once

#include <memory>
#include <string>

class MVWiFiSocketOutletAuthCode;

namespace app {

struct QrPayload {
  enum class Kind { Group, Socket, Unrecognized };

  Kind kind = Kind::Unrecognized;
  // The invitation code, for a group.
  std::string groupCode;
  // The share code filled from the JSON members by name, for a socket.
  std::shared_ptr<MVWiFiSocketOutletAuthCode> shareCode;

  static QrPayload classify(const std::string& text);
};

}  // namespace app
