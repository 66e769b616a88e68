// SPDX-License-Identifier: GPL-3.0-or-later
// The shared helpers: input checks, record ids, UTC day arithmetic, string
// splitting, the model-name table, the orientation rule and deferred work.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Rotation.h"
#include "app/SharedHelpers.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UIDeviceHardware.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono;

// 2015-03-16 was a Monday.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // sys_days is midnight UTC whatever the TZ setting, so the dates below are the same instants on
  // every machine.
  return sys_days{std::chrono::year{year} / month / day} + hours(hour) + minutes(minute) + seconds(second);
}

TEST(SharedHelpers, EmailTable) {
  struct Row {
    std::optional<std::string> text;
    bool valid;
  };
  // Blanks at either end are refused, not trimmed, and an absent text is as invalid as an empty
  // one.
  const std::vector<Row> rows{
      {"user@example.com", true},
      {"first.last+tag%x@mail.example.co.uk", true},
      {"a@b.info", true},
      {"a@b.museum", false},       // last part of five letters
      {"user@localhost", false},   // no dot after the "@"
      {" user@example.com", false},
      {"user@example.com ", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& row : rows) {
    // The view points into row.text, which outlives the call. Absence is passed on as such, since
    // the digit check below tells it from an empty text.
    const auto arg = row.text ? std::optional<std::string_view>(*row.text) : std::nullopt;
    EXPECT_EQ(app::isValidEmail(arg), row.valid) << (row.text ? *row.text : "<absent>");
  }
}

TEST(SharedHelpers, DigitsOnlyTable) {
  struct Row {
    std::optional<std::string> text;
    bool digits;
  };
  // Empty text is true because it holds no character other than a digit, but an absent one is
  // false. Only ASCII digits count.
  const std::vector<Row> rows{
      {"", true}, {"000123", true}, {"12a", false}, {"12 3", false}, {" 123", false},
      {"\xEF\xBC\x91\xEF\xBC\x92", false},  // full-width 1 2
      {std::nullopt, false},
  };
  for (const auto& row : rows) {
    const auto arg = row.text ? std::optional<std::string_view>(*row.text) : std::nullopt;
    EXPECT_EQ(app::isDigitsOnly(arg), row.digits) << (row.text ? *row.text : "<absent>");
  }
}

TEST(SharedHelpers, CompactUuidForm) {
  const std::string a = app::newCompactUuid();
  const std::string b = app::newCompactUuid();
  for (const auto& id : {a, b}) {
    // A UUID of 16 bytes takes 32 hexadecimal digits without its hyphens; the next check also
    // refuses capitals.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
  EXPECT_NE(a, b);
}

TEST(SharedHelpers, IsPadFollowsTheProfile) {
  // The profile is shared by the whole process, so it is saved here and put back at the end.
  // EXPECT lets the test reach that last line even after a failure.
  const auto saved = platform::deviceProfile();
  platform::setDeviceProfile(platform::DeviceProfile::pad());
  EXPECT_TRUE(app::isPad());
  platform::setDeviceProfile(platform::DeviceProfile::phone());
  EXPECT_FALSE(app::isPad());
  platform::setDeviceProfile(saved);
}

TEST(SharedHelpers, TodayCountsUtcDays) {
  // 07:00 and 09:00 local time in UTC+8 on 2015-03-17 are 23:00 on the 16th
  // and 01:00 on the 17th in UTC: different days.
  const Date seven = utc(2015, 3, 16, 23);
  // Only two hours after the other time, yet a different day, while 01:00 and 23:59:59 below are
  // nearly 23 hours apart and the same day.
  const Date nine = utc(2015, 3, 17, 1);
  EXPECT_FALSE(app::isToday(seven, nine));
  EXPECT_TRUE(app::isToday(nine, utc(2015, 3, 17, 23, 59, 59)));
  EXPECT_TRUE(app::isToday(seven, utc(2015, 3, 16)));
}

TEST(SharedHelpers, StartOfCurrentWeekTable) {
  struct Row {
    const char* name;
    Date now;
    Date expected;
  };
  // The part below a second survives: 10:30:00.250 becomes 00:00:00.250, not exact midnight.
  const auto fraction = milliseconds(250);
  // With Sunday as day 0, the result is day 1 of the same week. Saturday the 21st, day 6, goes
  // back five days to the 16th; Sunday the 22nd goes forward one to the 23rd.
  const std::vector<Row> rows{
      {"Monday", utc(2015, 3, 16, 10, 30) + fraction, utc(2015, 3, 16) + fraction},
      {"Saturday", utc(2015, 3, 21, 23, 59, 59), utc(2015, 3, 16)},
      {"Sunday gives the next Monday", utc(2015, 3, 22, 8) + fraction, utc(2015, 3, 23) + fraction},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app::startOfCurrentWeek(row.now), row.expected) << row.name;
  }
}

TEST(SharedHelpers, DayStringUsesTheLocalZone) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may make the pointer from getenv invalid. Further down, the
  // pointer is only compared with null, to tell an unset TZ from an empty one.
  const std::string saved = old ? old : "";
  setenv("TZ", "Asia/Shanghai", 1);
  // Makes the C library read TZ again; without it the local time could still follow the earlier
  // zone. 23:00 UTC is then 07:00 on the next day in Shanghai.
  tzset();
  EXPECT_EQ(app::dayStringFromDate(utc(2015, 3, 16, 23)), "2015-03-17");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(app::dayStringFromDate(utc(2015, 3, 16, 23)), "2015-03-16");
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(SharedHelpers, RunOnMainAfterDelayUsesTheVirtualClock) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  // Time on this loop moves only through advance, so the test does not wait. The delay is in
  // seconds and advance takes milliseconds: 0.25 is due at 250, not at 249, and runs once.
  platform::setMainQueue(loop);
  int runs = 0;
  app::runOnMainAfterDelay([&] { ++runs; }, 0.25);
  loop->advance(249);
  EXPECT_EQ(runs, 0);
  loop->advance(1);
  EXPECT_EQ(runs, 1);
  loop->advance(1000);
  EXPECT_EQ(runs, 1);
  // Takes the test's loop out of the process-wide slot, so that later tests do not queue work on
  // it.
  platform::setMainQueue(nullptr);
}

