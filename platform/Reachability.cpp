// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Reachability.h"

#include "platform/ServiceSlot.h"

namespace platform {

// Keeps the answerer in a shared slot whose void default creates nothing, so callers must check
// for nullptr.
std::shared_ptr<Reachability> reachability() { return serviceSlot<Reachability, void>().get(); }

void setReachability(std::shared_ptr<Reachability> r) { serviceSlot<Reachability, void>().set(std::move(r)); }

}  // namespace platform
