// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ManualRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>

namespace platform {

// Work waits as cancel handles in two containers, a queue for async tasks and a map sorted by due
// tick and sequence number, and the run methods drain both on the calling thread through runReady
// and takeNext. mutex_ guards the containers, the post counter and the runner's thread id, and is
// free again before a task fires, so a task may itself post to the loop. Virtual time is one
// shared atomic tick count, which the clock defined here reads too.
class ManualRunLoop::VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::shared_ptr<std::atomic<Date::rep>> ticks) : ticks_(std::move(ticks)) {}
  Date now() const override { return Date(Date::duration(ticks_->load())); }

 private:
  std::shared_ptr<std::atomic<Date::rep>> ticks_;
};

namespace {

// Milliseconds as clock ticks, saturating instead of overflowing.
Date::rep ticksForMs(int64_t ms) {
  constexpr Date::rep kPerMs =
      std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(1)).count();
  if (ms <= 0) return 0;
  // Dividing the maximum keeps the test itself from overflowing; an ms equal to the quotient still
  // fits.
  if (ms > std::numeric_limits<Date::rep>::max() / kPerMs) return std::numeric_limits<Date::rep>::max();
  return ms * kPerMs;
}

Date::rep addSaturating(Date::rep base, Date::rep delta) {
  if (delta > 0 && base > std::numeric_limits<Date::rep>::max() - delta)
    return std::numeric_limits<Date::rep>::max();
  return base + delta;
}

}  // namespace

ManualRunLoop::ManualRunLoop(Date start)
    : ticks_(std::make_shared<std::atomic<Date::rep>>(start.time_since_epoch().count())),
      mainThread_(std::this_thread::get_id()) {}

ManualRunLoop::~ManualRunLoop() {
  // Declared outside the locked block so that captured objects are destroyed with mutex_ free; one
  // whose destructor called back into the loop would otherwise deadlock.
  std::deque<CancelHandle> ready;
  std::map<TimerKey, CancelHandle> timers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(ready_);
    timers.swap(timers_);
  }
  // Tasks that never ran are released here.
}

void ManualRunLoop::async(std::function<void()> fn) {
  CancelHandle handle = CancelHandle::wrap(std::move(fn));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(std::move(handle));
    ++postCount_;
  }
  posted_.notify_all();
}

CancelHandle ManualRunLoop::after(int64_t ms, std::function<void()> fn) {
  CancelHandle handle = CancelHandle::wrap(std::move(fn));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Date::rep due = addSaturating(ticks_->load(), ticksForMs(ms));
    // The sequence number makes every key unique, so emplace does not discard a second task due at
    // the same tick.
    timers_.emplace(TimerKey{due, nextSequence_++}, handle);
    ++postCount_;
  }
  posted_.notify_all();
  return handle;
}

void ManualRunLoop::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The waiter in runUntil tests this count, so a notification without a change would only send
    // it back to sleep.
    ++postCount_;
  }
  posted_.notify_all();
}

bool ManualRunLoop::isMainThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::this_thread::get_id() == mainThread_;
}

Date ManualRunLoop::now() const { return Date(Date::duration(ticks_->load())); }

std::shared_ptr<Clock> ManualRunLoop::clock() const { return std::make_shared<VirtualClock>(ticks_); }

size_t ManualRunLoop::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  // Cancelled handles stay in the containers until takeNext reaches them, so the container sizes
  // would count too many.
  for (const CancelHandle& h : ready_)
    if (h.pending()) ++count;
  for (const auto& entry : timers_)
    if (entry.second.pending()) ++count;
  return count;
}

void ManualRunLoop::becomeRunner() {
  std::lock_guard<std::mutex> lock(mutex_);
  mainThread_ = std::this_thread::get_id();
}

CancelHandle ManualRunLoop::takeNext(Date::rep limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!ready_.empty()) {
    CancelHandle handle = std::move(ready_.front());
    ready_.pop_front();
    if (handle.pending()) return handle;
  }
  while (!timers_.empty()) {
    auto first = timers_.begin();
    if (!first->second.pending()) {  // cancelled: drop it
      timers_.erase(first);
      continue;
    }
    // The map is sorted by due time, so when the first live timer lies beyond the limit, the later
    // ones do too.
    if (first->first.first > limit) break;
    CancelHandle handle = std::move(first->second);
    const Date::rep due = first->first.first;
    timers_.erase(first);
    // Time never runs backwards: a task due earlier than now runs at now.
    if (due > ticks_->load()) ticks_->store(due);
    return handle;
  }
  return CancelHandle();
}

size_t ManualRunLoop::runReady(Date::rep limit) {
  size_t count = 0;
  for (;;) {
    CancelHandle next = takeNext(limit);
    if (!next.pending()) break;
    // A task cancelled from another thread since the check above does not run and is not counted.
    if (next.fire()) ++count;
  }
  return count;
}

size_t ManualRunLoop::runUntilIdle() {
  becomeRunner();
  // With the limit at the current time, takeNext has no later due time to move the clock to.
  return runReady(ticks_->load());
}

size_t ManualRunLoop::advance(int64_t ms) {
  becomeRunner();
  // From time 0, advance(100) with a timer at 30 runs it at 30; if that task calls after(50), the
  // new one runs at 80, and the clock then ends at 100.
  const Date::rep target = addSaturating(ticks_->load(), ticksForMs(ms));
  const size_t count = runReady(target);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Time is only raised here, since a task that itself called advance may have moved it past
    // target.
    if (ticks_->load() < target) ticks_->store(target);
  }
  // Work posted by the last tasks for "now" runs before advance returns.
  return count + runReady(ticks_->load());
}

bool ManualRunLoop::runUntil(const std::function<bool()>& predicate, int64_t realTimeoutMs) {
  becomeRunner();
  auto check = [&predicate]() -> bool {
    // An empty predicate never holds, and one that throws counts as not holding yet.
    if (!predicate) return false;
    try {
      return predicate();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "run loop: predicate threw: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "run loop: predicate threw an unknown exception\n");
    }
    return false;
  };
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(realTimeoutMs, 0));
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Read before the tasks and the predicate run, so that a post arriving meanwhile ends the
      // wait at once instead of being slept through.
      seen = postCount_;
    }
    runReady(ticks_->load());
    if (check()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    // Anything posted since `seen` may be ready: look again before sleeping.
    const bool woke = posted_.wait_until(lock, deadline, [this, seen] { return postCount_ != seen; });
    if (!woke) {
      // runReady locks mutex_ itself, and the mutex is not recursive.
      lock.unlock();
      runReady(ticks_->load());
      return check();
    }
  }
}

}  // namespace platform
