// SPDX-License-Identifier: GPL-3.0-or-later
// How a blood-pressure reading is worded on the member's list and the chart.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "hub/HealthClassification.h"
#include "hub/MVManometerUser.h"
#include "net/MVNetUtil.h"
#include "support/TempDir.h"

namespace {

// Checks the words and the times shown for blood-pressure readings. Readings built by readingOf go
// through classify, once with the normal wording of the list and once with that of the chart, and
// through popTipText, which puts the chart wording behind the numbers. The last test formats one
// parsed date for a row and for an axis under a fixed time zone.
MVManometerUserMeasureData readingOf(int heartBeat, int high, int low) {
  MVManometerUserMeasureData r;
  r._heart_beat = heartBeat;
  r._high = high;
  r._low = low;
  return r;
}

TEST(HealthClassification, LaterFindingsReplaceEarlierOnes) {
  struct Case {
    int heartBeat, high, low;
    const char* list;
    const char* chart;
  };
  // The last row breaks all three limits: pulse 120 and systolic 150 are high, diastolic 50 is
  // low. Just the diastolic finding is worded.
  const std::vector<Case> cases = {
      {100, 140, 90, "正常血压", "正常"},  // upper bounds are normal
      {60, 90, 60, "正常血压", "正常"},    // lower bounds too
      {101, 120, 80, "心率偏高", "心率偏高"},
      {59, 120, 80, "心率偏低", "心率偏低"},
      {59, 141, 80, "高压偏高", "高压偏高"},  // systolic wins over pulse
      {80, 89, 70, "高压偏低", "高压偏低"},
      {80, 89, 91, "低压偏高", "低压偏高"},  // diastolic wins over systolic
      {80, 120, 59, "低压偏低", "低压偏低"},
      {120, 150, 50, "低压偏低", "低压偏低"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.heartBeat) + "/" + std::to_string(c.high) + "/" + std::to_string(c.low));
    const auto r = readingOf(c.heartBeat, c.high, c.low);
    EXPECT_EQ(health::classify(r, health::kNormalOnList), c.list);
    EXPECT_EQ(health::classify(r, health::kNormalOnChart), c.chart);
  }
}

TEST(HealthClassification, PopTipTextUsesTheChartWording) {
  EXPECT_EQ(health::popTipText(readingOf(72, 120, 80)), "高压120 低压80\n心率72 正常");
  EXPECT_EQ(health::popTipText(readingOf(72, 150, 80)), "高压150 低压80\n心率72 高压偏高");
}

TEST(HealthClassification, TimeTextsInTheDeviceZone) {
  {
    // POSIX zone texts count westwards, so "CST-8" lies eight hours ahead of UTC.
    testing_support::ScopedEnv zone("TZ", "CST-8");
    tzset();
    const auto date = MVNetUtil::parseDateString("2016-03-01 08:30:00");
    ASSERT_TRUE(date);
    EXPECT_EQ(health::rowTimeText(date), "2016 03/01 08:30");
    EXPECT_EQ(health::axisTimeText(date), "03/01\n08:30");
    EXPECT_EQ(health::rowTimeText(std::nullopt), "");
    EXPECT_EQ(health::axisTimeText(std::nullopt), "");
  }
  // The scoped TZ has ended here; without another tzset the C library could keep its zone for
  // later tests.
  tzset();
}

}  // namespace
