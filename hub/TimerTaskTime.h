// SPDX-License-Identifier: GPL-3.0-or-later
// The times of a hub's timed infrared tasks.
//  - once (type 0): `at` is the moment in seconds since 1970, cut down to the
//    whole minute; a moment already past is moved one day on;
//  - every day (1) and every week (2): `at` is hour × 3600 + minute × 60 of
//    the chosen time of day taken in UTC;
//  - shown as "HH : mm" in the phone's time zone.
// The phone's zone is the process's local zone (TZ).
#pragma once

#include <cstdint>
#include <string>

#include "hub/MVManagerData.h"
#include "platform/Types.h"

namespace timer_task_time {

inline constexpr uint64_t kDay = 86400;

int64_t seconds(Date date);
Date dateOf(int64_t seconds);

// `at` of a once-task for the chosen moment, saved at `now`.
uint64_t onceAt(Date chosen, Date now);
// `at` of a daily or weekly task for the chosen time of day.
uint64_t dayAt(Date chosen);
// `at` of the task type for the chosen moment.
uint64_t atFor(uint64_t type, Date chosen, Date now);
// A once-task switched on again: today's date with the hour and minute of
// the old moment (phone zone), one day later when that has passed.
uint64_t retimedOnce(uint64_t at, Date now);
// The chosen time a task shows when opened for a change: the moment of a
// once-task, else today at the task's UTC hour and minute.
Date chosenTimeOf(const MVManagerTimerRemote& task, Date now);
// "HH : mm" of a date in the phone's zone.
std::string shownTime(Date date);
std::string shownTime(const MVManagerTimerRemote& task, Date now);
// On for daily and weekly tasks when enabled; for a once-task also only
// while its moment is ahead.
bool switchedOn(const MVManagerTimerRemote& task, Date now);
// "重复一次", "每天" or "".
std::string repeatText(uint64_t type);

}  // namespace timer_task_time
