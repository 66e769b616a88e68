// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinuxReachability.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// Answers from text files alone: isReachable scans the IPv4 table and then the IPv6 one for a
// default route flagged as up, and asks interfaceIsUp about the interface that route names. The
// first route to pass both checks ends the search. Nothing is kept between calls, so each answer
// reflects the files as they are at that moment.
constexpr unsigned kRouteUp = 0x0001;  // RTF_UP

}  // namespace

LinuxReachability::LinuxReachability(std::string ipv4Routes, std::string ipv6Routes, std::string interfaces)
    : ipv4Routes_(std::move(ipv4Routes)), ipv6Routes_(std::move(ipv6Routes)), interfaces_(std::move(interfaces)) {}

bool LinuxReachability::interfaceIsUp(const std::string& name) const {
  if (name.empty() || name == "lo") return false;
  std::ifstream flagsFile(interfaces_ + "/" + name + "/flags");
  std::string text;
  if (!flagsFile || !(flagsFile >> text)) return false;
  try {
    // The text is hexadecimal and may carry a 0x prefix: "0x1003" has bit 0x1 and lacks 0x8, so it
    // passes, while "0x9" is rejected as a loopback.
    const unsigned long flags = std::stoul(text, nullptr, 16);
    constexpr unsigned long kUp = 0x1, kLoopback = 0x8;  // IFF_UP, IFF_LOOPBACK
    return (flags & kUp) != 0 && (flags & kLoopback) == 0;
  } catch (...) {
    return false;
  }
}

bool LinuxReachability::isReachable() const {
  try {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::ifstream v4(ipv4Routes_);
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
      std::istringstream fields(line);
      std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
      if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask)) continue;
      if (destination != "00000000" || mask != "00000000") continue;
      if ((std::stoul(flags, nullptr, 16) & kRouteUp) == 0) continue;
      if (interfaceIsUp(iface)) return true;
    }
    // dest dest_len src src_len next_hop metric refcnt use flags iface
    std::ifstream v6(ipv6Routes_);
    // Unlike the IPv4 table, this one has no header line to skip.
    while (std::getline(v6, line)) {
      std::istringstream fields(line);
      std::string destination, destLen, source, sourceLen, nextHop, metric, refCnt, use, flags, iface;
      if (!(fields >> destination >> destLen >> source >> sourceLen >> nextHop >> metric >> refCnt >> use >> flags >>
            iface))
        continue;
      if (destination != std::string(32, '0') || destLen != "00") continue;
      if ((std::stoul(flags, nullptr, 16) & kRouteUp) == 0) continue;
      if (interfaceIsUp(iface)) return true;
    }
  } catch (...) {
  }
  return false;
}

}  // namespace platform
