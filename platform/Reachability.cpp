// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Reachability.h"

#include <mutex>

namespace platform {

namespace {
std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Reachability>& slot() {
  static std::shared_ptr<Reachability> r;
  return r;
}
}  // namespace

std::shared_ptr<Reachability> reachability() {
  std::lock_guard<std::mutex> g(lock());
  return slot();
}

void setReachability(std::shared_ptr<Reachability> r) {
  std::lock_guard<std::mutex> g(lock());
  slot() = std::move(r);
}

}  // namespace platform
