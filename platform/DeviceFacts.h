// SPDX-License-Identifier: GPL-3.0-or-later
// Facts about the device the application runs on: the logical screen size
// and the hardware platform name. A process-wide instance answers them; tests
// and the UI layer replace it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace platform {

// Size of the main screen in logical points.
struct ScreenSize {
  double width = 0;
  double height = 0;
};

class DeviceFacts {
 public:
  // The one fixed phone screen the shipped layout positions are made for.
  static constexpr double kDefaultScreenWidth = 375;
  static constexpr double kDefaultScreenHeight = 667;
  // A neutral platform name: neither a pad nor a small phone.
  static constexpr const char* kDefaultPlatformName = "Linux";

  virtual ~DeviceFacts() = default;
  virtual ScreenSize screenSize() const;
  // The hardware platform name, such as "iPhone 6" or "iPad 2 (WiFi)".
  virtual std::string platformString() const;
};

// Device facts whose answers are set by hand. Thread-safe.
class SettableDeviceFacts final : public DeviceFacts {
 public:
  ScreenSize screenSize() const override;
  std::string platformString() const override;
  void setScreenSize(ScreenSize size);
  void setPlatformString(std::string name);

 private:
  mutable std::mutex mutex_;
  ScreenSize size_{kDefaultScreenWidth, kDefaultScreenHeight};
  std::string platform_ = kDefaultPlatformName;
};

// The process-wide device facts; nullptr restores the defaults.
std::shared_ptr<DeviceFacts> deviceFacts();
void setDeviceFacts(std::shared_ptr<DeviceFacts> facts);

}  // namespace platform
