// SPDX-License-Identifier: GPL-3.0-or-later
// Dates in XML property lists: the user-defaults form {"$date": ms} is
// written as <date> in UTC and read back in the same form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PropertyList.h"
#include "support/TempDir.h"

namespace {

using platform::PropertyList;

// The written text is checked as well as the round trip, because a writer and a reader sharing one
// mistake would still agree with each other.
TEST(PropertyListDateTest, DatesRoundTripThroughDateElements) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // A fraction appears only when the milliseconds are not zero. Times before 1970 must round down
  // to the second: -1 is second -1 plus 999 ms, so 23:59:59.999, where a truncating division would
  // give second 0. The last row's 4102444800 seconds no longer fit a signed 32-bit count.
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {1451606400000, "2016-01-01T00:00:00Z"},
      {1451606400123, "2016-01-01T00:00:00.123Z"},
      {951868799000, "2000-02-29T23:59:59Z"},
      {-1000, "1969-12-31T23:59:59Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {4102444800000, "2100-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same date stands as a dictionary member and as an array element, so the form must be
    // recognised in both containers.
    const Json value = {{"time", {{"$date", c.ms}}}, {"list", Json::array({Json{{"$date", c.ms}}})}};
    const std::string xml = PropertyList::toXml(value).value();
    EXPECT_NE(xml.find(std::string("<date>") + c.text + "</date>"), std::string::npos) << xml;
    auto back = PropertyList::fromXml(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
  }
}

TEST(PropertyListDateTest, OnlyTheExactDateFormIsADate) {
  struct Case {
    const char* name;
    Json value;
    bool date;
  };
  // An object is a date only if "$date" is its one key and the value is a number. The near misses
  // must still be written, without a date element, since value() below throws on a refusal.
  const std::vector<Case> cases = {
      {"date", Json{{"$date", 5000}}, true},
      {"whole real milliseconds", Json{{"$date", 5000.0}}, true},
      {"text value", Json{{"$date", "5000"}}, false},
      {"second key", Json{{"$date", 5000}, {"x", 1}}, false},
      {"other key", Json{{"date", 5000}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = PropertyList::toXml(Json{{"v", c.value}}).value();
    EXPECT_EQ(xml.find("<date>") != std::string::npos, c.date);
  }
}

TEST(PropertyListDateTest, MalformedDateMakesTheDocumentUnreadable) {
  // One bad date fails the whole document; the key is not just dropped. The texts lack a date,
  // lack a time, use month 13, lack the Z, have a dot without digits, or are empty.
  const std::vector<std::string> texts = {"yesterday", "2016-01-01", "2016-13-01T00:00:00Z",
                                          "2016-01-01T00:00:00", "2016-01-01T00:00:00.Z", ""};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key><date>" + text +
                            "</date></dict></plist>";
    EXPECT_FALSE(PropertyList::fromXml(xml));
  }
  // The same wrapping with a valid date must be read, so the failures above come from the date
  // text alone. One second past 1451606400000 gives 1451606401000.
  const std::string ok = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key>"
                         "<date>2016-01-01T00:00:01Z</date></dict></plist>";
  EXPECT_EQ(PropertyList::fromXml(ok), (Json{{"t", {{"$date", 1451606401000}}}}));
}

// A <date> holds years 0000 to 9999: dates at both ends are written and
// read back; one past either end, as a whole number or a real, is refused by
// the writer, which then leaves the file as it was.
TEST(PropertyListDateTest, DatesPastEitherEndOfTheRangeAreRefused) {
  constexpr int64_t kFirst = -62167219200000;  // 0000-01-01T00:00:00Z
  constexpr int64_t kLast = 253402300799999;   // 9999-12-31T23:59:59.999Z
  struct Case {
    const char* name;
    // Held as Json so that each row keeps its number kind: signed, unsigned or real.
    Json ms;
    std::optional<std::string> text;  // nothing: refused
  };
  // Both limits are far below 2^53, so they are exact as doubles and a step of 1.0 really leaves
  // the range. The huge values must be refused before any conversion to int64_t: UINT64_MAX would
  // wrap to -1, which is a valid date in 1969.
  const std::vector<Case> cases = {
      {"first", kFirst, "0000-01-01T00:00:00Z"},
      {"last", kLast, "9999-12-31T23:59:59.999Z"},
      {"last, unsigned", static_cast<uint64_t>(kLast), "9999-12-31T23:59:59.999Z"},
      {"first as a real", static_cast<double>(kFirst), "0000-01-01T00:00:00Z"},
      {"before the first", kFirst - 1, std::nullopt},
      {"after the last", kLast + 1, std::nullopt},
      {"after the last, unsigned", static_cast<uint64_t>(kLast) + 1, std::nullopt},
      {"a year before 0000", -62198755200000, std::nullopt},
      {"before the first as a real", static_cast<double>(kFirst) - 1.0, std::nullopt},
      {"after the last as a real", 2.6e14, std::nullopt},
      {"a huge real", 1e300, std::nullopt},
      {"the smallest whole number", INT64_MIN, std::nullopt},
      {"the largest unsigned number", UINT64_MAX, std::nullopt},
  };
  testing_support::TempDir dir;
  const std::string path = (dir / "dates.plist").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for each case, so that a refused write can be told from one that replaced the
    // file.
    ASSERT_TRUE(PropertyList::writeFile(path, Json{{"old", true}}));
    const Json value = {{"t", Json::array({Json{{"$date", c.ms}}})}};
    const auto xml = PropertyList::toXml(value);
    EXPECT_EQ(xml.has_value(), c.text.has_value());
    EXPECT_EQ(PropertyList::writeFile(path, value), c.text.has_value());
    const auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    if (!c.text) {
      EXPECT_EQ(*back, (Json{{"old", true}}));
      continue;
    }
    EXPECT_NE(xml->find("<date>" + *c.text + "</date>"), std::string::npos) << *xml;
    // Only accepted values get here, so they fit int64_t and the cast from double loses nothing.
    const int64_t ms = c.ms.is_number_float() ? static_cast<int64_t>(c.ms.get<double>()) : c.ms.get<int64_t>();
    EXPECT_EQ(*back, (Json{{"t", Json::array({Json{{"$date", ms}}})}}));
  }
}

}  // namespace
