// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Camera.h"

#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

// Passes reading and installing the camera platform to one service slot; both functions must name
// the same template arguments.
std::shared_ptr<CameraPlatform> cameraPlatform() { return serviceSlot<CameraPlatform, void>().get(); }

void setCameraPlatform(std::shared_ptr<CameraPlatform> platform) {
  serviceSlot<CameraPlatform, void>().set(std::move(platform));
}

}  // namespace platform
