// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CrashReporter.h"

#include "platform/ServiceSlot.h"

namespace platform {

// There is nothing to start on the desktop: the call is counted and the
// answer says that crashes are not reported.
bool LinuxCrashReporter::start() {
  ++starts_;
  return false;
}

std::shared_ptr<CrashReporter> crashReporter() { return serviceSlot<CrashReporter, LinuxCrashReporter>().get(); }

void setCrashReporter(std::shared_ptr<CrashReporter> reporter) {
  serviceSlot<CrashReporter, LinuxCrashReporter>().set(std::move(reporter));
}

}  // namespace platform
