// SPDX-License-Identifier: GPL-3.0-or-later
// Where the smart-socket transports connect: the broker, the sockets' CoAP
// port and the local discovery broadcast. Defaults live in
// platform/ProjectConstants.h; the user default "SocketEndpoints" (a map
// "brokerHost", "brokerPort", "coapPort", "discoveryHost", "discoveryPort")
// overrides them, and tests set the current endpoints directly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

struct SocketEndpoints {
  std::string brokerHost;
  int32_t brokerPort = 0;
  int32_t keepAliveSeconds = 0;
  int32_t coapPort = 0;
  std::string discoveryHost;
  int32_t discoveryPort = 0;

  static SocketEndpoints defaults();
  // The defaults with the entries of `overrides` applied; entries of the
  // wrong kind, empty hosts and ports outside 1 to 65535 are ignored.
  static SocketEndpoints withOverrides(const Json& overrides);
  // The defaults with the user default "SocketEndpoints" applied.
  static SocketEndpoints fromUserDefaults();

  // The endpoints the transports use: read from the user defaults on first
  // use, then kept until set again. Safe from any thread.
  static SocketEndpoints current();
  static void setCurrent(const SocketEndpoints& endpoints);
  // Forgets the current endpoints: the next current() reads the user defaults again.
  static void resetForTesting();

  bool operator==(const SocketEndpoints&) const = default;
};
