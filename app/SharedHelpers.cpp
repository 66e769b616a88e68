// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SharedHelpers.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <regex>

#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"

namespace app {

namespace {

// Keeps the platform calls behind small functions. Overloads without a present moment read the
// platform clock and pass it on, so the day arithmetic itself depends only on its arguments.
// Exceptions from the regex match, the queue and the folder lookup end here, as false, no report
// to the caller or an empty string.
constexpr int64_t kSecondsPerDay = 86400;

// Floors, so -0.5 s gives -1, where the cast in dayNumber gives 0.
int64_t wholeSecondsSinceEpoch(Date date) {
  return std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
}

// Integer division towards zero, as the day count of the phone is computed.
int64_t dayNumber(Date date) {
  using namespace std::chrono;
  const int64_t secs = duration_cast<seconds>(date.time_since_epoch()).count();  // truncates towards zero
  return secs / kSecondsPerDay;
}

bool fullMatch(std::string_view text, const std::regex& pattern) {
  try {
    return std::regex_match(text.begin(), text.end(), pattern);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool isValidEmail(std::optional<std::string_view> text) {
  if (!text) return false;
  static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
  return fullMatch(*text, pattern);
}

bool isDigitsOnly(std::optional<std::string_view> text) {
  if (!text) return false;
  for (char c : *text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string newCompactUuid() {
  uint8_t bytes[16];
  // RAND_bytes returns 1 only on success; otherwise the standard random device refills all 16
  // bytes, one draw each.
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 0x0F]);
  }
  return out;
}

bool isPad() { return platform::deviceProfile().isPad(); }

bool isToday(Date date, Date now) { return dayNumber(date) == dayNumber(now); }

bool isToday(Date date) { return isToday(date, platform::currentClock()->now()); }

Date startOfCurrentWeek(Date now) {
  // Weekday in GMT, 1 Sunday ... 7 Saturday. 1970-01-01 was a Thursday (5).
  const int64_t secs = wholeSecondsSinceEpoch(now);
  int64_t days = secs / kSecondsPerDay;
  // Division truncates towards zero, so a moment before 1970 can need one day less: -1 s gives day
  // -1 and weekday 4, a Wednesday.
  if (secs % kSecondsPerDay < 0) --days;
  const int64_t weekday = ((days + 4) % 7 + 7) % 7 + 1;
  // Weekday 2 is Monday: Saturday (7) moves back five days, Sunday (1) moves on one.
  Date moved = now + std::chrono::seconds((2 - weekday) * kSecondsPerDay);
  // Back to 00:00 GMT of that day; the fraction of a second stays.
  const int64_t movedSecs = duration_cast<std::chrono::seconds>(moved.time_since_epoch()).count();
  return moved - std::chrono::seconds(movedSecs % kSecondsPerDay);
}

Date startOfCurrentWeek() { return startOfCurrentWeek(platform::currentClock()->now()); }

std::string dayStringFromDate(Date date) {
  const std::time_t t = static_cast<std::time_t>(wholeSecondsSinceEpoch(date));
  std::tm local{};
  // A moment that has no local calendar time gives an empty string.
  if (!localtime_r(&t, &local)) return {};
  char buffer[32];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return std::string(buffer, n);
}

void runOnMainAfterDelay(std::function<void()> callback, double seconds) {
  if (!callback) return;
  // Nanosecond precision on the phone; the queue counts milliseconds, so the
  // delay is rounded up to never run early.
  double ms = seconds * 1000.0;
  // The negated test also turns NaN into 0, which `ms <= 0` would let through.
  if (!(ms > 0)) ms = 0;
  // The cap keeps the cast below within int64_t, even for an infinite delay, and whole
  // milliseconds exact in a double.
  if (ms > 9.0e15) ms = 9.0e15;
  const auto whole = static_cast<int64_t>(ms);
  // The cast drops the fraction, so 2.5 ms becomes 2 and then 3, while 2.0 stays 2.
  const int64_t delay = (static_cast<double>(whole) < ms) ? whole + 1 : whole;
  try {
    platform::mainQueue().after(delay, std::move(callback));
  } catch (...) {
  }
}

std::string documentsDirectoryPath() {
  try {
    return platform::Paths::documents();
  } catch (...) {
    return {};
  }
}

}  // namespace app
