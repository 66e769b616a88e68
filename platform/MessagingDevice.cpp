// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessagingDevice.h"

#include <utility>

namespace platform {

// One device object for the life of the process (never destroyed, so a
// delegate set at launch is still there during exit).
MessagingDevice& MessagingDevice::shared() {
  static auto* device = new MessagingDevice();
  return *device;
}

void MessagingDevice::setClient(std::shared_ptr<MessagingClient> client) {
  std::shared_ptr<MessagingDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = client;
    delegate = delegate_;
  }
  if (client) client->setDelegate(delegate);
}

std::shared_ptr<MessagingClient> MessagingDevice::client() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return client_;
}

void MessagingDevice::setDelegate(std::shared_ptr<MessagingDelegate> delegate) {
  std::shared_ptr<MessagingClient> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
    client = client_;
  }
  if (client) client->setDelegate(delegate);
}

std::shared_ptr<MessagingDelegate> MessagingDevice::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

void MessagingDevice::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  client_.reset();
  delegate_.reset();
}

}  // namespace platform
