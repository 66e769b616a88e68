// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the network can be reached: a process-wide answerer that a
// platform adapter (or a test) installs. With none installed the answer is
// "not reachable".
#pragma once

#include <atomic>
#include <memory>

namespace platform {

class Reachability {
 public:
  virtual ~Reachability() = default;
  // Synchronous; never fails.
  virtual bool isReachable() const = 0;
};

// The installed answerer, or nullptr.
std::shared_ptr<Reachability> reachability();
// Installs (or, with nullptr, removes) the process-wide answerer.
void setReachability(std::shared_ptr<Reachability> r);

// A settable answer, for tests and simulations.
class SimReachability : public Reachability {
 public:
  explicit SimReachability(bool reachable = false) : reachable_(reachable) {}
  bool isReachable() const override { return reachable_.load(); }
  void setReachable(bool reachable) { reachable_.store(reachable); }

 private:
  std::atomic<bool> reachable_;
};

}  // namespace platform
