// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/SocketTaskTime.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "app/SharedHelpers.h"
#include "emitters/MorvekDevUtil.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"

namespace SocketTaskTime {

namespace {

// Unlike plain %, the result lies in 0 ... divisor - 1 for a negative value too, provided the
// divisor is positive: -30 with divisor 60 gives 30, not -30. The cuts to a minute, a day or a
// week below rely on this for moments before 1970 and for negative differences.
int64_t floorMod(int64_t value, int64_t divisor) {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

// ICU answers an unknown zone id with a zone that behaves as GMT, so a wrong id still yields a
// calendar; nullptr comes back only when the calendar itself could not be made, and callers test
// for it.
std::unique_ptr<icu::Calendar> calendarIn(const std::string& zone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone* tz = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
  auto calendar = std::make_unique<icu::GregorianCalendar>(tz, status);  // adopts tz
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

// ICU counts milliseconds in a double, hence the factor. Setting the time also discards fields set
// earlier, which lets one calendar be used again for several calculations.
void setSeconds(icu::Calendar& calendar, int64_t seconds) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(static_cast<UDate>(seconds) * 1000.0, status);
}

// getTime() is where ICU turns the fields changed through set() into a moment. A failure reads as
// 0, that is 1970.
int64_t secondsOf(icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  const UDate ms = calendar.getTime(status);
  if (U_FAILURE(status)) return 0;
  return static_cast<int64_t>(ms / 1000.0);
}

int32_t field(icu::Calendar& calendar, UCalendarDateFields which) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t value = calendar.get(which, status);
  return U_FAILURE(status) ? 0 : value;
}

std::string twoDigits(int64_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", static_cast<int>(value));
  return buffer;
}

std::string hourMinute(int64_t hour, int64_t minute) { return twoDigits(hour) + " : " + twoDigits(minute); }

// A stored `at` brought within the second counts a task may hold (either
// side of 1970), so that the steps below stay within what a date holds even
// for a task that was never usable.
int64_t boundedAt(int64_t at) {
  // Must come before a stored value is added to or subtracted from a date, as the arithmetic
  // itself could otherwise overflow.
  return std::clamp(at, -MVWiFiSocketOutletTimerTask::kLatestAt, MVWiFiSocketOutletTimerTask::kLatestAt);
}

}  // namespace

// ---- time sources

std::string deviceZone() {
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  if (tz) tz->getID(id);
  std::string text;
  id.toUTF8String(text);
  // Never empty, so the result can be handed on as a zone id as it is.
  return text.empty() ? std::string("UTC") : text;
}

Date now() { return platform::currentClock()->now(); }

int64_t wholeSeconds(Date date) {
  // Floor rather than a plain cast: half a second before 1970 gives -1, where a cast would give 0.
  return std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
}

Date dateOfSeconds(int64_t seconds) { return platform::dateFromSeconds(seconds); }

// ---- local calendar

LocalTime localTime(Date date, const std::string& zone) {
  LocalTime local;
  auto calendar = calendarIn(zone);
  if (!calendar) return local;
  setSeconds(*calendar, wholeSeconds(date));
  local.year = field(*calendar, UCAL_YEAR);
  // ICU numbers months from 0, while LocalTime counts from 1.
  local.month = field(*calendar, UCAL_MONTH) + 1;
  local.day = field(*calendar, UCAL_DATE);
  local.weekday = field(*calendar, UCAL_DAY_OF_WEEK);
  local.hour = field(*calendar, UCAL_HOUR_OF_DAY);
  local.minute = field(*calendar, UCAL_MINUTE);
  local.second = field(*calendar, UCAL_SECOND);
  return local;
}

// Starts from the present moment so that year, month and day come from the zone's own date, then
// overwrites only the time of day. Without a calendar `now` comes back unchanged.
Date dateAtLocalTime(Date now, int32_t hour, int32_t minute, const std::string& zone) {
  auto calendar = calendarIn(zone);
  if (!calendar) return now;
  setSeconds(*calendar, wholeSeconds(now));
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  calendar->set(UCAL_MINUTE, minute);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  return dateOfSeconds(secondsOf(*calendar));
}

std::string hourMinuteText(Date date, const std::string& zone) {
  const LocalTime local = localTime(date, zone);
  return hourMinute(local.hour, local.minute);
}

int64_t zoneOffsetSeconds(Date date, const std::string& zone) {
  auto calendar = calendarIn(zone);
  if (!calendar) return 0;
  setSeconds(*calendar, wholeSeconds(date));
  // ICU keeps the standard offset and the daylight-saving part apart, both in milliseconds; the
  // sum is what applies at this moment, so the same zone can give two answers in one year.
  return (static_cast<int64_t>(field(*calendar, UCAL_ZONE_OFFSET)) + field(*calendar, UCAL_DST_OFFSET)) / 1000;
}

// ---- building tasks

std::shared_ptr<MVWiFiSocketOutletStream> switchAction(int32_t stream, int32_t value) {
  auto action = std::make_shared<MVWiFiSocketOutletStream>();
  action->_id = stream;
  action->_value = Json(value);
  return action;
}

std::shared_ptr<MVWiFiSocketOutletStream> infraredAction(int32_t freq, const std::optional<Bytes>& code,
                                                         const std::string& description) {
  auto action = std::make_shared<MVWiFiSocketOutletStream>();
  action->_id = kStreamInfrared;
  const auto payload = MorvekDevUtil::socketIrOut(freq, code);
  Json signal = Json::object();
  // A code that gives no payload still makes an action, with a null "wave", so the description
  // survives and actionDescription() can read it back.
  signal["wave"] = payload ? Json(platform::base64Encode(*payload)) : Json(nullptr);
  signal["description"] = description;
  action->_value = Json::array({std::move(signal)});
  return action;
}

// `time` is changed in place only for a once-only timer whose moment has passed, so the caller
// sees the day actually chosen. The type decides whether `at` is a time of day or a full Unix
// time.
TaskPtr onceOrDailyTask(int64_t nowSeconds, int32_t type, std::shared_ptr<MVWiFiSocketOutletStream> action,
                        Date& time, int64_t extra) {
  auto task = std::make_shared<Task>();
  task->_type = type;
  task->_action = std::move(action);
  task->_enable = 1;
  task->_id_seq = static_cast<int32_t>(nowSeconds);
  if (type != 0) {
    const int64_t ofDay = floorMod(wholeSeconds(time), kSecondsPerDay);
    // Drops the seconds by rebuilding hours and minutes: 45,296 (12:34:56) gives 43,200 + 2,040 =
    // 45,240 (12:34:00).
    task->_at = ofDay / 3600 * 3600 + ofDay % 3600 / 60 * 60;
  } else {
    // Compared before the cut to the minute, and strictly: a time equal to `nowSeconds` stays on
    // its day.
    if (wholeSeconds(time) < nowSeconds) time += std::chrono::seconds(kSecondsPerDay);
    const int64_t seconds = wholeSeconds(time);
    task->_at = seconds - floorMod(seconds, 60);
  }
  // Added after the cut, so the seconds in `extra` survive. The sum is not wrapped into a day
  // here, whereas weeklyTasks() wraps its own into a week.
  task->_at += extra;
  return task;
}

// Each weekday is worked out on the local calendar and only then turned into seconds after the UTC
// week start, so a local weekday may land on another UTC day. The tasks share one action object:
// changing it through one task changes it for all. Without a calendar the list is empty.
TaskList weeklyTasks(int64_t nowSeconds, const std::vector<int32_t>& weekdays,
                     const std::shared_ptr<MVWiFiSocketOutletStream>& action, Date time, int64_t extra,
                     const std::string& zone) {
  TaskList tasks;
  auto calendar = calendarIn(zone);
  if (!calendar) return tasks;
  const Date present = dateOfSeconds(nowSeconds);
  const int64_t weekStart = wholeSeconds(app::startOfCurrentWeek(present));
  const LocalTime chosen = localTime(time, zone);
  // Monday of the present local week, as a local date.
  setSeconds(*calendar, nowSeconds);
  const int32_t weekday = field(*calendar, UCAL_DAY_OF_WEEK);  // 1 Sunday ... 7 Saturday
  // Days passed since the local Monday: Monday (2) gives 0, Saturday (7) gives 5, Sunday (1) gives
  // 6. Sunday thus ends the week rather than starting it.
  const int32_t sinceMonday = (weekday + 5) % 7;
  for (int32_t v : weekdays) {
    // Every weekday starts again from the present moment; otherwise the day steps of the previous
    // round would add up.
    setSeconds(*calendar, nowSeconds);
    calendar->set(UCAL_HOUR_OF_DAY, 12);  // away from any change of offset while stepping days
    UErrorCode status = U_ZERO_ERROR;
    // Negative for weekdays already past: on a Wednesday (sinceMonday 2), Monday (0) steps back
    // two days and Sunday (6) goes four ahead.
    calendar->add(UCAL_DATE, v - sinceMonday, status);
    calendar->set(UCAL_HOUR_OF_DAY, chosen.hour);
    calendar->set(UCAL_MINUTE, chosen.minute);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    auto task = std::make_shared<Task>();
    task->_type = 2;
    task->_action = action;
    task->_enable = 1;
    task->_id_seq = static_cast<int32_t>(nowSeconds);
    // The inner wrap handles moments outside the UTC week. In GMT+08:00, Monday 07:00 is Sunday
    // 23:00 UTC, 3,600 s before the week start, and becomes 601,200. It also evens out a week
    // start that lies a whole week away from the local one. The outer wrap keeps the result in 0
    // ... 604,799 when `extra` crosses either end.
    task->_at = floorMod(floorMod(secondsOf(*calendar) - weekStart, kSecondsPerWeek) + extra, kSecondsPerWeek);
    tasks.push_back(std::move(task));
  }
  return tasks;
}

// 1712345678 becomes 2012345678. A ten-digit time always ends up at 2,099,999,999 or less, which
// still fits the 32-bit `id_seq`. isDelayIdSeq() recognises delays by this prefix alone, so the
// two must change together.
int32_t delayIdSeq(int64_t nowSeconds) {
  std::string text = std::to_string(nowSeconds);
  if (text.size() >= 2) text.replace(0, 2, "20");
  try {
    return static_cast<int32_t>(std::stoll(text));
  } catch (...) {
    return 0;
  }
}

int64_t delayAt(int64_t nowSeconds, int32_t minutes) {
  const int64_t at = nowSeconds + static_cast<int64_t>(minutes) * 60;
  // The cut can shorten the wait by up to 59 s: at 125 s, two minutes give 245, cut to 240.
  return at - floorMod(at, 60);
}

TaskPtr delayTask(int64_t nowSeconds, int32_t minutes, std::shared_ptr<MVWiFiSocketOutletStream> action) {
  auto task = std::make_shared<Task>();
  task->_type = 0;
  task->_enable = 1;
  task->_action = std::move(action);
  task->_id_seq = delayIdSeq(nowSeconds);
  task->_at = delayAt(nowSeconds, minutes);
  return task;
}

bool isDelayIdSeq(int64_t idSeq) {
  const std::string text = std::to_string(idSeq);
  return text.size() >= 2 && text.compare(0, 2, "20") == 0;
}

// Only hour and minute are taken from the old task; the second stays that of now. At 10:15:30 an
// old 10:15 gives exactly now and is kept, while an old 09:00 gives 09:00:30 and moves to
// tomorrow. Without a calendar the old value comes back.
int64_t renewedOnceAt(int64_t oldAt, Date now, const std::string& zone) {
  auto calendar = calendarIn(zone);
  if (!calendar) return oldAt;
  const LocalTime old = localTime(dateOfSeconds(oldAt), zone);
  const int64_t nowSeconds = wholeSeconds(now);
  setSeconds(*calendar, nowSeconds);
  calendar->set(UCAL_HOUR_OF_DAY, old.hour);
  calendar->set(UCAL_MINUTE, old.minute);
  calendar->set(UCAL_MILLISECOND, 0);
  int64_t at = secondsOf(*calendar);
  if (at < nowSeconds) at += kSecondsPerDay;
  return at;
}

// ---- reading tasks back

Date getDateWithAt(int64_t at, int32_t type, Date now) {
  constexpr int64_t kThreshold = 57601;
  at = boundedAt(at);
  // Only whole seconds are taken off, so a fraction of a second in `now` stays in the result.
  const Date base = now - std::chrono::seconds(floorMod(wholeSeconds(now), kSecondsPerDay));
  const auto day = std::chrono::seconds(kSecondsPerDay);
  const int64_t ofDay = floorMod(at, kSecondsPerDay);
  // With at = 60,000 the result is base - 86,400 + 60,000, that is 26,400 s before the present UTC
  // midnight.
  if (type == 1) return (at >= kThreshold ? base - day : base) + std::chrono::seconds(at);
  if (type == 2) {
    if (at >= 576001) return base - day + std::chrono::seconds(ofDay);
    // Below the threshold the whole `at` is added, so the date moves on with the weekday: 90,000
    // (ofDay 3,600) gives base plus one day and one hour. The branches around this one keep only
    // the time of day.
    if (ofDay < kThreshold) return base + std::chrono::seconds(at);
    return base - day + std::chrono::seconds(ofDay);
  }
  return (ofDay >= kThreshold ? base - day : base) + std::chrono::seconds(ofDay);
}

// The weekday is read in the zone after the addition, since the local day may differ from the UTC
// one: in GMT+08:00, 0 is Monday 08:00 and gives 2, but 57,600 is already Tuesday 00:00 and gives
// 3.
int32_t listWeekdayOfAt(int64_t at, Date now, const std::string& zone) {
  const Date date = app::startOfCurrentWeek(now) + std::chrono::seconds(boundedAt(at));
  return localTime(date, zone).weekday;
}

int32_t editorWeekdayOfAt(int64_t at, Date now, const std::string& zone) {
  const int32_t weekday = listWeekdayOfAt(at, now, zone);
  // The list's 2 ... 7 (Monday to Saturday) become 0 ... 5; Sunday, 1 in the list, becomes 6.
  return weekday >= 2 && weekday <= 7 ? weekday - 2 : 6;
}

std::string getTargetString(int32_t stream) {
  switch (stream) {
    case kStreamInfrared:
      return platform::localized("定时遥控");
    case kStreamUsb:
      return "USB";
    case kStreamPower:
      return platform::localized("插座");
    case kStreamWiFi:
      return "WiFi";
    default:
      return "";
  }
}

std::string getRepeatString(int32_t type, const std::optional<std::set<int32_t>>& weeks) {
  if (type == 0) return platform::localized("重复一次");
  if (type == 1) return platform::localized("每天");
  if (type != 2 || !weeks) return "";
  const std::map<int32_t, std::string> kNames = {
      {1, platform::localized("周日")}, {2, platform::localized("周一")}, {3, platform::localized("周二")},
      {4, platform::localized("周三")}, {5, platform::localized("周四")}, {6, platform::localized("周五")},
      {7, platform::localized("周六")}};
  std::string text;
  // Sunday is 1 and therefore comes first in the text.
  for (int32_t day : *weeks) {  // a set is sorted ascending
    const auto found = kNames.find(day);
    // A number outside 1 ... 7 is shown under Sunday's name instead of making the lookup throw.
    const std::string& name = found == kNames.end() ? kNames.at(1) : found->second;
    // Names in a Latin script are kept apart by a space.
    if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80) text += ' ';
    text += name;
  }
  return text;
}

