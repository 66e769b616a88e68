// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeviceFacts.h"

#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

ScreenSize DeviceFacts::screenSize() const { return {kDefaultScreenWidth, kDefaultScreenHeight}; }

std::string DeviceFacts::platformString() const { return kDefaultPlatformName; }

ScreenSize SettableDeviceFacts::screenSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return size_;
}

std::string SettableDeviceFacts::platformString() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return platform_;
}

void SettableDeviceFacts::setScreenSize(ScreenSize size) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_ = size;
}

void SettableDeviceFacts::setPlatformString(std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  platform_ = std::move(name);
}

std::shared_ptr<DeviceFacts> deviceFacts() { return serviceSlot<DeviceFacts>().get(); }

void setDeviceFacts(std::shared_ptr<DeviceFacts> facts) { serviceSlot<DeviceFacts>().set(std::move(facts)); }

}  // namespace platform
