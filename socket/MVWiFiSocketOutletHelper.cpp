// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletHelper.h"

#include <mutex>

namespace {

std::mutex& registryMutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVWiFiSocketOutletHelper>& registryInstance() {
  static auto* instance = new std::shared_ptr<MVWiFiSocketOutletHelper>();
  return *instance;
}

}  // namespace

std::shared_ptr<MVWiFiSocketOutletHelper> MVWiFiSocketOutletHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto& instance = registryInstance();
  if (!instance) instance = std::make_shared<MVWiFiSocketOutletHelper>();
  return instance;
}

void MVWiFiSocketOutletHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(registryMutex());
  registryInstance().reset();
}

// The registry holds no socket service yet, so there is nothing to close;
// the call is counted.
void MVWiFiSocketOutletHelper::close() { ++closes_; }
