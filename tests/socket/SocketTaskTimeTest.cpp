// SPDX-License-Identifier: GPL-3.0-or-later
// The time arithmetic of a socket's timers over fixed time zones: the task
// builders, what a stored `at` reads back as, the list's grouping and the
// texts of its rows.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/SocketTaskTime.h"

namespace socket_task_time_test {

using namespace SocketTaskTime;

// The zones are fixed offsets without daylight saving, so the expected numbers hold on any date.
// At the fixture's moment, 10:00 UTC, it is 18:00 in the eastern zone and 05:00 in the western
// one, which puts chosen local times on either side of a UTC day boundary.
constexpr const char* kUtc = "UTC";
constexpr const char* kEast8 = "GMT+08:00";
constexpr const char* kWest5 = "GMT-05:00";

// Wednesday 2021-06-16 10:00:00 UTC.
constexpr int64_t kWednesday = 1623837600;
// Sunday 2021-06-20 12:00:00 UTC (the week starts on the Monday after).
constexpr int64_t kSunday = 1624190400;

// Builds a task directly, without the reader that checks incoming replies, so any `at` is
// possible, even one a reply could not deliver. A nullptr value becomes a JSON null, which is not
// the same as an unset _value.
TaskPtr task(int32_t idSeq, int32_t type, int64_t at, int32_t stream, Json value, int32_t enable = 1) {
  auto t = std::make_shared<Task>();
  t->_id_seq = idSeq;
  t->_type = type;
  t->_at = at;
  t->_enable = enable;
  t->_action = std::make_shared<MVWiFiSocketOutletStream>();
  t->_action->_id = stream;
  t->_action->_value = std::move(value);
  return t;
}

// The shape an infrared action's value has: a list whose first entry carries the description. The
// rows take their text from the description, so a null wave is enough here.
Json infraredValue(const std::string& description) {
  return Json::array({Json{{"wave", nullptr}, {"description", description}}});
}

// Stops the clock at kWednesday for each test. now() reads that clock, so a test that needs
// another moment calls setNow before it builds any date. TearDown removes the clock because it is
// process-wide.
class SocketTaskTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { setNow(kWednesday); }
  void TearDown() override { platform::setCurrentClock(nullptr); }

  void setNow(int64_t seconds) { platform::setCurrentClock(std::make_shared<platform::SettableClock>(at(seconds))); }
  static Date at(int64_t seconds) { return dateOfSeconds(seconds); }
};

// A daily `at` is the number of seconds after midnight UTC, wrapped to one day. 07:30 at GMT+08:00
// is 23:30 UTC the day before, hence 84600; 20:00 at GMT-05:00 is 01:00 UTC the day after, hence
// 3600.
TEST_F(SocketTaskTimeTest, DailyTasksKeepTheUtcTimeOfDayOfTheChosenLocalTime) {
  struct Case {
    const char* zone;
    int hour, minute;
    int64_t at;
  };
  for (const Case& c : std::vector<Case>{{kEast8, 7, 30, 84600}, {kUtc, 7, 30, 27000}, {kWest5, 7, 30, 45000},
                                         {kWest5, 20, 0, 3600}}) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.hour));
    Date time = dateAtLocalTime(now(), c.hour, c.minute, c.zone);
    const auto t = onceOrDailyTask(kWednesday, 1, switchAction(kStreamPower, 1), time, 0);
    EXPECT_EQ(t->_at, c.at);
    EXPECT_EQ(t->_type, 1);
    EXPECT_EQ(t->_enable, 1);
    EXPECT_EQ(t->_id_seq, kWednesday);
    // Shown again as the local time chosen.
    EXPECT_EQ(getTimeStringWithTimeAt(t->_at, 1, now(), c.zone), hourMinuteText(time, c.zone));
  }
}

// Zero is a real daily time and not a sign for "unset". Midnight UTC is 19:00 of the evening
// before at GMT-05:00, so the conversion has to wrap backwards as well.
TEST_F(SocketTaskTimeTest, ADailyZeroShowsMidnightUtcInLocalTime) {
  EXPECT_EQ(getTimeStringWithTimeAt(0, 1, now(), kEast8), "08 : 00");
  EXPECT_EQ(getTimeStringWithTimeAt(0, 1, now(), kUtc), "00 : 00");
  EXPECT_EQ(getTimeStringWithTimeAt(0, 2, now(), kWest5), "19 : 00");
  // Seconds of a "turn off" one second later do not show.
  EXPECT_EQ(getTimeStringWithTimeAt(79201, 1, now(), kUtc), "22 : 00");
  // Once-only tasks are moments.
  EXPECT_EQ(getTimeStringWithTimeAt(kWednesday, 0, now(), kEast8), "18 : 00");
}

