// SPDX-License-Identifier: GPL-3.0-or-later
// The device object of the messaging service's client: it hands every
// messaging event to one delegate for the life of the process.
#pragma once

#include <memory>

namespace platform {

class MessagingDelegate {
 public:
  virtual ~MessagingDelegate() = default;
};

class MessagingDevice {
 public:
  static MessagingDevice& shared();
  void setDelegate(std::shared_ptr<MessagingDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MessagingDelegate> delegate() const { return delegate_; }
  void resetForTesting() { delegate_.reset(); }

 private:
  std::shared_ptr<MessagingDelegate> delegate_;
};

}  // namespace platform
