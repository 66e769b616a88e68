// SPDX-License-Identifier: GPL-3.0-or-later
// The Wi-Fi network the device is on. A process-wide instance answers; tests
// and the platform adapters replace it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class WifiInfo {
 public:
  virtual ~WifiInfo() = default;
  // The current network's name (SSID), or nothing when not on Wi-Fi or
  // unknown. The default knows nothing.
  virtual std::optional<std::string> currentSSID() const;
};

// Wi-Fi facts set by hand. Thread-safe.
class SettableWifiInfo final : public WifiInfo {
 public:
  std::optional<std::string> currentSSID() const override;
  void setCurrentSSID(std::optional<std::string> ssid);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> ssid_;
};

// The process-wide instance; nullptr restores the default.
std::shared_ptr<WifiInfo> wifiInfo();
void setWifiInfo(std::shared_ptr<WifiInfo> info);

}  // namespace platform