// With the clock at 10:00:30 UTC, 17:00 at GMT+08:00 is 09:00 UTC and has passed, so a day is
// added: kWednesday - 3600 + 86400. 05:10 at GMT-05:00 is 10:10 UTC, still ahead, and stays on the
// same day.
TEST_F(SocketTaskTimeTest, OnceOnlyTimesEarlierThanNowMoveToTomorrowCutToTheMinute) {
  setNow(kWednesday + 30);
  struct Case {
    const char* zone;
    int hour, minute;
    int64_t at;
  };
  const std::vector<Case> cases = {
      {kUtc, 9, 15, kWednesday - 45 * 60 + 86400},   // passed today
      {kUtc, 11, 0, kWednesday + 3600},              // still ahead
      {kEast8, 17, 0, kWednesday - 3600 + 86400},    // 18:00:30 local now
      {kWest5, 5, 10, kWednesday + 10 * 60},         // 05:00:30 local now
      {kWest5, 4, 59, kWednesday - 60 + 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    // A chosen time that still has seconds loses them.
    Date time = dateAtLocalTime(now(), c.hour, c.minute, c.zone) + std::chrono::seconds(42);
    const auto t = onceOrDailyTask(kWednesday + 30, 0, switchAction(kStreamUsb, 0), time, 0);
    EXPECT_EQ(t->_at, c.at);
    EXPECT_EQ(t->_type, 0);
  }
}

// A weekly `at` counts seconds from Monday 00:00 UTC, so the local weekday can differ from the UTC
// one. Monday 07:30 at GMT+08:00 is Sunday 23:30 UTC: 6 * 86400 + 84600 = 603000. Friday 20:00 at
// GMT-05:00 is Saturday 01:00 UTC: 5 * 86400 + 3600 = 435600.
TEST_F(SocketTaskTimeTest, WeeklyTasksFallOnTheChosenLocalWeekday) {
  struct Case {
    const char* zone;
    int64_t now;
    int weekday;  // 0 Monday ... 6 Sunday
    int hour, minute;
    int64_t at;
    const char* repeat;
    const char* time;
  };
  const std::vector<Case> cases = {
      {kEast8, kWednesday, 0, 7, 30, 603000, "周一", "07 : 30"},
      {kWest5, kWednesday, 4, 20, 0, 435600, "周五", "20 : 00"},
      {kUtc, kWednesday, 0, 7, 30, 27000, "周一", "07 : 30"},
      {kUtc, kWednesday, 6, 23, 59, 6 * 86400 + 86340, "周日", "23 : 59"},
      // On a UTC Sunday the week counts from the Monday after.
      {kUtc, kSunday, 0, 7, 30, 27000, "周一", "07 : 30"},
      {kEast8, kSunday, 0, 7, 30, 603000, "周一", "07 : 30"},
      {kWest5, kSunday, 4, 20, 0, 435600, "周五", "20 : 00"},
      {kEast8, kSunday, 6, 9, 0, 6 * 86400 + 3600, "周日", "09 : 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " now " + std::to_string(c.now) + " day " + std::to_string(c.weekday));
    // The clock is moved before the date is built, since dateAtLocalTime starts from now(). The
    // result must not depend on the present weekday: the Wednesday and Sunday rows expect the same
    // `at` for the same choice.
    setNow(c.now);
    const Date time = dateAtLocalTime(now(), c.hour, c.minute, c.zone);
    const auto tasks = weeklyTasks(c.now, {c.weekday}, switchAction(kStreamPower, 1), time, 0, c.zone);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->_at, c.at);
    EXPECT_EQ(tasks[0]->_type, 2);
    const auto row = switchRow(tasks, now(), c.zone);
    EXPECT_EQ(row.repeat, c.repeat);
    EXPECT_EQ(row.openTime, c.time);
    // The way back for the editor: it must give the weekday index that went into weeklyTasks, not
    // the UTC weekday of the stored time.
    EXPECT_EQ(editorWeekdayOfAt(tasks[0]->_at, now(), c.zone), c.weekday);
  }
}

// Four tasks make up one timer, tied together by the shared id_seq. Monday 08:00 is 28800 and
// Friday adds 4 * 86400, giving 374400. The off tasks pass 1 as extra seconds, so 22:00 becomes
// 79201 on Monday and 424801 on Friday.
TEST_F(SocketTaskTimeTest, AWeeklyTimerWithBothActionsTurnsOffOneSecondLater) {
  const std::vector<int32_t> days = {0, 4};
  const Date on = dateAtLocalTime(now(), 8, 0, kUtc);
  const Date off = dateAtLocalTime(now(), 22, 0, kUtc);
  TaskList tasks = weeklyTasks(kWednesday, days, switchAction(kStreamPower, 1), on, 0, kUtc);
  const TaskList offs = weeklyTasks(kWednesday, days, switchAction(kStreamPower, 0), off, 1, kUtc);
  tasks.insert(tasks.end(), offs.begin(), offs.end());
  ASSERT_EQ(tasks.size(), 4u);
  const std::vector<int64_t> ats = {28800, 374400, 79201, 424801};
  for (size_t i = 0; i < tasks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tasks[i]->_at, ats[i]);
    EXPECT_EQ(tasks[i]->_id_seq, kWednesday);
  }
  // The row folds the four tasks into one line: the action's value decides which time is the
  // opening and which the closing one, the extra second is not shown, and each weekday is named
  // once although it has two tasks.
  const auto row = switchRow(tasks, now(), kUtc);
  EXPECT_EQ(row.openTime, "08 : 00");
  EXPECT_EQ(row.closeTime, "22 : 00");
  EXPECT_EQ(row.repeat, "周一周五");
  EXPECT_TRUE(row.on);
  EXPECT_EQ(row.target, "插座");
}

