// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux answerer of platform::Reachability: the network counts as
// reachable when an interface that is up and not the loopback holds a default
// route (IPv4 or IPv6). It reads the kernel's route tables and sends nothing,
// so it answers at once.
#pragma once

#include <string>

#include "platform/Reachability.h"

namespace platform {

class LinuxReachability final : public Reachability {
 public:
  // The tables and the interface folder can be pointed elsewhere for tests.
  explicit LinuxReachability(std::string ipv4Routes = "/proc/net/route",
                             std::string ipv6Routes = "/proc/net/ipv6_route",
                             std::string interfaces = "/sys/class/net");
  bool isReachable() const override;

 private:
  bool interfaceIsUp(const std::string& name) const;
  std::string ipv4Routes_;
  std::string ipv6Routes_;
  std::string interfaces_;
};

}  // namespace platform
