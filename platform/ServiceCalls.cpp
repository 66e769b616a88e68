// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ServiceCalls.h"

namespace platform {

// Searches the recorded calls by exact name; the matches are copies, so they outlast clearCalls,
// unlike the reference that calls() returns.
std::vector<ServiceCalls::Call> ServiceCalls::callsNamed(const std::string& name) const {
  std::vector<Call> found;
  for (const auto& call : calls_)
    if (call.name == name) found.push_back(call);
  return found;
}

bool ServiceCalls::received(const std::string& name) const {
  for (const auto& call : calls_)
    if (call.name == name) return true;
  return false;
}

}  // namespace platform
