// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

namespace {

// Finds the interface that carries the default IPv4 route and reads its addresses from Linux. The
// default address queries start from primaryInterface(), which reads the route table afresh, so
// nothing is cached between calls. Parsing is kept apart from file reading: a file that can't be
// opened becomes empty text, which the parsers turn into no result. The settable variant answers
// from values guarded by one mutex instead.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> defaultRouteInterface(const std::string& routeTable) {
  std::istringstream lines(routeTable);
  std::string line;
  std::getline(lines, line);  // the header
  std::optional<std::string> best;
  long bestMetric = std::numeric_limits<long>::max();
  while (std::getline(lines, line)) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    // All eight columns must be present; a short or blank line is skipped and the search goes on.
    if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
    if (destination != "00000000" || mask != "00000000") continue;
    char* end = nullptr;
    // The flags are hexadecimal text: "0003" gives 3, whose lowest bit is set, so the route
    // counts; "0002" is skipped.
    const long flagBits = std::strtol(flags.c_str(), &end, 16);
    if (!(flagBits & 0x1)) continue;  // not up
    const long value = std::strtol(metric.c_str(), &end, 10);
    // The strict comparison keeps the earlier line on a tie: metrics 100, 600, 100 leave the first
    // route chosen.
    if (!best || value < bestMetric) {
      best = name;
      bestMetric = value;
    }
  }
  return best;
}

std::optional<Bytes> parseHardwareAddress(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) trimmed.pop_back();
  // Six digit pairs and five separators make 17 characters, so the indexes below stay in range.
  if (trimmed.size() != 17) return std::nullopt;
  Bytes out;
  for (size_t i = 0; i < 6; ++i) {
    // Each byte takes three characters: for i = 2 the digits are at 6 and 7, and the colon before
    // them at 5.
    const size_t at = i * 3;
    if (i > 0 && trimmed[at - 1] != ':') return std::nullopt;
    const int high = hexDigit(trimmed[at]);
    const int low = hexDigit(trimmed[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return out;
}

std::optional<std::string> NetworkInterfaces::primaryInterface() const {
  return defaultRouteInterface(readFile("/proc/net/route"));
}

std::optional<Bytes> NetworkInterfaces::primaryHardwareAddress() const {
  const auto name = primaryInterface();
  // A name that could leave the folder is no interface.
  if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
    return std::nullopt;
  // An unreadable file gives empty text, which fails the parser's length check and so yields
  // nothing.
  return parseHardwareAddress(readFile("/sys/class/net/" + *name + "/address"));
}

std::optional<std::string> NetworkInterfaces::primaryIPv4Address() const {
  const auto name = primaryInterface();
  if (!name) return std::nullopt;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An entry may have no address, so the pointer is tested before the family; the AF_INET check
    // also makes the cast below valid.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
    if (*name != entry->ifa_name) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) found = std::string(text);
  }
  freeifaddrs(list);
  return found;
}

// The getters return copies made under the lock, so a later setter call does not change a value
// already handed out.
std::optional<std::string> SettableNetworkInterfaces::primaryInterface() const {
  std::lock_guard lock(mutex_);
  return name_;
}

std::optional<Bytes> SettableNetworkInterfaces::primaryHardwareAddress() const {
  std::lock_guard lock(mutex_);
  return mac_;
}

std::optional<std::string> SettableNetworkInterfaces::primaryIPv4Address() const {
  std::lock_guard lock(mutex_);
  return ipv4_;
}

void SettableNetworkInterfaces::setInterface(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  name_ = std::move(name);
}

void SettableNetworkInterfaces::setHardwareAddress(std::optional<Bytes> address) {
  std::lock_guard lock(mutex_);
  mac_ = std::move(address);
}

void SettableNetworkInterfaces::setIPv4Address(std::optional<std::string> address) {
  std::lock_guard lock(mutex_);
  ipv4_ = std::move(address);
}

std::shared_ptr<NetworkInterfaces> networkInterfaces() { return serviceSlot<NetworkInterfaces>().get(); }

void setNetworkInterfaces(std::shared_ptr<NetworkInterfaces> interfaces) {
  serviceSlot<NetworkInterfaces>().set(std::move(interfaces));
}

}  // namespace platform
