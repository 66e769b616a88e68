// SPDX-License-Identifier: GPL-3.0-or-later
// The "yyyy-MM-dd HH:mm:ss" date text of MVNetUtil in the local time zone.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "support/TempDir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Gives table rows an exact instant that duration arithmetic can shift, so at(0) - milliseconds(1)
// is the last millisecond of 1969.
Date at(int64_t unixSeconds) { return Date(seconds(unixSeconds)); }

// Pins the process's time zone to a POSIX TZ text for one test.
class NetUtilDate : public ::testing::Test {
 protected:
  // tzset() must come after the guard is gone: the C library keeps the zone it last read, so
  // without a fresh read the next test would still run in this one's zone.
  void TearDown() override {
    zone_.reset();
    tzset();
  }

  // The old guard is dropped before the new one is built. A plain assignment would build the new
  // guard first and destroy the old one afterwards, letting the old destructor act on TZ after the
  // new value is set. The closing tzset() makes the C library read that value.
  void useZone(const char* tz) {
    zone_.reset();
    zone_ = std::make_unique<testing_support::ScopedEnv>("TZ", tz);
    tzset();
  }

 private:
  std::unique_ptr<testing_support::ScopedEnv> zone_;
};

TEST_F(NetUtilDate, FormatsInTheCurrentZone) {
  struct Case {
    const char* zone;
    Date date;
    const char* text;
  };
  // POSIX zone texts count hours west of UTC, so CST-8 is eight hours ahead and EST5 five behind.
  // 1451703845 is 03:04:05 UTC, which gives 11:04:05 in the first zone and 22:04:05 of the
  // previous day in the second. The last row needs rounding down: cutting -1 ms towards zero would
  // print 1970-01-01 00:00:00.
  const std::vector<Case> cases = {
      {"CST-8", at(1451703845), "2016-01-02 11:04:05"},
      {"UTC0", at(1451703845), "2016-01-02 03:04:05"},
      {"EST5", at(1451703845), "2016-01-01 22:04:05"},
      {"UTC0", at(0), "1970-01-01 00:00:00"},
      {"CST-8", at(1456718400), "2016-02-29 12:00:00"},
      // Fractions of a second are dropped, also before 1970.
      {"CST-8", at(1451703845) + milliseconds(999), "2016-01-02 11:04:05"},
      {"UTC0", at(0) - milliseconds(1), "1969-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    useZone(c.zone);
    EXPECT_EQ(MVNetUtil::formatDateTime(c.date), c.text) << c.zone << " " << c.text;
  }
}

TEST_F(NetUtilDate, ParsesTheWholeTextInTheCurrentZone) {
  struct Case {
    const char* zone;
    std::string text;
    int64_t unixSeconds;
  };
  // The first three rows tie the text to the zone: 03:04:05 in CST-8 is 28800 seconds earlier than
  // in UTC0. The -1 row is a valid date, so -1 can't double as a failure mark. The last text is
  // built with its length, 19 + 1 + 4 = 24, because the literal alone would end at the NUL.
  const std::vector<Case> cases = {
      {"CST-8", "2016-01-02 11:04:05", 1451703845},
      {"CST-8", "2016-01-02 03:04:05", 1451675045},
      {"UTC0", "2016-01-02 03:04:05", 1451703845},
      {"CST-8", "2016-02-29 12:00:00", 1456718400},
      {"CST-8", "1970-01-01 08:00:00", 0},
      {"UTC0", "1969-12-31 23:59:59", -1},
      {"UTC0", "2000-12-31 23:59:59", 978307199},
      {"CST-8", std::string("2016-01-02 11:04:05\0junk", 24), 1451703845},  // text ends at NUL
  };
  for (const auto& c : cases) {
    useZone(c.zone);
    EXPECT_EQ(MVNetUtil::parseDateString(c.text), at(c.unixSeconds)) << c.zone << " " << c.text;
  }
}

TEST_F(NetUtilDate, RefusesAnyOtherText) {
  useZone("CST-8");
  // Rows cover wrong shape, fields out of range and days the calendar lacks. Lenient readers would
  // take some of them: a number parser accepts the sign in "+016", and mktime() turns April 31
  // into May 1. The last text starts with NUL, so nothing is left before it to parse.
  const std::vector<std::string> texts = {
      "2016-01-02",
      "2016-01-02 03:04",
      "2016-01-02 03:04:05 ",
      " 2016-01-02 03:04:05",
      "2016-01-02T03:04:05",
      "2016/01/02 03:04:05",
      "2016-1-02 03:04:05",
      "16-01-02 03:04:05",
      "+016-01-02 03:04:05",
      "2016-01-02 03:04:0x",
      "２０１６-01-02 03:04:05",
      "2016-00-10 00:00:00",
      "2016-13-01 00:00:00",
      "2016-01-00 00:00:00",
      "2016-01-32 00:00:00",
      "2016-04-31 00:00:00",
      "2015-02-29 00:00:00",
      "1900-02-29 00:00:00",
      "2016-01-02 24:00:00",
      "2016-01-02 23:60:00",
      "2016-01-02 23:59:60",
      "1600-01-01 00:00:00",  // before the first date a Date can hold
      "9999-12-31 23:59:59",  // after the last one
      "",
      std::string("\0" "2016-01-02 03:04:05", 20),
  };
  for (const auto& text : texts) EXPECT_EQ(MVNetUtil::parseDateString(text), std::nullopt) << text;
  // The counterpart to the 1900 row: a century year is a leap year when 400 divides it, so 2000
  // has a February 29 and 1900 has none.
  EXPECT_TRUE(MVNetUtil::parseDateString("2000-02-29 00:00:00").has_value());
}

TEST_F(NetUtilDate, TextAndDateRoundTrip) {
  useZone("CST-8");
  // Covers an instant before 1970 and one past the 32-bit range: 4102444799 is the last second of
  // 2099 in UTC, already 2100 in this zone.
  for (const int64_t s : {int64_t{1451703845}, int64_t{0}, int64_t{-86400 * 365}, int64_t{4102444799}}) {
    const std::string text = MVNetUtil::formatDateTime(at(s));
    EXPECT_EQ(MVNetUtil::parseDateString(text), at(s)) << text;
  }
  EXPECT_EQ(MVNetUtil::parseDateString(MVNetUtil::formatDateTime(MVNetUtil::dateFromUnixTimestamp(1451703845))),
            MVNetUtil::dateFromUnixTimestamp(1451703845));
}

TEST_F(NetUtilDate, UnixTimestampsBeyondTheRangeAreClamped) {
  useZone("UTC0");
  EXPECT_EQ(MVNetUtil::dateFromUnixTimestamp(1451703845), at(1451703845));
  EXPECT_EQ(MVNetUtil::dateFromUnixTimestamp(0), at(0));
  // 9223372036 is the largest whole number of seconds that fits a signed 64-bit count of
  // nanoseconds. Larger input has to stop there, since scaling it up would overflow.
  EXPECT_EQ(MVNetUtil::formatDateTime(MVNetUtil::dateFromUnixTimestamp(UINT64_MAX)), "2262-04-11 23:47:16");
  EXPECT_EQ(MVNetUtil::dateFromUnixTimestamp(UINT64_MAX), MVNetUtil::dateFromUnixTimestamp(9223372036));
  EXPECT_FALSE(MVNetUtil::formatDateTime(Date::min()).empty());
}

TEST_F(NetUtilDate, CurrentDateTimeReadsTheProcessClock) {
  useZone("CST-8");
  // The extra 250 ms must not show in the text, before or after the clock moves on by a minute.
  auto clock = std::make_shared<platform::SettableClock>(at(1451703845) + milliseconds(250));
  platform::setCurrentClock(clock);
  EXPECT_EQ(MVNetUtil::currentDateTime(), "2016-01-02 11:04:05");
  clock->advance(milliseconds(60000));
  EXPECT_EQ(MVNetUtil::currentDateTime(), "2016-01-02 11:05:05");
  platform::setCurrentClock(nullptr);
  // With the settable clock removed the time can't be predicted, so just the length of the fixed
  // form is checked.
  EXPECT_EQ(MVNetUtil::currentDateTime().size(), 19u);
}

}  // namespace
