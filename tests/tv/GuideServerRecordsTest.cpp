// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the programme-guide server and of the video catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tv/MVCityProviderRemote.h"
#include "tv/MVPPProgram.h"
#include "tv/MVStar.h"
#include "tv/MVTvForeNotice.h"
#include "tv/MVTvShow.h"

namespace {

using namespace std::chrono_literals;

// Reads forecasts, shows, stars, recommended remotes and catalogue programmes from JSON, and
// checks how loosely typed input lands in their fields. Most of the checks concern conversion:
// times given as numbers or text, numbers stored as text, nested records, and list entries of the
// wrong kind. The tests that compare date text set the process zone to UTC first, because such
// text names no zone.
TEST(GuideServerRecordsTest, ForecastTimesAreMillisecondsSinceTheEpoch) {
  struct Case {
    const char* name;
    Json value;
    std::optional<Date> expected;
  };
  const Date epoch{};
  // The number 1500 and the text "1500" both mean 1.5 seconds after the epoch. 1500.5 keeps its
  // half millisecond and becomes 1,500,500 microseconds. Date text is read as a date, giving 2
  // seconds, and whatever is neither leaves the field absent.
  const std::vector<Case> cases = {
      {"number", 1500, epoch + 1500ms},
      {"numeric text", "1500", epoch + 1500ms},
      {"fraction kept", 1500.5, epoch + 1500500us},
      {"date text", "1970-01-01 00:00:02", epoch + 2s},
      {"other text", "soon", std::nullopt},
      {"object", Json::object(), std::nullopt},
  };
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed TZ before any date is read.
  tzset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ends of the programme get the same value, so the start and the end are held to the same
    // reading.
    auto notice = MVTvForeNotice::objectWithDictionary(Json{{"pt", c.value}, {"et", c.value}});
    EXPECT_EQ(notice->_pt, c.expected);
    EXPECT_EQ(notice->_et, c.expected);
  }
}

TEST(GuideServerRecordsTest, ForecastReadsItsShowAndImage) {
  auto notice = MVTvForeNotice::objectWithDictionary(Json::parse(R"({
      "id": 3, "channel_id": 5, "pn": "News", "pt": 1500,
      "tvshow_img": {"id": 1, "tvshow_id": 9, "url_small": "s.png"},
      "tvshow": {"id": 9, "title": "News", "previews": [{"id": 1, "preview_name": "a"}, {"id": 2}]}})"));
  EXPECT_EQ(notice->_id, 3);
  EXPECT_EQ(notice->_channel_id, 5);
  ASSERT_TRUE(notice->_tvshow_img);
  EXPECT_EQ(notice->_tvshow_img->_url_small, "s.png");
  ASSERT_TRUE(notice->_tvshow);
  ASSERT_TRUE(notice->_tvshow->_previews);
  ASSERT_EQ(notice->_tvshow->_previews->size(), 2u);
  EXPECT_EQ((*notice->_tvshow->_previews)[0]->_preview_name, "a");
  // Written back: the common form, dates as text, the nested records as objects.
  setenv("TZ", "UTC", 1);
  tzset();
  const Json json = notice->toJsonObject();
  // 1500 ms is written as second 01: the text form has whole seconds, so the half second is lost
  // on the way out.
  EXPECT_EQ(json["pt"], "1970-01-01 00:00:01");
  EXPECT_EQ(json["tvshow"]["previews"].size(), 2u);
}

TEST(GuideServerRecordsTest, StarsAndRecommendedRemotesFillByName) {
  auto star = MVStar::objectWithDictionary(Json{{"id", 8}, {"name", "Ann"}, {"sex", "f"}});
  EXPECT_EQ(star->_id, 8);
  EXPECT_EQ(star->_name, "Ann");
  auto remotes = MVCityProviderRemote::objectsWithDictionaryArray(
      Json::array({{{"id", "123"}, {"name", "Box"}, {"valid", true}, {"times", 4}}, 7}));
  // The bare 7 in the array is no object and is skipped, which leaves one remote out of two
  // entries.
  ASSERT_EQ(remotes.size(), 1u);
  EXPECT_EQ(remotes[0]->_id, "123");
  EXPECT_TRUE(remotes[0]->_valid);
  EXPECT_EQ(remotes[0]->_times, 4);
}

TEST(GuideServerRecordsTest, ProgrammeCastComesFromStarringElseActor) {
  struct Case {
    const char* name;
    Json item;
    std::optional<std::string> starring;
  };
  // "starring" wins whenever it is present; "actor" only fills the gap, and with neither the cast
  // stays absent.
  const std::vector<Case> cases = {
      {"starring only", Json{{"starring", "A"}}, "A"},
      {"actor only", Json{{"actor", "B"}}, "B"},
      {"starring then actor", Json{{"starring", "A"}, {"actor", "B"}}, "A"},
      {"actor then starring", Json{{"actor", "B"}, {"starring", "A"}}, "A"},
      {"neither", Json{{"name", "N"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MVPPProgram::objectsWithDictionaryArray(Json::array({c.item}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->_starring, c.starring);
  }
  auto program = MVPPProgram::objectWithDictionary(Json{{"vid", 12}, {"unum", "2"}, {"mins", 45}});
  // Given as the number 12 and kept as text, as are the minutes below.
  EXPECT_EQ(program->_vid, "12");
  EXPECT_EQ(program->_mins, "45");
  EXPECT_FALSE(program->toJsonObject().contains("actor"));
}

}  // namespace
