// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Timer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

namespace ui {

namespace {

Date::duration seconds(double s) {
  return std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(s));
}

// Rounds up to whole milliseconds so that the wait never ends before `when`: 1,200,000 ns left
// gives 2 ms. A time already reached gives 0.
int64_t msUntil(Date when) {
  const auto now = platform::mainQueue().now();
  if (when <= now) return 0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when - now).count();
  return (ns + 999999) / 1000000;
}

}  // namespace

// A repeating timer gets an interval of at least 0.0001 s, so its schedule moves forward at each
// firing; a one-shot may have 0.
Timer::Timer(Private, double interval, bool repeats, Callback fn)
    : interval_(repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0)),
      repeats_(repeats),
      fn_(std::move(fn)) {}

Timer::~Timer() { pending_.cancel(); }

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats, Callback fn) {
  auto timer = std::make_shared<Timer>(Private{}, intervalSeconds, repeats, std::move(fn));
  timer->fireDate_ = platform::mainQueue().now() + seconds(timer->interval_);
  timer->arm();
  return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats, std::function<void()> fn) {
  return scheduled(intervalSeconds, repeats, Callback([fn = std::move(fn)](Timer&) {
                     if (fn) fn();
                   }));
}

// Within what a nanosecond time point holds (about 1677 to 2262).
Date Timer::distantPast() { return Date(std::chrono::seconds(-6000000000LL)); }
Date Timer::distantFuture() { return Date(std::chrono::seconds(7258118400LL)); }

// Replaces any earlier wait, so one timer has at most one queued. The queued closure holds a
// strong reference, which keeps the timer alive without its creator.
void Timer::arm() {
  pending_.cancel();
  if (!valid_) return;
  // Nothing is queued for this date: the timer stays valid but paused until setFireDate gives an
  // earlier one.
  if (fireDate_ >= distantFuture()) return;
  std::shared_ptr<Timer> self = shared_from_this();
  pending_ = platform::mainQueue().after(msUntil(fireDate_), [self] { self->due(); });
}

void Timer::due() {
  if (!valid_) return;
  // Emptied before the callback runs, so that the check at the end sees whether setFireDate armed
  // the timer meanwhile.
  pending_ = platform::CancelHandle();
  const auto keep = shared_from_this();
  if (!repeats_) {
    valid_ = false;
    // Moved out first: the callback may call invalidate(), which clears fn_, while it is still
    // running.
    Callback fn = std::move(fn_);
    fn_ = nullptr;
    try {
      if (fn) fn(*this);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "timer: callback threw: %s\n", e.what());
    } catch (...) {
    }
    return;
  }
  // The next firing follows the schedule, whatever the lateness of this one.
  const auto now = platform::mainQueue().now();
  const auto step = seconds(interval_);
  fireDate_ += step;
  if (fireDate_ <= now && step.count() > 0) {
    // With a 1 s step, due at 10 and run at 13.5: the date is now 11, missed is 2 + 1 = 3, and the
    // next firing is at 14.
    const auto missed = (now - fireDate_) / step + 1;
    fireDate_ += step * missed;
  }
  try {
    if (fn_) fn_(*this);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "timer: callback threw: %s\n", e.what());
  } catch (...) {
  }
  if (valid_ && !pending_.pending()) arm();
}

void Timer::fire() {
  if (!valid_) return;
  const auto keep = shared_from_this();
  if (!repeats_) {
    pending_.cancel();
    valid_ = false;
    Callback fn = std::move(fn_);
    fn_ = nullptr;
    try {
      if (fn) fn(*this);
    } catch (...) {
    }
    return;
  }
  // pending_ and fireDate_ stay untouched, so the scheduled firing still comes.
  try {
    if (fn_) fn_(*this);
  } catch (...) {
  }
}

void Timer::invalidate() {
  valid_ = false;
  pending_.cancel();
  pending_ = platform::CancelHandle();
  fn_ = nullptr;
}

void Timer::setFireDate(Date date) {
  if (!valid_) return;
  fireDate_ = date;
  arm();
}

platform::CancelHandle runAfter(double s, std::function<void()> fn) {
  // A negative delay counts as 0; fractions of a millisecond round up, 0.0015 s becoming 2 ms.
  const auto ns = std::llround(std::max(0.0, s) * 1e9);
  return platform::mainQueue().after((ns + 999999) / 1000000, std::move(fn));
}

}  // namespace ui
