// SPDX-License-Identifier: GPL-3.0-or-later
// The times of timed infrared tasks, in a pinned phone time zone.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "hub/TimerTaskTime.h"

namespace timer_task_time_test {

using namespace timer_task_time;

// The phone in UTC+8 for the test's life.
class TimerTaskTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX writes the offset with its sign reversed, so CST-8 is eight hours ahead of UTC. The C
    // library takes up the new value at tzset().
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  void TearDown() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // 2016-03-10 at that local time (UTC+8).
  static Date local(int hour, int minute, int second = 0, int day = 10) {
    const int64_t utcMidnight = 1457568000;  // 2016-03-10 00:00:00 UTC
    // Taking off eight hours turns the local time into UTC: local(8, 15) is 00:15 UTC on the 10th,
    // and an hour below 8 falls on the UTC day before.
    return dateOf(utcMidnight + (day - 10) * 86400 + hour * 3600 + minute * 60 + second - 8 * 3600);
  }
};

TEST_F(TimerTaskTime, OnceTasksAreCutToTheMinuteAndMovedPastNow) {
  struct Row {
    const char* name;
    Date chosen;
    Date now;
    Date expected;
  };
  // The 42 seconds are dropped in both rows. At 09:00 the chosen 07:30 is past and moves to the
  // 11th; at 06:00 it is still to come and stays on the 10th.
  const std::vector<Row> rows = {
      {"07:30 saved at 09:00", local(7, 30, 42), local(9, 0), local(7, 30, 0, 11)},
      {"07:30 saved at 06:00", local(7, 30, 42), local(6, 0), local(7, 30)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(onceAt(row.chosen, row.now), static_cast<uint64_t>(seconds(row.expected)));
    EXPECT_EQ(atFor(0, row.chosen, row.now), static_cast<uint64_t>(seconds(row.expected)));
  }
}

TEST_F(TimerTaskTime, DailyTasksKeepTheUtcTimeOfDayAndShowTheLocalOne) {
  EXPECT_EQ(dayAt(local(8, 15, 30)), 900u) << "00:15 UTC";
  MVManagerTimerRemote daily;
  daily._timerTaskType = 1;
  daily._at = 900;
  daily._enable = true;
  EXPECT_EQ(shownTime(daily, local(20, 0)), "08 : 15");
  EXPECT_EQ(shownTime(chosenTimeOf(daily, local(20, 0))), "08 : 15");
  // The stored time survives the way to a date and back: 900 becomes 08:15 local, which is 00:15
  // UTC, 900 again.
  EXPECT_EQ(dayAt(chosenTimeOf(daily, local(20, 0))), 900u);
  // 23:00 is well past 08:15, yet a daily task stays on, because it comes round again.
  EXPECT_TRUE(switchedOn(daily, local(23, 0)));
  daily._enable = false;
  EXPECT_FALSE(switchedOn(daily, local(23, 0)));
  EXPECT_EQ(repeatText(1), "每天");
  EXPECT_EQ(repeatText(2), "");
}

TEST_F(TimerTaskTime, APastOnceTaskSwitchedOnIsTimedAgain) {
  MVManagerTimerRemote once;
  once._timerTaskType = 0;
  once._enable = true;
  once._at = static_cast<uint64_t>(seconds(local(7, 30, 0, 3)));
  EXPECT_FALSE(switchedOn(once, local(9, 0))) << "its moment is past";
  EXPECT_EQ(shownTime(once, local(9, 0)), "07 : 30");
  EXPECT_EQ(repeatText(0), "重复一次");
  // Retiming keeps 07:30 from the old moment and takes the day from now: the 10th at 06:00, the
  // 11th at 09:00.
  EXPECT_EQ(retimedOnce(once._at, local(6, 0)), static_cast<uint64_t>(seconds(local(7, 30))));
  EXPECT_EQ(retimedOnce(once._at, local(9, 0)), static_cast<uint64_t>(seconds(local(7, 30, 0, 11))));
}

}  // namespace timer_task_time_test
