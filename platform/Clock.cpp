// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace platform {

namespace {

// Supplies the process-wide current time and converts between Date and counts since 1970. The slot
// holds a replacement clock or nothing; currentClock() falls back to a shared SystemClock when it
// is empty, which is how storing nullptr restores real time. The conversions clamp before they
// multiply, so extreme input cannot overflow.
struct ClockSlot {
  std::mutex mutex;
  std::shared_ptr<Clock> clock;
};

ClockSlot& clockSlot() {
  static ClockSlot slot;
  return slot;
}

std::shared_ptr<Clock> systemClock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

Date SystemClock::now() const { return std::chrono::system_clock::now(); }

SettableClock::SettableClock() : SettableClock(defaultVirtualStart()) {}

SettableClock::SettableClock(Date start) : ticks_(start.time_since_epoch().count()) {}

Date SettableClock::now() const { return Date(Date::duration(ticks_.load())); }

void SettableClock::set(Date date) { ticks_.store(date.time_since_epoch().count()); }

void SettableClock::advance(std::chrono::milliseconds delta) {
  const auto step = std::chrono::duration_cast<Date::duration>(delta).count();
  // One atomic step, so advances from several threads at once all count.
  ticks_.fetch_add(step);
}

std::shared_ptr<Clock> currentClock() {
  ClockSlot& slot = clockSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.clock) return systemClock();
  return slot.clock;
}

void setCurrentClock(std::shared_ptr<Clock> clock) {
  ClockSlot& slot = clockSlot();
  // Destroying a clock under the lock would block if its destructor called currentClock().
  std::shared_ptr<Clock> old;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    old = std::move(slot.clock);
    slot.clock = std::move(clock);
  }
  // `old` is released here, outside the lock.
}

Date defaultVirtualStart() { return dateFromMilliseconds(1451606400000LL); }

int64_t millisecondsSinceEpoch(Date date) {
  // floor rounds down before 1970 too: half a millisecond before it gives -1, where a plain cast
  // gives 0.
  return std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

Date dateFromSeconds(int64_t seconds) {
  // The largest second count whose product with 1000 still fits in 64 bits.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
  return dateFromMilliseconds(std::clamp(seconds, -kLimit, kLimit) * 1000);
}

Date dateFromMilliseconds(int64_t ms) {
  using Rep = Date::rep;
  constexpr int64_t kPerMs = std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(1)).count();
  // Division truncates towards zero, so either limit times kPerMs stays within Rep. With
  // nanosecond ticks kPerMs is 1000000 and the upper limit 9223372036854 ms.
  constexpr int64_t kMaxMs = std::numeric_limits<Rep>::max() / kPerMs;
  constexpr int64_t kMinMs = std::numeric_limits<Rep>::min() / kPerMs;
  if (ms > kMaxMs) ms = kMaxMs;
  if (ms < kMinMs) ms = kMinMs;
  return Date(Date::duration(static_cast<Rep>(ms) * kPerMs));
}

}  // namespace platform