std::string getTimeStringWithTimeAt(int64_t at, int32_t type, Date now, const std::string& zone) {
  if (type == 0) return hourMinuteText(dateOfSeconds(at), zone);
  const int64_t ofDay = floorMod(at, kSecondsPerDay);
  // The last wrap brings the local time back into one day: 57,600 with an offset of 28,800 makes
  // 86,400 and shows "00 : 00"; 3,600 with -18,000 makes -14,400 and shows "20 : 00". As the
  // offset is that of `now`, a repeating timer's text shifts when daylight saving starts or ends.
  const int64_t shown =
      floorMod(ofDay / 3600 * 3600 + ofDay % 3600 / 60 * 60 + zoneOffsetSeconds(now, zone), kSecondsPerDay);
  return hourMinute(shown / 3600, shown % 3600 / 60);
}

// ---- action values

std::optional<int64_t> actionNumber(const TaskPtr& task) {
  if (!task || !task->_action || !task->_action->_value) return std::nullopt;
  const Json& value = *task->_action->_value;
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return platform::jsonNumber<int64_t>(value);
}

int64_t actionInteger(const TaskPtr& task) {
  if (const auto number = actionNumber(task)) return *number;
  if (task && task->_action && task->_action->_value && task->_action->_value->is_string()) {
    try {
      // A number sent as text counts too: "1" gives 1. stoll stops at the first character that
      // doesn't belong to the number, and throws when there is none at the start or it is too
      // large; both of those end in 0.
      return std::stoll(task->_action->_value->get<std::string>());
    } catch (...) {
    }
  }
  return 0;
}

