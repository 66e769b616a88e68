// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WifiInfo.h"

#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

// Answers the current Wi-Fi name through one process-wide slot: wifiInfo() hands out the instance
// and setWifiInfo() replaces it, while the base class answers nothing and the settable one returns
// a mutex-guarded copy.
std::optional<std::string> WifiInfo::currentSSID() const { return std::nullopt; }

std::optional<std::string> SettableWifiInfo::currentSSID() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ssid_;
}

void SettableWifiInfo::setCurrentSSID(std::optional<std::string> ssid) {
  std::lock_guard<std::mutex> lock(mutex_);
  ssid_ = std::move(ssid);
}

std::shared_ptr<WifiInfo> wifiInfo() { return serviceSlot<WifiInfo>().get(); }

void setWifiInfo(std::shared_ptr<WifiInfo> info) { serviceSlot<WifiInfo>().set(std::move(info)); }

}  // namespace platform
