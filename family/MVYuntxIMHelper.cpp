// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVYuntxIMHelper.h"

#include <mutex>

namespace {

std::mutex& helperMutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVYuntxIMHelper>& helperInstance() {
  static auto* instance = new std::shared_ptr<MVYuntxIMHelper>();
  return *instance;
}

}  // namespace

std::shared_ptr<MVYuntxIMHelper> MVYuntxIMHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(helperMutex());
  auto& instance = helperInstance();
  if (!instance) instance = std::make_shared<MVYuntxIMHelper>();
  return instance;
}

void MVYuntxIMHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(helperMutex());
  helperInstance().reset();
}
