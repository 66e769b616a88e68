// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtMainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "platform/Clock.h"

namespace platform {

// Runs queued tasks on the thread that built the object, by way of pumps posted to a receiver
// object living there. async() and after() store a handle under the mutex and post a pump. The
// pump fires the ready tasks, then the due timers, and last arms the QTimer again, whose timeout
// leads back into the pump. Tasks fire with the mutex released, so they may schedule more work
// themselves.
QtMainQueue::QtMainQueue()
    : mainThread_(std::this_thread::get_id()), alive_(std::make_shared<bool>(true)) {
  receiver_ = new QObject();
  timer_ = new QTimer(receiver_);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, receiver_, [this] { pump(); });
}

QtMainQueue::~QtMainQueue() {
  *alive_ = false;
  delete receiver_;  // also deletes the timer
  // Declared outside the lock's scope, so the handles are destroyed after the mutex is released; a
  // destructor that called back into the queue under the lock would deadlock.
  std::deque<CancelHandle> ready;
  std::map<Key, CancelHandle> timers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(ready_);
    timers.swap(timers_);
  }
}

void QtMainQueue::schedulePump() {
  // Called with the mutex held.
  if (pumpPosted_) return;
  pumpPosted_ = true;
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      receiver_,
      [this, alive] {
        auto flag = alive.lock();
        if (flag && *flag) pump();
      },
      Qt::QueuedConnection);
}

void QtMainQueue::async(std::function<void()> fn) {
  CancelHandle handle = CancelHandle::wrap(std::move(fn));
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.push_back(std::move(handle));
  schedulePump();
}

CancelHandle QtMainQueue::after(int64_t ms, std::function<void()> fn) {
  CancelHandle handle = CancelHandle::wrap(std::move(fn));
  std::lock_guard<std::mutex> lock(mutex_);
  const auto due = Steady::now() + std::chrono::milliseconds(std::max<int64_t>(ms, 0));
  // The sequence number keeps two tasks with the same due time under separate keys; without it
  // emplace() would drop the second.
  timers_.emplace(Key{due, sequence_++}, handle);
  // The pump (on the GUI thread) re-arms the timer for the earliest task.
  schedulePump();
  return handle;
}

bool QtMainQueue::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

Date QtMainQueue::now() const { return currentClock()->now(); }

void QtMainQueue::pump() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before any task runs, so work added from now on posts a new pump instead of counting
    // on this one.
    pumpPosted_ = false;
  }
  // Async tasks first, then the due timers in order; tasks posted meanwhile
  // wait for the next turn of the event loop so that painting and input keep
  // their share.
  size_t asyncCount;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asyncCount = ready_.size();
  }
  for (size_t i = 0; i < asyncCount; ++i) {
    CancelHandle next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A task that runs a nested event loop can let an inner pump take entries that were counted
      // here.
      if (ready_.empty()) break;
      next = std::move(ready_.front());
      ready_.pop_front();
    }
    next.fire();
  }
  const auto limit = Steady::now();
  uint64_t lastSequence;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A task that schedules itself with after(0) gets a number at or above this bound, so it waits
    // for a later pump and the loop below ends.
    lastSequence = sequence_;
  }
  for (;;) {
    CancelHandle next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = timers_.begin();
      while (it != timers_.end() && !it->second.pending()) it = timers_.erase(it);
      if (it == timers_.end() || it->first.first > limit || it->first.second >= lastSequence) break;
      next = std::move(it->second);
      timers_.erase(it);
    }
    next.fire();
  }
  rearm();
}

void QtMainQueue::rearm() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ready_.empty()) schedulePump();
  auto it = timers_.begin();
  while (it != timers_.end() && !it->second.pending()) it = timers_.erase(it);
  if (it == timers_.end()) {
    timer_->stop();
    return;
  }
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(it->first.first - Steady::now());
  // An overdue task gives 0. The cast cuts 1.7 ms to 1, so a timeout may come slightly early; that
  // pump finds nothing due and arms the timer again.
  const int ms = static_cast<int>(std::clamp<int64_t>(wait.count(), 0, std::numeric_limits<int>::max()));
  timer_->start(ms);
}

}  // namespace platform