// The threshold is 57600, 16:00 UTC, which is midnight at GMT+08:00. One second later the date
// moves back a day, so that the clock time stays the same and only the day changes.
TEST_F(SocketTaskTimeTest, GetDateWithAtMovesOnlyPastTheSixteenHourThreshold) {
  const int64_t base = kWednesday - 36000;  // 00:00 UTC of the present day
  const int64_t day = 86400;
  struct Case {
    int32_t type;
    int64_t at;
    int64_t expected;
  };
  // The types treat whole days differently. A weekly 100000 is past one day, but its time of day
  // is only 13600, so it is added in full. For 576001 the time of day is 57601, past the
  // threshold, so the days are dropped and the date moves back one. A once-only time is always cut
  // to its time of day: day + 100 gives base + 100.
  const std::vector<Case> cases = {
      {1, 57600, base + 57600},         {1, 57601, base - day + 57601},
      {2, 57600, base + 57600},         {2, 57601, base - day + 57601},
      {2, 100000, base + 100000},       {2, 576000, base + 576000},
      {2, 576001, base - day + 576001 % day},
      {0, 57600, base + 57600},         {0, 57601, base - day + 57601},
      {0, day + 100, base + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.at));
    EXPECT_EQ(wholeSeconds(getDateWithAt(c.at, c.type, now())), c.expected);
    // The time of day shown never changes.
    EXPECT_EQ(hourMinuteText(getDateWithAt(c.at, c.type, now()), kEast8),
              getTimeStringWithTimeAt(c.at % day, 1, now(), kEast8));
  }
}

