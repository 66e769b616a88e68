// SPDX-License-Identifier: GPL-3.0-or-later
// The time arithmetic of a smart socket's timers: building the tasks of a
// timer or a delay, reading back what a stored task means, and the texts the
// timer list shows. Free of Qt and of the process's time zone: every step on
// the local calendar takes the zone's id ("UTC", "GMT+08:00", "Asia/Shanghai")
// and runs on ICU's Gregorian calendar; the screens pass deviceZone().
//
// What a task's `at` means on the wire:
// - type 0 (once): the Unix time of the action;
// - type 1 (every day): seconds after 00:00 UTC;
// - type 2 (weekly): seconds after Monday 00:00 UTC of the week that
//   app::startOfCurrentWeek() gives (on a UTC Sunday, the Monday after).
//
// The tasks of one timer share one `id_seq`, the Unix time of the save that
// made them; a delay task's `id_seq` is that time in decimal with its first
// two characters replaced by "20".
//
// Weekday numbers: the editor's 0 Monday ... 6 Sunday; the list's 1 Sunday ...
// 7 Saturday.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Types.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"

namespace SocketTaskTime {

using Task = MVWiFiSocketOutletTimerTask;
using TaskPtr = std::shared_ptr<MVWiFiSocketOutletTimerTask>;
using TaskList = MVWiFiSocketOutletTimerTaskList;

// Target streams of a task's action.
constexpr int32_t kStreamUsb = 1301;
constexpr int32_t kStreamPower = 1302;
constexpr int32_t kStreamWiFi = 1304;
constexpr int32_t kStreamInfrared = 1202;

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerWeek = 604800;
// A socket holds at most this many tasks (tasks, not timers).
constexpr size_t kMaxTasks = 28;

// ---- time sources

// The id of the device's default time zone (ICU's default).
std::string deviceZone();
// The present moment, from platform::currentClock().
Date now();
// Whole seconds since 1970 (rounded towards the past).
int64_t wholeSeconds(Date date);
Date dateOfSeconds(int64_t seconds);

// ---- local calendar

struct LocalTime {
  int32_t year = 1970;
  int32_t month = 1;    // 1 ... 12
  int32_t day = 1;      // 1 ... 31
  int32_t weekday = 5;  // 1 Sunday ... 7 Saturday
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

// The local calendar fields of a moment in a zone.
LocalTime localTime(Date date, const std::string& zone);
// The moment of the present day (in the zone) at the given local time of
// day, seconds 0: what the time picker hands back for a chosen time.
Date dateAtLocalTime(Date now, int32_t hour, int32_t minute, const std::string& zone);
// "HH : mm" of a moment in a zone.
std::string hourMinuteText(Date date, const std::string& zone);
// The zone's offset from UTC at a moment, in seconds.
int64_t zoneOffsetSeconds(Date date, const std::string& zone);

// ---- building tasks

// A write of a number to a switch stream (1302, 1301, 1304).
std::shared_ptr<MVWiFiSocketOutletStream> switchAction(int32_t stream, int32_t value);
// An infrared action: stream 1202 with [{"wave": payload or null,
// "description": text}], the payload being the socket's form of the code.
std::shared_ptr<MVWiFiSocketOutletStream> infraredAction(int32_t freq, const std::optional<Bytes>& code,
                                                         const std::string& description);

// One task of a once-only (type 0) or daily (type 1) timer. Daily: `at` is
// the UTC time of day of `time` in whole minutes. Once: `time` moves a day
// later when it lies before `nowSeconds`, and `at` is its Unix time cut to
// the minute. Then `extra` seconds are added. `time` comes back moved.
TaskPtr onceOrDailyTask(int64_t nowSeconds, int32_t type, std::shared_ptr<MVWiFiSocketOutletStream> action,
                        Date& time, int64_t extra);
// The tasks of a weekly timer, one per weekday (0 Monday ... 6 Sunday) in
// the order given: `at` is the moment of that weekday of the present local
// week at the local time of day of `time`, less startOfCurrentWeek, wrapped
// into one week; `extra` is added after and wrapped again.
TaskList weeklyTasks(int64_t nowSeconds, const std::vector<int32_t>& weekdays,
                     const std::shared_ptr<MVWiFiSocketOutletStream>& action, Date time, int64_t extra,
                     const std::string& zone);

// A delay: `id_seq` is `nowSeconds` in decimal with its first two characters
// made "20" (values of fewer than two digits stay as they are); `at` is now
// plus the minutes, cut to the start of its minute.
int32_t delayIdSeq(int64_t nowSeconds);
int64_t delayAt(int64_t nowSeconds, int32_t minutes);
TaskPtr delayTask(int64_t nowSeconds, int32_t minutes, std::shared_ptr<MVWiFiSocketOutletStream> action);
// Whether a timer is a delay: its `id_seq` in decimal begins with "20".
bool isDelayIdSeq(int64_t idSeq);

// Switching a once-only task on again: the hour and minute of its old `at`
// (local, in the zone) on the present day keeping the present second, a day
// later when that is before now.
int64_t renewedOnceAt(int64_t oldAt, Date now, const std::string& zone);

// ---- reading tasks back

// The moment whose local time of day shows a stored `at` (the editor's
// time buttons): base = 00:00 UTC of the present UTC day; type 1: base + at,
// a day earlier when at >= 57,601; type 2: one day before base plus at mod
// a day when at >= 576,001, else base + at when at mod a day < 57,601, else
// a day before base plus at mod a day; other types: base + at mod a day, a
// day earlier when that is >= 57,601.
Date getDateWithAt(int64_t at, int32_t type, Date now);
// The list's weekday (1 Sunday ... 7 Saturday) of a weekly `at`, in the zone.
int32_t listWeekdayOfAt(int64_t at, Date now, const std::string& zone);
// The editor's weekday (0 Monday ... 6 Sunday) of a weekly `at`.
int32_t editorWeekdayOfAt(int64_t at, Date now, const std::string& zone);

// "定时遥控", "USB", "插座", "WiFi"; "" for other streams.
std::string getTargetString(int32_t stream);
// "重复一次", "每天", or the sorted weekday names joined ("周日周一周三");
// "" for no weekdays or another type.
std::string getRepeatString(int32_t type, const std::optional<std::set<int32_t>>& weeks);
// "HH : mm": type 0 formats `at` as a moment in the zone; other types show
// the stored UTC time of day moved by the zone's present offset.
std::string getTimeStringWithTimeAt(int64_t at, int32_t type, Date now, const std::string& zone);

// ---- action values

// The action's value as a number, when it is one: an integer, a float cut
// toward zero, true and false as 1 and 0; nothing for other kinds and for a
// number no 64-bit integer holds (a task read with one is unusable).
std::optional<int64_t> actionNumber(const TaskPtr& task);
// The action's value read as an integer: the number, or 0 for anything else.
int64_t actionInteger(const TaskPtr& task);
// The "description" of the first element of an infrared value; "" when the
// value is not a list holding such an object.
std::string actionDescription(const TaskPtr& task);
// The action's stream id (0 without an action).
int32_t actionStream(const TaskPtr& task);

// ---- the timer list

enum class RowKind { Delay, Infrared, Switch };
RowKind rowKind(const TaskPtr& first);

// The timers of a flat list: the tasks grouped by `id_seq`, groups in the
// order their `id_seq` first appears; then the done timers (all once-only
// tasks run) before the pending ones, each part in that order.
std::vector<TaskList> groupTasks(const TaskList& tasks, int64_t nowSeconds);

// What a delay row shows.
struct DelayRow {
  bool on = false;
  std::string state;     // "%d分钟之后开启" / "%d分钟之后关闭" / "%d分钟之后执行" / "已执行"
  std::string subtitle;  // the infrared description; "" for a switch action
};
DelayRow delayRow(const TaskPtr& first, int64_t nowSeconds);

// What a switch-timer row shows.
struct SwitchRow {
  std::string target;
  std::string openTime;
  std::string closeTime;
  std::string repeat;
  bool on = false;
};
SwitchRow switchRow(const TaskList& group, Date now, const std::string& zone);

// What an infrared row shows.
struct InfraredRow {
  std::string target;
  std::string time;
  std::string remote;
  std::string repeat;
  bool on = false;
};
InfraredRow infraredRow(const TaskPtr& first, Date now, const std::string& zone);

}  // namespace SocketTaskTime
