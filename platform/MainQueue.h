// SPDX-License-Identifier: GPL-3.0-or-later
// The main queue: the one thread that runs screens, records and stores, and
// the means for any thread to hand work to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Types.h"

namespace platform {

// Refers to one scheduled task. Copies refer to the same task.
//
// cancel() stops the task from running if it has not started yet and releases
// its function (and whatever that function captured) at once. Cancelling a
// task that already ran, cancelling twice, or cancelling an empty handle does
// nothing. cancelled() reports whether cancel() was called on any copy.
//
// Queue implementations make a handle with CancelHandle::wrap(fn) and call
// fire() when the task is due; fire() runs the function at most once and never
// after a cancel.
class CancelHandle {
 public:
  CancelHandle() = default;  // refers to no task

  static CancelHandle wrap(std::function<void()> fn);

  void cancel() const;
  bool cancelled() const;
  // True until the task has run or been cancelled.
  bool pending() const;

  // For queue implementations: runs the task unless it was cancelled or
  // already ran. Returns whether it ran. An exception thrown by the task is
  // caught and reported on stderr.
  bool fire() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class MainQueue {
 public:
  virtual ~MainQueue() = default;

  // Runs `fn` on the main thread soon, after the work already queued.
  // Safe to call from any thread.
  virtual void async(std::function<void()> fn) = 0;
  // Runs `fn` on the main thread once `ms` milliseconds have passed (negative
  // counts as 0). Safe to call from any thread.
  virtual CancelHandle after(int64_t ms, std::function<void()> fn) = 0;
  // Whether the calling thread is this queue's main thread.
  virtual bool isMainThread() const = 0;
  // The queue's idea of the current date (virtual for test loops).
  virtual Date now() const = 0;
};

// A one-shot or repeating timer on a main queue, built on MainQueue::after.
//
// The queue keeps a scheduled timer alive until it is invalidated or, for a
// one-shot, until it has fired; dropping the returned pointer does not stop it.
// invalidate() stops it from any thread and also from inside its own callback.
// A one-shot timer is invalid once it fires (already inside its callback).
// A repeating timer schedules its next firing one interval after the current
// one; its interval is at least 1 ms.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> schedule(MainQueue& queue, int64_t intervalMs, bool repeats,
                                         std::function<void()> callback);

  void invalidate();
  bool isValid() const;
  int64_t intervalMs() const { return intervalMs_; }
  bool repeats() const { return repeats_; }

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  struct Private {};

 public:
  Timer(Private, MainQueue& queue, int64_t intervalMs, bool repeats, std::function<void()> callback);

 private:
  void arm();
  void fire();

  MainQueue& queue_;
  const int64_t intervalMs_;
  const bool repeats_;
  mutable std::mutex mutex_;
  bool valid_ = true;
  std::shared_ptr<std::function<void()>> callback_;
  CancelHandle pending_;
};

// The process-wide main queue: each call goes to the queue installed at that
// moment (when none was set, a ManualRunLoop on the calling thread is made);
// the application installs its event-loop queue with setMainQueue() at start.
MainQueue& mainQueue();
// The installed queue itself, for a caller that must keep one queue while
// another thread might replace it.
std::shared_ptr<MainQueue> sharedMainQueue();
// The installed queue, or null when none is; unlike sharedMainQueue() it
// makes none (for a helper thread that only nudges whatever queue there is).
std::shared_ptr<MainQueue> installedMainQueue();
// Replaces the process-wide queue; nullptr lets the next call make a fresh
// ManualRunLoop. mainQueue() stays valid; sharedMainQueue() copies keep theirs.
void setMainQueue(std::shared_ptr<MainQueue> queue);

}  // namespace platform
