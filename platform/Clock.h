// SPDX-License-Identifier: GPL-3.0-or-later
// Wall-clock access behind an interface, so tests can pin or move time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/Types.h"

namespace platform {

// A source of the current date. Implementations are safe to read from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date now() const = 0;
};

// The operating system's real-time clock.
class SystemClock final : public Clock {
 public:
  Date now() const override;
};

// A clock that only moves when told to. Thread-safe.
class SettableClock final : public Clock {
 public:
  // Starts at 2016-01-01 00:00:00 UTC unless given another date.
  SettableClock();
  explicit SettableClock(Date start);

  Date now() const override;
  void set(Date date);
  void advance(std::chrono::milliseconds delta);

 private:
  std::atomic<Date::rep> ticks_;
};

// The process-wide clock every component reads "now" from. Starts as a
// SystemClock; tests may replace it. nullptr restores the system clock.
std::shared_ptr<Clock> currentClock();
void setCurrentClock(std::shared_ptr<Clock> clock);

// 2016-01-01 00:00:00 UTC, the start of every virtual clock unless told otherwise.
Date defaultVirtualStart();

// Milliseconds since 1970-01-01 UTC, rounded towards the past.
int64_t millisecondsSinceEpoch(Date date);
// The date `ms` milliseconds after 1970-01-01 UTC. Values beyond what Date can
// hold (about ±292 years around 1970) are clamped to its range.
Date dateFromMilliseconds(int64_t ms);
// The date `seconds` seconds after 1970-01-01 UTC, clamped to Date's range
// in the same way: for second counts from outside.
Date dateFromSeconds(int64_t seconds);

}  // namespace platform