// These weekday numbers run from 1 for Sunday to 7 for Saturday, unlike the editor's 0 for Monday.
// The set is sorted, so {4, 2, 1} reads Sunday, Monday, Wednesday. A number out of range, such as
// 9, falls to Sunday, and the weekdays count only for type 2.
TEST_F(SocketTaskTimeTest, RepeatAndTargetTexts) {
  struct Case {
    int32_t type;
    std::optional<std::set<int32_t>> weeks;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt, "重复一次"},
      {1, std::nullopt, "每天"},
      {2, std::set<int32_t>{4, 2, 1}, "周日周一周三"},
      {2, std::set<int32_t>{7, 6, 5, 3}, "周二周四周五周六"},
      {2, std::set<int32_t>{9}, "周日"},
      {2, std::set<int32_t>{}, ""},
      {2, std::nullopt, ""},
      {5, std::set<int32_t>{1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(getRepeatString(c.type, c.weeks), c.text);
  }
  EXPECT_EQ(getTargetString(1202), "定时遥控");
  EXPECT_EQ(getTargetString(1301), "USB");
  EXPECT_EQ(getTargetString(1302), "插座");
  EXPECT_EQ(getTargetString(1304), "WiFi");
  // A stream id without a text gives an empty string.
  EXPECT_EQ(getTargetString(1303), "");
}

// 06:00 at GMT+08:00 is 22:00 UTC on the day before, so each stored time lies on an earlier UTC
// weekday than the one chosen. The row has to convert back to name Monday, Wednesday and Sunday,
// and it puts Sunday first whatever order the days were chosen in.
TEST_F(SocketTaskTimeTest, AWeeklyRowNamesItsDeviceWeekdaysSundayFirst) {
  const Date time = dateAtLocalTime(now(), 6, 0, kEast8);
  const auto tasks = weeklyTasks(kWednesday, {0, 2, 6}, switchAction(kStreamUsb, 1), time, 0, kEast8);
  const auto row = switchRow(tasks, now(), kEast8);
  EXPECT_EQ(row.repeat, "周日周一周三");
  EXPECT_EQ(row.target, "USB");
}

// The minutes are whole ones, rounded down but never shown below 1: 59 s gives 1 and 150 s gives
// 2. At zero seconds left the task counts as run and the row is off. Infrared tasks get the
// neutral "执行" wording, and a value that is not a list with a description just leaves the subtitle
// empty.
TEST_F(SocketTaskTimeTest, DelayRowsCountTheMinutesLeft) {
  struct Case {
    const char* name;
    TaskPtr first;
    bool on;
    const char* state;
    const char* subtitle;
  };
  const std::vector<Case> cases = {
      {"59 s, on", task(2049720000, 0, kWednesday + 59, 1302, 1), true, "1分钟之后开启", ""},
      {"150 s, off", task(2049720000, 0, kWednesday + 150, 1301, 0), true, "2分钟之后关闭", ""},
      {"run", task(2049720000, 0, kWednesday, 1302, 1), false, "已执行", ""},
      {"infrared", task(2049720000, 0, kWednesday + 600, 1202, infraredValue("电视 电源")), true,
       "10分钟之后执行", "电视 电源"},
      {"no value", task(2049720000, 0, kWednesday + 600, 1202, nullptr), true, "10分钟之后执行", ""},
      {"text value", task(2049720000, 0, kWednesday + 600, 1202, "wave"), true, "10分钟之后执行", ""},
      {"list without description", task(2049720000, 0, kWednesday + 600, 1202, Json::array({1, 2})), true,
       "10分钟之后执行", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = delayRow(c.first, kWednesday);
    EXPECT_EQ(row.on, c.on);
    EXPECT_EQ(row.state, c.state);
    EXPECT_EQ(row.subtitle, c.subtitle);
  }
  auto missing = task(2049720000, 0, kWednesday + 600, 1302, 0);
  // An unset value, unlike the JSON null in the table. Even a switch task then gets the neutral
  // wording, because there is no 0 or 1 to choose between on and off.
  missing->_action->_value.reset();
  EXPECT_EQ(delayRow(missing, kWednesday).state, "10分钟之后执行");
}

// A delay timer is marked by an id whose decimal digits start with 20. delayIdSeq replaces the
// first two digits, so 1623837600 becomes 2023837600, which still fits in an int32_t. An id too
// short for that, such as 7, is left alone. The test looks only at the digits, so 20 by itself
// counts as a marker and 2 does not.
TEST_F(SocketTaskTimeTest, DelayMarkersAndTimes) {
  EXPECT_EQ(delayIdSeq(1449720000), 2049720000);
  EXPECT_EQ(delayIdSeq(1623837600), 2023837600);
  EXPECT_EQ(delayIdSeq(7), 7);
  EXPECT_TRUE(isDelayIdSeq(2049720000));
  EXPECT_FALSE(isDelayIdSeq(1623837600));
  EXPECT_FALSE(isDelayIdSeq(2));
  EXPECT_TRUE(isDelayIdSeq(20));
  // The delay is added first and the sum cut to the minute: 10:00:17 plus ten minutes is 10:10:17,
  // stored as 10:10:00.
  EXPECT_EQ(delayAt(kWednesday + 17, 10), kWednesday + 600);
  const auto d = delayTask(kWednesday + 17, 10, switchAction(kStreamPower, 0));
  EXPECT_EQ(d->_type, 0);
  EXPECT_EQ(d->_enable, 1);
  EXPECT_EQ(d->_at, kWednesday + 600);
  // The marker in the id decides before the stream does: this task switches the power, yet its row
  // is a delay row. Without the marker, stream 1202 makes an infrared row.
  EXPECT_EQ(rowKind(d), RowKind::Delay);
  EXPECT_EQ(rowKind(task(1, 1, 0, 1202, infraredValue("x"))), RowKind::Infrared);
  EXPECT_EQ(rowKind(task(1, 1, 0, 1302, 1)), RowKind::Switch);
}

// A group is done only when all its tasks are once-only and none lies ahead; a time equal to now
// counts as run, as the second task of 400 shows. Done groups come first, and within both halves
// the order is that of first appearance: 200 and 400, then 900, 100 and 50.
TEST_F(SocketTaskTimeTest, GroupsKeepFirstAppearanceWithDoneTimersFirst) {
  const int64_t past = kWednesday - 100;
  const int64_t ahead = kWednesday + 100;
  const TaskList tasks = {
      task(900, 1, 3600, 1302, 1),      // daily: pending
      task(200, 0, past, 1302, 1),      // once, run: done
      task(100, 0, past, 1301, 1),      // once, first run, second ahead: pending
      task(400, 0, past, 1302, 1),      // done
      task(900, 1, 7200, 1302, 0),
      task(100, 0, ahead, 1301, 0),
      task(50, 7, 0, 1302, 1),          // unknown type: pending
      task(400, 0, kWednesday, 1302, 0),
  };
  const auto groups = groupTasks(tasks, kWednesday);
  std::vector<int32_t> order;
  std::vector<size_t> sizes;
  for (const auto& g : groups) {
    order.push_back(g.front()->_id_seq);
    sizes.push_back(g.size());
  }
  EXPECT_EQ(order, (std::vector<int32_t>{200, 400, 900, 100, 50}));
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 2, 2, 1}));
  // Groups share the tasks with the list instead of copying them, so a change made through a row
  // reaches the same object.
  EXPECT_EQ(groups[3][1], tasks[5]);  // the very task objects, in list order
  // An unknown type is drawn without a repeat text.
  EXPECT_EQ(switchRow(groups[4], now(), kUtc).repeat, "");
  // A timer whose once-only tasks all ran is off.
  EXPECT_FALSE(switchRow(groups[1], now(), kUtc).on);
  EXPECT_TRUE(groupTasks({}, kWednesday).empty());
}