TEST(StringUtilExtras, SplitAndEmptyEntries) {
  EXPECT_EQ(mvstring::split(",a,,b,", ","), (std::vector<std::string>{"a", "b"}));
  // Without a separator the text is split at runs of white space, including the ideographic space
  // U+3000 at its end.
  EXPECT_EQ(mvstring::split("  a \n\tb  c\xE3\x80\x80"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(mvstring::split(" \n ").empty());
  EXPECT_TRUE(mvstring::removeEmptyEntries({}).empty());
  // The space is kept as a piece of its own, with a separator on each side.
  EXPECT_EQ(mvstring::separatedStringWithSeparator("hello world", "|"), "hello| |world");
}

TEST(UIDeviceHardware, ModelNameTable) {
  struct Row {
    const char* machine;
    const char* expected;
  };
  // A machine the table does not know comes back unchanged, while the two simulator names give the
  // model text passed in.
  const std::vector<Row> rows{
      {"iPhone4,1", "iPhone 4S"},       {"iPhone5,4", "iPhone 5C"},   {"iPad4,9", "iPad Mini 3 (CDMA)"},
      {"iPhone9,9", "iPhone9,9"},       {"x86_64", "Model Text"},     {"i386", "Model Text"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::UIDeviceHardware::platformStringFor(row.machine, "Model Text"), row.expected) << row.machine;
  }
}

TEST(UIDeviceHardware, FeedsTheDeviceFacts) {
  const auto saved = platform::deviceProfile();
  auto profile = platform::DeviceProfile::phone();
  profile.machine = "iPhone7,2";
  platform::setDeviceProfile(profile);
  EXPECT_EQ(platform::UIDeviceHardware::platform(), "iPhone7,2");
  // The name is looked up from the machine set in the profile above, so both classes must read the
  // same profile.
  EXPECT_EQ(platform::DeviceFacts().platformString(), "iPhone 6");
  platform::setDeviceProfile(saved);
}

TEST(Rotation, FollowsThePortraitDefault) {
  testing_support::TempDir dir;
  // A fresh directory ensures that no "Portrait" value is stored when the first row runs.
  platform::UserDefaults::resetForTesting(dir.str());
  struct Row {
    const char* name;
    std::optional<bool> portrait;
    int mask;
    int preferred;
  };
  // The absent row must stay first, because setBool leaves its value for the rows after it. In
  // each row the mask is 1 shifted left by the preferred value: 1 << 2 is 4 and 1 << 1 is 2.
  const std::vector<Row> rows{
      {"absent", std::nullopt, 4, 2},
      {"YES", true, 2, 1},
      {"NO", false, 4, 2},
  };
  for (const auto& row : rows) {
    if (row.portrait) {
      EXPECT_TRUE(platform::UserDefaults::standard().setBool("Portrait", *row.portrait));
    }
    EXPECT_EQ(app::Rotation::supportedInterfaceOrientations(), row.mask) << row.name;
    EXPECT_EQ(app::Rotation::preferredInterfaceOrientationForPresentation(), row.preferred) << row.name;
    EXPECT_TRUE(app::Rotation::shouldAutorotate());
  }
}

}  // namespace