std::string actionDescription(const TaskPtr& task) {
  if (!task || !task->_action || !task->_action->_value) return "";
  const Json& value = *task->_action->_value;
  // The value comes from a stored task, so its shape is checked step by step before front() and
  // find() are used on it.
  if (!value.is_array() || value.empty() || !value.front().is_object()) return "";
  const auto found = value.front().find("description");
  if (found == value.front().end() || !found->is_string()) return "";
  return found->get<std::string>();
}

int32_t actionStream(const TaskPtr& task) { return task && task->_action ? task->_action->_id : 0; }

// ---- the timer list

RowKind rowKind(const TaskPtr& first) {
  // Tested before the stream, so a delayed infrared action is a Delay row and not an Infrared one.
  if (first && isDelayIdSeq(first->_id_seq)) return RowKind::Delay;
  return actionStream(first) == kStreamInfrared ? RowKind::Infrared : RowKind::Switch;
}

std::vector<TaskList> groupTasks(const TaskList& tasks, int64_t nowSeconds) {
  std::vector<TaskList> groups;
  // Holds positions in `groups` rather than pointers, which would dangle when the vector grows.
  // For the ids 5, 7, 5 the groups are {5, 5} and {7}.
  std::map<int32_t, size_t> indexOf;
  for (const auto& task : tasks) {
    if (!task) continue;
    const auto found = indexOf.find(task->_id_seq);
    if (found == indexOf.end()) {
      indexOf.emplace(task->_id_seq, groups.size());
      groups.push_back({task});
    } else {
      groups[found->second].push_back(task);
    }
  }
  std::vector<TaskList> done;
  std::vector<TaskList> pending;
  for (auto& group : groups) {
    bool isDone = false;
    bool isPending = false;
    for (const auto& task : group) {
      // One repeating or still future task makes the whole timer pending, whatever the others say.
      // Whether a task is enabled plays no part.
      if (task->_type != 0 || task->_at > nowSeconds) {
        isDone = false;
        isPending = true;
        break;
      }
      isDone = true;
    }
    if (isPending) {
      pending.push_back(std::move(group));
    } else if (isDone) {
      done.push_back(std::move(group));
    }
  }
  // The done groups already lie in `done`, so appending the pending ones gives the final order
  // without disturbing either part.
  for (auto& group : pending) done.push_back(std::move(group));
  return done;
}

