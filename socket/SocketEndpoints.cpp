// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/SocketEndpoints.h"

#include <mutex>
#include <optional>

#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"

namespace {

// Writes to `target` only for a non-empty string, so the default already in it survives a missing
// or unsuitable entry.
void applyHost(const Json& overrides, const char* name, std::string& target) {
  auto it = overrides.find(name);
  if (it != overrides.end() && it->is_string() && !it->get<std::string>().empty()) target = it->get<std::string>();
}

void applyPort(const Json& overrides, const char* name, int32_t& target) {
  auto it = overrides.find(name);
  // A port written as text or as a fraction, such as "1883" or 1883.0, is not an integer here and
  // leaves the default.
  if (it == overrides.end() || !it->is_number_integer()) return;
  // The range is tested on the 64-bit value before narrowing; 4294967297 cut to 32 bits first
  // would pass as port 1.
  const int64_t port = it->get<int64_t>();
  if (port >= 1 && port <= 65535) target = static_cast<int32_t>(port);
}

std::mutex& currentMutex() {
  // Allocated once and never deleted, so the mutex still exists while other static objects are
  // destroyed at exit. The same holds for the endpoints below.
  static auto* m = new std::mutex();
  return *m;
}

std::optional<SocketEndpoints>& currentEndpoints() {
  static auto* current = new std::optional<SocketEndpoints>();
  return *current;
}

}  // namespace

SocketEndpoints SocketEndpoints::defaults() {
  return SocketEndpoints{std::string(project::kDefaultSocketBrokerHost), project::kDefaultSocketBrokerPort,
                         project::kSocketBrokerKeepAliveSeconds,        project::kDefaultSocketCoapPort,
                         std::string(project::kDefaultSocketDiscoveryHost), project::kDefaultSocketDiscoveryPort};
}

SocketEndpoints SocketEndpoints::withOverrides(const Json& overrides) {
  SocketEndpoints e = defaults();
  // The keep-alive time has no override entry and keeps its default in every case.
  if (!overrides.is_object()) return e;
  applyHost(overrides, "brokerHost", e.brokerHost);
  applyPort(overrides, "brokerPort", e.brokerPort);
  applyPort(overrides, "coapPort", e.coapPort);
  applyHost(overrides, "discoveryHost", e.discoveryHost);
  applyPort(overrides, "discoveryPort", e.discoveryPort);
  return e;
}

SocketEndpoints SocketEndpoints::fromUserDefaults() {
  // An exception while reading or applying the stored value ends in the plain defaults, so a
  // caller such as current() gets usable endpoints.
  try {
    if (auto value = platform::UserDefaults::standard().objectForKey(std::string(project::kSocketEndpointsKey)))
      return withOverrides(*value);
  } catch (...) {
  }
  return defaults();
}

SocketEndpoints SocketEndpoints::current() {
  std::lock_guard<std::mutex> lock(currentMutex());
  auto& current = currentEndpoints();
  // The lock is held across the first load, so two threads cannot both fill the value; callers get
  // a copy.
  if (!current) current = fromUserDefaults();
  return *current;
}

void SocketEndpoints::setCurrent(const SocketEndpoints& endpoints) {
  std::lock_guard<std::mutex> lock(currentMutex());
  currentEndpoints() = endpoints;
}

void SocketEndpoints::resetForTesting() {
  std::lock_guard<std::mutex> lock(currentMutex());
  currentEndpoints().reset();
}
