// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessagingDevice.h"

namespace platform {

// One device object for the life of the process (never destroyed, so a
// delegate set at launch is still there during exit).
MessagingDevice& MessagingDevice::shared() {
  static auto* device = new MessagingDevice();
  return *device;
}

}  // namespace platform
