// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/TimerTaskTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Strings.h"

namespace timer_task_time {

namespace {

std::tm localOf(int64_t secs) {
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::tm utcOf(int64_t secs) {
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

// Today's date (phone zone) at that hour and minute, in seconds.
int64_t todayAt(Date now, int hour, int minute) {
  std::tm tm = localOf(seconds(now));
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = 0;
  // A negative tm_isdst makes mktime work out for itself whether summer time holds at the new
  // hour, which can differ from the flag localOf gave for `now`.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

int64_t seconds(Date date) {
  return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

Date dateOf(int64_t secs) { return platform::dateFromSeconds(secs); }

uint64_t onceAt(Date chosen, Date now) {
  int64_t moment = seconds(chosen);
  if (chosen < now) moment += static_cast<int64_t>(kDay);
  // Rounds down to the whole minute below zero too, where % gives a negative rest: 125 has rest 5
  // and becomes 120, while -1 has rest 59 and becomes -60, which the max then lifts to 0 before
  // the unsigned cast.
  moment -= ((moment % 60) + 60) % 60;
  return static_cast<uint64_t>(std::max<int64_t>(moment, 0));
}

uint64_t dayAt(Date chosen) {
  const std::tm tm = utcOf(seconds(chosen));
  return static_cast<uint64_t>(tm.tm_hour * 3600 + tm.tm_min * 60);
}

uint64_t atFor(uint64_t type, Date chosen, Date now) { return type == 0 ? onceAt(chosen, now) : dayAt(chosen); }

uint64_t retimedOnce(uint64_t at, Date now) {
  const std::tm old = localOf(static_cast<int64_t>(at));
  int64_t moment = todayAt(now, old.tm_hour, old.tm_min);
  // todayAt sets the seconds to 0, so the running minute counts as passed: an old time of 08:30,
  // retimed at 08:30:20, goes to tomorrow.
  if (moment < seconds(now)) moment += static_cast<int64_t>(kDay);
  return static_cast<uint64_t>(std::max<int64_t>(moment, 0));
}

Date chosenTimeOf(const MVManagerTimerRemote& task, Date now) {
  if (task._timerTaskType == 0) return dateOf(static_cast<int64_t>(task._at));
  const auto day = static_cast<int64_t>(kDay);
  // A stored 30600 gives 08:30 UTC; the remainder keeps the offset inside one day even if `_at` is
  // 86400 or more.
  const int64_t ofDay = static_cast<int64_t>(task._at % kDay);
  // Today (UTC) at the task's UTC hour and minute.
  const int64_t midnight = seconds(now) - (((seconds(now) % day) + day) % day);
  return dateOf(midnight + ofDay);
}

std::string shownTime(Date date) {
  const std::tm tm = localOf(seconds(date));
  char text[16];
  std::snprintf(text, sizeof text, "%02d : %02d", tm.tm_hour, tm.tm_min);
  return text;
}

std::string shownTime(const MVManagerTimerRemote& task, Date now) { return shownTime(chosenTimeOf(task, now)); }

bool switchedOn(const MVManagerTimerRemote& task, Date now) {
  if (!task._enable) return false;
  if (task._timerTaskType != 0) return true;
  // The comparison is strict: a once-task counts as off from the very second of its moment.
  return seconds(now) < static_cast<int64_t>(task._at);
}

std::string repeatText(uint64_t type) {
  if (type == 0) return platform::localized("重复一次");
  if (type == 1) return platform::localized("每天");
  return std::string();
}

}  // namespace timer_task_time
