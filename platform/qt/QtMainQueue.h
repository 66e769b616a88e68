// SPDX-License-Identifier: GPL-3.0-or-later
// The main queue on the Qt event loop: the application installs it at
// start-up; tasks run on the thread that made it (the GUI thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/MainQueue.h"

class QObject;
class QTimer;

namespace platform {

// Ordering matches the manual run loop: async() tasks run first-in
// first-out; after() tasks run by due time, and tasks due at the same time
// run in the order they were scheduled. One precise single-shot QTimer is
// armed for the earliest due task. async() and after() are safe from any
// thread; the work is posted to the GUI thread.
class QtMainQueue final : public MainQueue {
 public:
  QtMainQueue();  // call on the GUI thread, with a QCoreApplication present
  ~QtMainQueue() override;

  QtMainQueue(const QtMainQueue&) = delete;
  QtMainQueue& operator=(const QtMainQueue&) = delete;

  void async(std::function<void()> fn) override;
  CancelHandle after(int64_t ms, std::function<void()> fn) override;
  bool isMainThread() const override;
  Date now() const override;

 private:
  using Steady = std::chrono::steady_clock;
  using Key = std::pair<Steady::time_point, uint64_t>;

  void schedulePump();
  void pump();
  void rearm();

  mutable std::mutex mutex_;
  std::deque<CancelHandle> ready_;
  std::map<Key, CancelHandle> timers_;
  uint64_t sequence_ = 0;
  bool pumpPosted_ = false;
  std::thread::id mainThread_;
  QObject* receiver_ = nullptr;
  QTimer* timer_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace platform
