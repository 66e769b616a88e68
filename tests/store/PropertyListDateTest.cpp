// SPDX-License-Identifier: GPL-3.0-or-later
// Dates in XML property lists: the user-defaults form {"$date": ms} is
// written as <date> in UTC and read back in the same form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PropertyList.h"

namespace {

using platform::PropertyList;

TEST(PropertyListDateTest, DatesRoundTripThroughDateElements) {
  struct Case {
    int64_t ms;
    const char* text;
  };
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
    const Json value = {{"time", {{"$date", c.ms}}}, {"list", Json::array({Json{{"$date", c.ms}}})}};
    const std::string xml = PropertyList::toXml(value);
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
  const std::vector<Case> cases = {
      {"date", Json{{"$date", 5000}}, true},
      {"whole real milliseconds", Json{{"$date", 5000.0}}, true},
      {"text value", Json{{"$date", "5000"}}, false},
      {"second key", Json{{"$date", 5000}, {"x", 1}}, false},
      {"other key", Json{{"date", 5000}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = PropertyList::toXml(Json{{"v", c.value}});
    EXPECT_EQ(xml.find("<date>") != std::string::npos, c.date);
  }
}

TEST(PropertyListDateTest, MalformedDateMakesTheDocumentUnreadable) {
  const std::vector<std::string> texts = {"yesterday", "2016-01-01", "2016-13-01T00:00:00Z",
                                          "2016-01-01T00:00:00", "2016-01-01T00:00:00.Z", ""};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key><date>" + text +
                            "</date></dict></plist>";
    EXPECT_FALSE(PropertyList::fromXml(xml));
  }
  const std::string ok = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key>"
                         "<date>2016-01-01T00:00:01Z</date></dict></plist>";
  EXPECT_EQ(PropertyList::fromXml(ok), (Json{{"t", {{"$date", 1451606401000}}}}));
}

}  // namespace
