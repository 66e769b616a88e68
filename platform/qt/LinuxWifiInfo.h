// SPDX-License-Identifier: GPL-3.0-or-later
// The Wi-Fi network name on a Linux desktop: the text of the file
// "wifi-ssid" in the data folder when that file exists (the socket
// simulator writes it, and a user can), else the SSID of NetworkManager's
// active access point read over the system D-Bus, else nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/WifiInfo.h"

namespace platform {

class LinuxWifiInfo final : public WifiInfo {
 public:
  using Reader = std::function<std::optional<std::string>()>;
  static constexpr const char* kFileName = "wifi-ssid";

  // `folder`: where "wifi-ssid" is looked for (the data folder by default);
  // `networkManager`: the fallback (the D-Bus reader by default).
  explicit LinuxWifiInfo(std::string folder = {}, Reader networkManager = {});

  std::optional<std::string> currentSSID() const override;

  // The SSID of the access point NetworkManager's wireless devices are
  // associated with; nothing without a system bus, NetworkManager or Wi-Fi.
  static std::optional<std::string> networkManagerSSID();

 private:
  std::string folder_;
  Reader networkManager_;
};

}  // namespace platform
