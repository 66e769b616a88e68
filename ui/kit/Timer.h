// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the main queue (so tests run them on the virtual clock).
#pragma once

#include <functional>
#include <memory>

#include "platform/MainQueue.h"
#include "platform/Types.h"

namespace ui {

// A one-shot or repeating timer. The main queue keeps a scheduled timer alive
// until it is invalidated or, for a one-shot, has fired. A repeating timer
// keeps its schedule: the n-th firing is due n intervals after the start
// (missed firings are skipped, never bunched), so it does not drift.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, Callback fn);
  static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, std::function<void()> fn);

  // Runs the callback now. A one-shot timer is then invalid; a repeating
  // one keeps its schedule.
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  Date fireDate() const { return fireDate_; }
  // Moves the next firing; a date in the past fires at the next turn of the
  // main queue.
  void setFireDate(Date date);
  // The distant past, for setFireDate.
  static Date distantPast();
  static Date distantFuture();

  struct Private {};
  Timer(Private, double interval, bool repeats, Callback fn);
  ~Timer();

 private:
  void arm();
  void due();

  double interval_;
  bool repeats_;
  bool valid_ = true;
  Callback fn_;
  Date fireDate_;
  platform::CancelHandle pending_;
};

// Runs `fn` on the main queue after `seconds` (fractions count).
platform::CancelHandle runAfter(double seconds, std::function<void()> fn);

}  // namespace ui
