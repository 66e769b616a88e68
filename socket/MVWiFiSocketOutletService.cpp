// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletService.h"

#include "socket/MVWiFiSocketOutletHelper.h"

// Does nothing once the registry is gone; the weak pointer never prolongs its life.
void MVWiFiSocketOutletService::leaveRegistry() {
  if (auto registry = registry_.lock()) registry->removeService(this);
}
