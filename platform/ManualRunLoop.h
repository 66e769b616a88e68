// SPDX-License-Identifier: GPL-3.0-or-later
// A main queue driven by hand, on a virtual clock, for logic tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace platform {

// Runs its tasks only when a test asks it to, and keeps its own virtual time.
//
// Ordering:
//  - async() tasks run first-in first-out, and before any after() task that is
//    due at the current virtual time, whenever either was posted; so after(0)
//    runs after the async tasks queued with it.
//  - after() tasks run in order of due time; tasks due at the same time run in
//    the order they were scheduled.
//  - While a task runs, now() reads its due time.
//  - A cancelled task never runs.
// Posting (async/after/cancel) is safe from any thread; running (runUntilIdle,
// advance, runUntil) belongs to one thread at a time, the main thread.
class ManualRunLoop final : public MainQueue {
 public:
  explicit ManualRunLoop(Date start = defaultVirtualStart());
  ~ManualRunLoop() override;

  ManualRunLoop(const ManualRunLoop&) = delete;
  ManualRunLoop& operator=(const ManualRunLoop&) = delete;

  void async(std::function<void()> fn) override;
  CancelHandle after(int64_t ms, std::function<void()> fn) override;
  // True on the thread that constructed the loop, or, once some thread has run
  // it, on the thread that ran it last (while it runs, only that thread).
  bool isMainThread() const override;
  Date now() const override;

  // Runs every ready task (async tasks and after() tasks due by now), including
  // tasks those tasks post, without moving virtual time. Returns how many ran.
  size_t runUntilIdle();
  // Moves virtual time forward by `ms` (negative counts as 0), running every
  // task due within the window in due order, including work scheduled during
  // the window. Afterwards now() is the old now() plus `ms`. Returns how many ran.
  size_t advance(int64_t ms);
  // Runs ready tasks and waits (on a condition variable, in real time) for
  // work posted from other threads until `predicate` holds or `realTimeoutMs`
  // has passed. Virtual time does not move. Returns whether the predicate held.
  bool runUntil(const std::function<bool()>& predicate, int64_t realTimeoutMs);
  // Makes a runUntil that is waiting look at its predicate again, without
  // queueing a task: for a thread whose change the predicate reads but that
  // posts nothing (a loopback fake recording a request). Safe from any thread.
  void wake();

  // A clock reading this loop's virtual time; it stays usable after the loop is gone.
  std::shared_ptr<Clock> clock() const;
  // Tasks queued and not cancelled, whether due or not.
  size_t pendingCount() const;

 private:
  class VirtualClock;
  using TimerKey = std::pair<Date::rep, uint64_t>;  // due time, scheduling order

  // Takes the next task due by `limit` (async first), moving virtual time to
  // its due time. Returns an empty handle when none is due.
  CancelHandle takeNext(Date::rep limit);
  size_t runReady(Date::rep limit);
  void becomeRunner();

  std::shared_ptr<std::atomic<Date::rep>> ticks_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  uint64_t postCount_ = 0;
  uint64_t nextSequence_ = 0;
  std::deque<CancelHandle> ready_;
  std::map<TimerKey, CancelHandle> timers_;
  std::thread::id mainThread_;
};

}  // namespace platform
