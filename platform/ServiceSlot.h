// SPDX-License-Identifier: GPL-3.0-or-later
// A process-wide, replaceable service: the platform answers through whatever
// implementation is installed (a Linux adapter, or a fake in tests).
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>

namespace platform {

// Holds the installed implementation of T. With `Default` given, an empty
// slot makes one on first use; with Default = void it stays empty.
template <class T, class Default = T>
class ServiceSlot {
 public:
  std::shared_ptr<T> get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if constexpr (!std::is_void_v<Default>) {
      if (!value_) value_ = std::make_shared<Default>();
    }
    return value_;
  }

  // nullptr empties the slot (and so restores the default on the next get).
  void set(std::shared_ptr<T> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<T> value_;
};

// The slot of one service, never destroyed, so it can be used during exit.
template <class T, class Default = T>
ServiceSlot<T, Default>& serviceSlot() {
  static auto* slot = new ServiceSlot<T, Default>();
  return *slot;
}

}  // namespace platform