DelayRow delayRow(const TaskPtr& first, int64_t nowSeconds) {
  DelayRow row;
  if (!first) return row;
  // A delay whose moment is exactly now counts as run; its row stays off and has no subtitle.
  if (nowSeconds >= first->_at) {
    row.state = platform::localized("已执行");
    return row;
  }
  row.on = true;
  // Bounding `at` keeps the subtraction from overflowing on an extreme stored value.
  const int64_t left = boundedAt(first->_at) - nowSeconds;
  int64_t minutes = left / 60;
  // Never shows zero minutes while the delay still waits: 59 s left gives 1. Above that minutes
  // are rounded down, so 119 s also gives 1 and 120 s gives 2.
  if (left < 60) minutes = 1;
  const std::string count = std::to_string(minutes);
  if (const auto number = actionNumber(first)) {
    // The number picks the plural form, while `count` fills the placeholder of the chosen text.
    row.state = platform::format(*number != 0 ? platform::pluralText(platform::textKey("%@分钟之后开启"), minutes)
                                              : platform::pluralText(platform::textKey("%@分钟之后关闭"), minutes),
                                 {count});
    row.subtitle = "";
  } else {
    row.state = platform::format(platform::pluralText(platform::textKey("%@分钟之后执行"), minutes), {count});
    row.subtitle = actionDescription(first);
  }
  return row;
}

