// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MainQueue.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/ManualRunLoop.h"

namespace platform {

// ---------------------------------------------------------------- CancelHandle

struct CancelHandle::State {
  std::mutex mutex;
  std::function<void()> fn;
  bool cancelled = false;
  bool done = false;  // ran or cancelled
};

CancelHandle CancelHandle::wrap(std::function<void()> fn) {
  CancelHandle handle;
  handle.state_ = std::make_shared<State>();
  handle.state_->fn = std::move(fn);
  return handle;
}

void CancelHandle::cancel() const {
  if (!state_) return;
  std::function<void()> released;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
    if (state_->done) return;
    state_->done = true;
    released = std::move(state_->fn);
  }
  // The captured state is destroyed here, outside the lock, in case its
  // destructors cancel other tasks.
}

bool CancelHandle::cancelled() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->cancelled;
}

bool CancelHandle::pending() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return !state_->done;
}

bool CancelHandle::fire() const {
  if (!state_) return false;
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->done) return false;
    state_->done = true;
    fn = std::move(state_->fn);
  }
  if (!fn) return true;
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "main queue: task threw: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "main queue: task threw an unknown exception\n");
  }
  return true;
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Private, MainQueue& queue, int64_t intervalMs, bool repeats, std::function<void()> callback)
    : queue_(queue),
      intervalMs_(repeats ? std::max<int64_t>(intervalMs, 1) : std::max<int64_t>(intervalMs, 0)),
      repeats_(repeats),
      callback_(std::make_shared<std::function<void()>>(std::move(callback))) {}

std::shared_ptr<Timer> Timer::schedule(MainQueue& queue, int64_t intervalMs, bool repeats,
                                       std::function<void()> callback) {
  auto timer = std::make_shared<Timer>(Private{}, queue, intervalMs, repeats, std::move(callback));
  timer->arm();
  return timer;
}

void Timer::arm() {
  // The queued task holds the timer, so a scheduled timer lives until it is
  // invalidated or has fired for the last time.
  std::shared_ptr<Timer> self = shared_from_this();
  CancelHandle handle = queue_.after(intervalMs_, [self] { self->fire(); });
  std::lock_guard<std::mutex> lock(mutex_);
  if (!valid_) {
    // Invalidated while arming (from another thread): drop the new task.
    handle.cancel();
    return;
  }
  pending_ = handle;
}

void Timer::fire() {
  std::shared_ptr<std::function<void()>> callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_) return;
    pending_ = CancelHandle();
    callback = callback_;
    if (!repeats_) {
      valid_ = false;
      callback_.reset();
    }
  }
  if (callback && *callback) {
    try {
      (*callback)();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "timer: callback threw: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "timer: callback threw an unknown exception\n");
    }
  }
  if (!repeats_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_) return;
  }
  arm();
}

void Timer::invalidate() {
  CancelHandle pending;
  std::shared_ptr<std::function<void()>> callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    valid_ = false;
    pending = std::move(pending_);
    pending_ = CancelHandle();
    callback = std::move(callback_);
  }
  pending.cancel();
  // `callback` is released here, outside the lock.
}

bool Timer::isValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_;
}

// ---------------------------------------------------------------- process-wide queue

namespace {

struct QueueSlot {
  std::mutex mutex;
  std::shared_ptr<MainQueue> queue;
};

// Never destroyed: a worker (an HTTP client's, kept in its own slot for the
// whole process) may still hand the queue a completion while the statics go
// at exit.
QueueSlot& queueSlot() {
  static auto* slot = new QueueSlot();
  return *slot;
}

}  // namespace

std::shared_ptr<MainQueue> sharedMainQueue() {
  QueueSlot& slot = queueSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.queue) slot.queue = std::make_shared<ManualRunLoop>();
  return slot.queue;
}

std::shared_ptr<MainQueue> installedMainQueue() {
  QueueSlot& slot = queueSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.queue;
}

namespace {

// What mainQueue() answers: one queue for the life of the process that hands
// each call to the queue installed at that moment, holding that queue for the
// length of the call. A thread that posts while the main thread replaces the
// queue (as each test does) never reaches a queue being destroyed.
class CurrentQueue final : public MainQueue {
 public:
  void async(std::function<void()> fn) override { sharedMainQueue()->async(std::move(fn)); }
  CancelHandle after(int64_t ms, std::function<void()> fn) override {
    return sharedMainQueue()->after(ms, std::move(fn));
  }
  bool isMainThread() const override { return sharedMainQueue()->isMainThread(); }
  Date now() const override { return sharedMainQueue()->now(); }
};

}  // namespace

MainQueue& mainQueue() {
  // Never destroyed: threads may still post while the process ends.
  static CurrentQueue* current = new CurrentQueue;
  return *current;
}

void setMainQueue(std::shared_ptr<MainQueue> queue) {
  QueueSlot& slot = queueSlot();
  std::shared_ptr<MainQueue> old;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    old = std::move(slot.queue);
    slot.queue = std::move(queue);
  }
  // The old queue (and the tasks it still holds) is released outside the lock.
}

}  // namespace platform