// Renewing takes the local time of day from the old moment, the date from today and the seconds
// from now, then adds a day if the result has passed. At 10:00:30, an old 07:00 UTC becomes
// 07:00:30 tomorrow. A newly built once-only task differs here, as it is cut to the minute.
TEST_F(SocketTaskTimeTest, SwitchingAOnceOnlyTaskOnRenewsItKeepingThePresentSecond) {
  setNow(kWednesday + 30);
  struct Case {
    const char* zone;
    int hour, minute;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {kUtc, 7, 0, kWednesday - 3 * 3600 + 30 + 86400},
      {kUtc, 12, 15, kWednesday + 2 * 3600 + 15 * 60 + 30},
      {kEast8, 7, 0, kWednesday - 11 * 3600 + 30 + 86400},  // 18:00:30 local now
      {kEast8, 20, 15, kWednesday + 2 * 3600 + 15 * 60 + 30},
      {kWest5, 4, 0, kWednesday - 3600 + 30 + 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.hour));
    // An old moment, days ago, at that local time of day.
    const int64_t old = wholeSeconds(dateAtLocalTime(now(), c.hour, c.minute, c.zone)) - 5 * 86400;
    EXPECT_EQ(renewedOnceAt(old, now(), c.zone), c.expected);
  }
}

// A daily task follows its enable flag, and its `at` of 0 does not make it look past. A once-only
// task must also lie ahead: at exactly now it is off although enable is 1.
TEST_F(SocketTaskTimeTest, InfraredRowsAreOnWhileTheirTimeIsAhead) {
  struct Case {
    const char* name;
    TaskPtr first;
    bool on;
    const char* repeat;
  };
  const std::vector<Case> cases = {
      {"daily", task(1, 1, 0, 1202, infraredValue("空调 电源开")), true, "每天"},
      {"daily off", task(1, 1, 0, 1202, infraredValue("空调 电源开"), 0), false, "每天"},
      {"once ahead", task(1, 0, kWednesday + 60, 1202, infraredValue("空调 电源开")), true, "重复一次"},
      {"once run", task(1, 0, kWednesday, 1202, infraredValue("空调 电源开")), false, "重复一次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = infraredRow(c.first, now(), kEast8);
    EXPECT_EQ(row.on, c.on);
    EXPECT_EQ(row.repeat, c.repeat);
    EXPECT_EQ(row.remote, "空调 电源开");
    EXPECT_EQ(row.target, "定时遥控");
  }
}

// Whatever `at` the socket's reply brings, the reader keeps only the tasks
// whose time a date can hold (1970 to the end of 2100) and loses nothing
// else of the reply; and every step the timer screens take on a task stays
// defined even for one that was never usable (the sanitizer build runs this).
TEST_F(SocketTaskTimeTest, TimesADateCannotHoldLeaveTheirTaskOut) {
  struct Case {
    const char* name;
    int64_t at;
    bool kept;
  };
  // The bounds are inclusive: 0 and kLatestAt are kept, while one second more or -1 is dropped.
  const std::vector<Case> cases = {
      {"0", 0, true},
      {"now", kWednesday, true},
      {"the last second of 2100", MVWiFiSocketOutletTimerTask::kLatestAt, true},
      {"2101", MVWiFiSocketOutletTimerTask::kLatestAt + 1, false},
      {"10^10", 10'000'000'000, false},
      {"-1", -1, false},
      {"INT64_MAX", INT64_MAX, false},
      {"INT64_MIN", INT64_MIN, false},
  };
  // This local date hides the now() function for the rest of the test, so the calls below all get
  // the same fixed moment.
  const Date now = at(kWednesday);
  for (const auto& c : cases) {
    // Each type takes a different path through the time arithmetic, so each extreme value is tried
    // with all three.
    for (int32_t type : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type));
      const Json odd = {{"type", type}, {"enable", 1}, {"id_seq", 7}, {"at", c.at}, {"action", {{"id", 1302}, {"value", 1}}}};
      const Json neighbour = {{"type", 1}, {"enable", 1}, {"id_seq", 8}, {"at", 3600}, {"action", {{"id", 1301}, {"value", 0}}}};
      // The task list is nested: stream 210 of the reply holds a value that has its own streams
      // list with the tasks in it.
      const Json reply = {{"streams", Json::array({{{"id", 210}, {"value", {{"streams", Json::array({odd, neighbour})}}}}})}};
      // The expectations sit inside the callback and would pass unnoticed if it were not called.
      // An ASSERT in there also leaves only the lambda, so the count is checked outside.
      int calls = 0;
      MVWiFiSocketOutletResponseUtil::onGetTimerTask(
          MVWiFiSocketOutletResponseUtil::readStreams(reply.dump()), [&](int32_t code, const std::optional<TaskList>& list) {
            ++calls;
            EXPECT_EQ(code, 0);
            ASSERT_TRUE(list);
            ASSERT_EQ(list->size(), c.kept ? 2u : 1u);
            // The neighbour is listed second, so it must be the last entry whether or not the odd
            // task was kept.
            EXPECT_EQ(list->back()->_id_seq, 8);
            if (c.kept) {
              EXPECT_EQ(list->front()->_at, c.at);
            }
          });
      EXPECT_EQ(calls, 1);

      // The steps of the timer list, its rows and the editor, on the task as read.
      const TaskPtr t = task(7, type, c.at, kStreamPower, Json(1));
      const TaskPtr ir = task(9, type, c.at, kStreamInfrared, infraredValue("TV"));
      const TaskPtr delay = task(delayIdSeq(kWednesday), 0, c.at, kStreamPower, Json(0));
      const auto groups = groupTasks({t, ir, delay}, kWednesday);
      // The ids 7, 9 and the delay marker 2023837600 all differ, so each task forms its own group,
      // whatever its time.
      EXPECT_EQ(groups.size(), 3u);
      // No result is compared here, because a time out of range has no meaningful text. What
      // counts is that each call returns without overflow or undefined conversions, also for
      // INT64_MIN and INT64_MAX.
      for (const char* zone : {kUtc, kEast8}) {
        switchRow({t}, now, zone);
        infraredRow(ir, now, zone);
        getTimeStringWithTimeAt(c.at, type, now, zone);
        editorWeekdayOfAt(c.at, now, zone);
        hourMinuteText(getDateWithAt(c.at, type, now), zone);
        renewedOnceAt(c.at, now, zone);
      }
      delayRow(delay, kWednesday);
      // The conversion to a date and back has to cope with the extremes by itself, since the other
      // steps are built on it.
      wholeSeconds(dateOfSeconds(c.at));
    }
  }
}

}  // namespace socket_task_time_test
