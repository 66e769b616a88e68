// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the guide and catalogue tests: a pinned time zone and
// forecast builders around a fixed moment.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/Types.h"
#include "tv/MVTvForeNotice.h"

namespace guide_test {

// Sets the process time zone for the life of the guard, then restores it.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
      hadOld_ = true;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

// 2026-12-12 12:00:00 UTC.
inline Date noon() { return Date(std::chrono::seconds(1797076800)); }

inline int64_t millis(Date date) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

// A forecast as the guide server sends it ("pt"/"et" in milliseconds).
inline Json forecastJson(int channel, const std::string& name, const std::string& pp, Date start, Date end) {
  return Json{{"channel_id", channel}, {"pn", name}, {"pp", pp}, {"pt", millis(start)}, {"et", millis(end)}};
}

inline std::shared_ptr<MVTvForeNotice> forecast(int channel, const std::string& name, const std::string& pp, Date start,
                                                Date end) {
  return MVTvForeNotice::objectWithDictionary(forecastJson(channel, name, pp, start, end));
}

}  // namespace guide_test