SwitchRow switchRow(const TaskList& group, Date now, const std::string& zone) {
  SwitchRow row;
  if (group.empty() || !group.front()) return row;
  const TaskPtr& first = group.front();
  const int64_t nowSeconds = wholeSeconds(now);
  row.target = getTargetString(actionStream(first));
  std::optional<std::set<int32_t>> weeks;
  if (first->_type == 2) {
    weeks.emplace();
    // A set, because an opening and a closing task may fall on the same weekday, which should be
    // named once.
    for (const auto& task : group) weeks->insert(listWeekdayOfAt(task->_at, now, zone));
  }
  for (const auto& task : group) {
    const std::string text = getTimeStringWithTimeAt(task->_at, task->_type, now, zone);
    (actionInteger(task) != 0 ? row.openTime : row.closeTime) = text;
    // One enabled task that repeats or still lies ahead is enough to show the timer as on; a
    // once-only timer turns off by itself when its last enabled task is due.
    if (task->_enable != 0 && (first->_type == 1 || first->_type == 2 || nowSeconds < task->_at)) row.on = true;
  }
  row.repeat = getRepeatString(first->_type, weeks);
  return row;
}

InfraredRow infraredRow(const TaskPtr& first, Date now, const std::string& zone) {
  InfraredRow row;
  if (!first) return row;
  row.target = getTargetString(kStreamInfrared);
  row.on = first->_enable != 0 && (first->_type == 1 || wholeSeconds(now) < first->_at);
  // The text that infraredAction() stored beside the signal; empty when the value has another
  // shape.
  row.remote = actionDescription(first);
  row.time = getTimeStringWithTimeAt(first->_at, first->_type, now, zone);
  row.repeat = getRepeatString(first->_type, std::nullopt);
  return row;
}

}  // namespace SocketTaskTime
