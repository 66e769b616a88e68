// SPDX-License-Identifier: GPL-3.0-or-later
// The device object of the messaging service: it holds the installed client
// and the one delegate that receives the client's events for the life of the
// process.
#pragma once

#include <memory>
#include <mutex>

#include "platform/MessagingClient.h"

namespace platform {

class MessagingDevice {
 public:
  static MessagingDevice& shared();

  // The installed client; the delegate set before or after is handed to it.
  void setClient(std::shared_ptr<MessagingClient> client);
  std::shared_ptr<MessagingClient> client() const;

  void setDelegate(std::shared_ptr<MessagingDelegate> delegate);
  std::shared_ptr<MessagingDelegate> delegate() const;

  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<MessagingClient> client_;
  std::shared_ptr<MessagingDelegate> delegate_;
};

}  // namespace platform
