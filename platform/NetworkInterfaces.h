// SPDX-License-Identifier: GPL-3.0-or-later
// The primary network interface (the one of the default IPv4 route): its
// hardware address and its IPv4 address.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

// The default reads Linux: the interface of the default route with the
// lowest metric in /proc/net/route, its hardware address from
// /sys/class/net/<name>/address and its IPv4 address from the interface
// address list (the last IPv4 entry of that name).
class NetworkInterfaces {
 public:
  virtual ~NetworkInterfaces() = default;
  // The interface's name; nothing without a default route.
  virtual std::optional<std::string> primaryInterface() const;
  // Six bytes; nothing when unreadable.
  virtual std::optional<Bytes> primaryHardwareAddress() const;
  // Dotted decimal; nothing when the interface has none.
  virtual std::optional<std::string> primaryIPv4Address() const;
};

// Answers set by hand, for tests. Thread-safe.
class SettableNetworkInterfaces final : public NetworkInterfaces {
 public:
  std::optional<std::string> primaryInterface() const override;
  std::optional<Bytes> primaryHardwareAddress() const override;
  std::optional<std::string> primaryIPv4Address() const override;
  void setInterface(std::optional<std::string> name);
  void setHardwareAddress(std::optional<Bytes> address);
  void setIPv4Address(std::optional<std::string> address);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> name_ = std::string("eth0");
  std::optional<Bytes> mac_ = Bytes{0x02, 0x00, 0x5e, 0x10, 0xab, 0xcd};
  std::optional<std::string> ipv4_ = std::string("192.168.1.20");
};

// The process-wide interfaces; nullptr restores the Linux reader.
std::shared_ptr<NetworkInterfaces> networkInterfaces();
void setNetworkInterfaces(std::shared_ptr<NetworkInterfaces> interfaces);

// The default route's interface in the text of /proc/net/route (lowest
// metric wins; nothing when there is no default route).
std::optional<std::string> defaultRouteInterface(const std::string& routeTable);
// Six bytes from "aa:bb:cc:dd:ee:ff" (either case); nothing for other text.
std::optional<Bytes> parseHardwareAddress(const std::string& text);

}  // namespace platform
