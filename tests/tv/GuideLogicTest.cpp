// SPDX-License-Identifier: GPL-3.0-or-later
// The guide's and the catalogue's logic: sorting forecasts into categories,
// the forecast cache's freshness, the cell texts, the channel-number box,
// the channel index, the play request, the category file, paging and the
// item sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/RecordFakes.h"
#include "net/MVNetUtil.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "tv/CataloguePaging.h"
#include "tv/ChannelIndex.h"
#include "tv/GuideTestSupport.h"
#include "tv/MVCategory.h"
#include "tv/MVPlayRequest.h"
#include "tv/StationForecasts.h"

namespace {

using namespace std::chrono_literals;
using guide_test::forecast;
using guide_test::noon;

// Feeds hand-built records, replies and small files to the guide and catalogue helpers and checks
// what comes back. The forecast tests pass the current time in as an argument, which lets them sit
// exactly on a start, an end or the twelve-hour limit. The forecast cache and the channel index
// have fixtures, since one needs its own settings and home directory and the other a channel table
// shared between entries and lookup. The helper here turns a forecast list into titles so that
// order can be compared, with empty text for an absent title.
std::vector<std::string> names(const StationForecasts::Forecasts& list) {
  std::vector<std::string> out;
  for (const auto& f : list) out.push_back(f->_pn.value_or(""));
  return out;
}

TEST(GuideLogicTest, ProgrammesFallIntoTheCategoriesTheirCodesName) {
  struct Row {
    const char* pp;
    std::vector<std::string> codes;
  };
  // Commas and spaces both separate codes, and empty pieces are skipped. A code must match whole,
  // so 560 does not count as 56, and codes outside the known categories, such as 12, are dropped.
  // The result is ordered by code, which is why 60 57 comes back as 57, 60.
  const std::vector<Row> rows = {
      {"56,92", {"56", "92"}}, {"56 76", {"56", "76"}}, {"60 57", {"57", "60"}}, {"560", {}},
      {"12,34", {}},           {",, 93 ,", {"93"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pp);
    // The programme spans the hour on each side of noon, so the codes alone decide the outcome.
    const auto sorted = StationForecasts::filterForecasts({forecast(1, "p", row.pp, noon() - 1h, noon() + 1h)}, noon());
    std::vector<std::string> codes;
    for (const auto& [code, list] : sorted) {
      codes.push_back(code);
      EXPECT_EQ(list.size(), 1u);
    }
    EXPECT_EQ(codes, row.codes);
  }
  // No "pp", no start or no end: nowhere.
  auto noCodes = forecast(1, "p", "56", noon() - 1h, noon() + 1h);
  noCodes->_pp.reset();
  auto noEnd = forecast(1, "p", "56", noon() - 1h, noon() + 1h);
  noEnd->_et.reset();
  auto noStart = forecast(1, "p", "56", noon() - 1h, noon() + 1h);
  noStart->_pt.reset();
  // A null record is passed over as well, so one gap in the list does not stop the sorting.
  EXPECT_TRUE(StationForecasts::filterForecasts({noCodes, noEnd, noStart, nullptr}, noon()).empty());
}

TEST(GuideLogicTest, EndedProgrammesLeaveAndListsRunByStart) {
  const auto ended = forecast(1, "ended", "56", noon() - 2h, noon() - 1s);
  // An end equal to the current time still counts; the programme above is dropped because it ended
  // one second earlier.
  const auto endsNow = forecast(2, "endsNow", "56", noon() - 1h, noon());
  auto sorted = StationForecasts::filterForecasts({ended, endsNow}, noon());
  EXPECT_EQ(names(sorted["56"]), std::vector<std::string>{"endsNow"});

  // Seven current programmes, listed out of order, come back by start.
  StationForecasts::Forecasts seven;
  for (int i : {4, 1, 6, 0, 3, 5, 2}) {
    // Starts run from noon in ten-minute steps and the ends are alike, so the start is what orders
    // them. Six have not begun yet and are listed all the same.
    seven.push_back(forecast(i, "p" + std::to_string(i), "56", noon() + std::chrono::minutes(10 * i), noon() + 5h));
  }
  sorted = StationForecasts::filterForecasts(seven, noon());
  EXPECT_EQ(names(sorted["56"]), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
  EXPECT_EQ(sorted.size(), 1u);
}

class ForecastCacheTest : public ::testing::Test {
 protected:
  // The settings must start without a stored download date, which the first freshness check relies
  // on.
  void SetUp() override { platform::UserDefaults::resetForTesting(temp_.str()); }
  void TearDown() override { platform::UserDefaults::resetForTesting(temp_.str()); }
  testing_support::TempDir temp_;
  // Declared after temp_ because its initialiser reads that path. Members are built in this order
  // and destroyed in reverse, so the directory object outlives this one.
  testing_support::ScopedEnv home_{"MORVEK_HOME", temp_.str().c_str()};
};

TEST_F(ForecastCacheTest, FreshForTwelveHoursAfterTheDownload) {
  EXPECT_FALSE(StationForecasts::cacheIsFresh(noon()));
  struct Row {
    std::chrono::seconds age;
    bool fresh;
  };
  // The limit is exclusive: one minute short of twelve hours is fresh, twelve hours exactly is
  // not.
  const std::vector<Row> rows = {{11h + 59min, true}, {12h, false}, {13h, false}, {0s, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.age.count());
    EXPECT_TRUE(platform::UserDefaults::standard().setDate("lastUpdateForecastsTime", noon() - row.age));
    EXPECT_EQ(StationForecasts::cacheIsFresh(noon()), row.fresh);
  }
}

TEST_F(ForecastCacheTest, CacheFileReadsItsObjectsOnly) {
  EXPECT_FALSE(StationForecasts::readCache());  // missing
  const std::string path = StationForecasts::cachePath();
  // An empty list on disk gives no value rather than an empty list, so the caller sees it like a
  // missing file.
  ASSERT_TRUE(platform::PropertyList::writeFile(path, Json::array()));
  EXPECT_FALSE(StationForecasts::readCache());  // empty
  ASSERT_TRUE(platform::PropertyList::writeFile(path, Json{{"not", "a list"}}));
  EXPECT_FALSE(StationForecasts::readCache());
  // The text and the number are skipped without spoiling the forecast beside them.
  ASSERT_TRUE(platform::PropertyList::writeFile(
      path, Json::array({guide_test::forecastJson(3, "新闻", "76", noon(), noon() + 1h), "text", 5})));
  const auto list = StationForecasts::readCache();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]->_pn, "新闻");
  EXPECT_EQ((*list)[0]->_pt, noon());
  { std::ofstream(path) << "garbage"; }
  // The file exists but does not parse, which also yields no value.
  EXPECT_FALSE(StationForecasts::readCache());
}

TEST(GuideLogicTest, CellTimesAndProgress) {
  // noon() is 12:00 UTC and Shanghai is eight hours ahead, so 12:30 shows as 20:30 and 14:05 as
  // 22:05.
  guide_test::ZoneGuard zone("Asia/Shanghai");
  EXPECT_EQ(StationForecasts::generateDateString(noon() + 30min, noon() + 2h + 5min), "今天: 20:30-22:05");
  {
    // The inner guard shows that the text follows the zone in force at the call, not one
    // remembered from the first use.
    guide_test::ZoneGuard utc("UTC");
    EXPECT_EQ(StationForecasts::generateDateString(noon(), noon() + 1h), "今天: 12:00-13:00");
  }
  // 15 of the 60 minutes have passed, and 15 / 60 = 0.25.
  EXPECT_DOUBLE_EQ(StationForecasts::progress(noon() - 15min, noon() + 45min, noon()), 0.25);
  auto running = forecast(1, "p", "56", noon() - 1h, noon() + 1h);
  EXPECT_TRUE(StationForecasts::isRunning(*running, noon()));
  // Both ends are exclusive: a programme is not running at the instant it ends, nor at the instant
  // it starts. The category filter differs, as it keeps one that ends right now.
  EXPECT_FALSE(StationForecasts::isRunning(*running, noon() + 1h));
  EXPECT_FALSE(StationForecasts::isRunning(*running, noon() - 1h));
}

TEST(GuideLogicTest, ChannelNumberBoxStaysWithinOneTo999) {
  struct Row {
    const char* typed;
    const char* shown;
    int32_t value;
  };
  // Text without a number and values below 1 become 1, values above 999 become 999. The last row
  // does not fit in 32 bits, so the clamp must also hold for input that overflows int32_t.
  const std::vector<Row> rows = {
      {"1234", "999", 999}, {"0", "1", 1},       {"", "1", 1},    {"-5", "1", 1},
      {"15", "15", 15},     {"999", "999", 999}, {"abc", "1", 1}, {"99999999999", "999", 999}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const std::string shown = StationForecasts::clampChannelNumberText(row.typed);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(StationForecasts::numberOfText(shown), row.value);
  }
  // An untouched box saves 0.
  EXPECT_EQ(StationForecasts::numberOfText(""), 0);
  // Digits are read up to the first other character. Empty text gives 0 here but 1 from the clamp,
  // so the two functions are not interchangeable.
  EXPECT_EQ(StationForecasts::numberOfText("12a"), 12);
}

class ChannelIndexTest : public RecordTest {
 protected:
  // Registers the channel under its id and returns an entry that refers to it by that id. An entry
  // made without this helper has no channel behind it.
  std::shared_ptr<MVChannelNum> entry(int32_t channelId, const std::string& name) {
    auto channel = std::make_shared<MVTvChannel>();
    channel->_id = channelId;
    channel->_name = name;
    channels_[channelId] = channel;
    auto e = std::make_shared<MVChannelNum>();
    e->_channel_id = channelId;
    e->_num = channelId;
    return e;
  }
  ChannelIndex::Lookup lookup() {
    // Captures the fixture rather than a copy of the table, so the entries are found whichever
    // argument of createIndex is evaluated first.
    return [this](int32_t id) -> std::shared_ptr<MVTvChannel> {
      auto it = channels_.find(id);
      return it == channels_.end() ? nullptr : it->second;
    };
  }
  std::map<int32_t, std::shared_ptr<MVTvChannel>> channels_;
};

TEST_F(ChannelIndexTest, SectionsByFirstLatinLetter) {
  store.lang = 0;
  auto unknown = std::make_shared<MVChannelNum>();
  unknown->_channel_id = 404;
  // A leading digit goes under # and the bracket under ##, while a Chinese name is filed by its
  // romanised initial: 湖南 (Hunan) gives H. Case is ignored, so cctv-2 joins CCTV-1 under C.
  const auto index = ChannelIndex::createIndex(
      {entry(1, "湖南卫视"), entry(2, "CCTV-1"), entry(3, "1频道"), entry(4, "(新闻"), entry(5, "cctv-2"), unknown},
      lookup());
  EXPECT_EQ(index.keys, (std::vector<std::string>{"#", "##", "C", "H"}));
  struct Row {
    const char* key;
    std::vector<int32_t> channels;
  };
  const std::vector<Row> rows = {{"#", {3}}, {"##", {4}}, {"C", {2, 5}}, {"H", {1}}};
  for (size_t s = 0; s < rows.size(); ++s) {
    SCOPED_TRACE(rows[s].key);
    std::vector<int32_t> got;
    for (size_t r = 0; r < index.rowsIn(s); ++r) got.push_back(index.entryAt(s, r)->_channel_id);
    EXPECT_EQ(got, rows[s].channels);
  }
  // Every entry is listed, sorted by name; the unknown channel sorts first and is in no section.
  ASSERT_EQ(index.entries.size(), 6u);
  // Six entries but five rows in sections: id 404 has no channel, hence no name to file it by.
  EXPECT_EQ(index.entries[0]->_channel_id, 404);
  // A section past the end gives null and zero rows instead of failing.
  EXPECT_FALSE(index.entryAt(9, 0));
  EXPECT_EQ(index.rowsIn(9), 0u);
}

TEST(GuideLogicTest, PlayRequests) {
  auto program =
      MVPPProgram::objectWithDictionary(Json{{"vid", "v1"}, {"name", "大片"}, {"category", "1"}, {"unum", "1"}});
  const auto whole = MVPlayRequest::wholeProgramme(*program);
  EXPECT_EQ(whole.size(), 11u);
  // Absent values must become text too, not null, so a reader can treat the eleven fields alike.
  for (const auto& [key, value] : whole.items()) EXPECT_TRUE(value.is_string()) << key;
  EXPECT_EQ(whole["source"], "");
  EXPECT_EQ(whole["pic"], "");
  EXPECT_EQ(whole["tvid"], "1");
  EXPECT_EQ(whole["sonid"], "v1");
  // With _mins unset this is empty text, but 0 in the search request below; once it is set, both
  // carry its value.
  EXPECT_EQ(whole["playtime"], "");
  EXPECT_EQ(whole["playType"], "0");
  EXPECT_EQ(whole["vType"], "1");
  EXPECT_EQ(whole["score"], "0");
  EXPECT_EQ(whole["cate"], "1");
  EXPECT_EQ(whole["name"], "大片");

  // The episode's num and id supply tvid and sonid, while vid still names the programme.
  const auto episode = MVPlayRequest::episode(*program, Json{{"num", "12"}, {"id", "e12"}});
  EXPECT_EQ(episode.size(), 11u);
  EXPECT_EQ(episode["tvid"], "12");
  EXPECT_EQ(episode["sonid"], "e12");
  EXPECT_EQ(episode["vid"], "v1");
  EXPECT_EQ(episode["playtime"], "0");
  // Missing num and id become empty text and do not fall back to the programme's own values.
  const auto bare = MVPlayRequest::episode(*program, Json{{"title", "x"}});
  EXPECT_EQ(bare["tvid"], "");
  EXPECT_EQ(bare["sonid"], "");
  // A JSON number is turned into text, so 3 arrives as a string like the other fields.
  EXPECT_EQ(MVPlayRequest::episode(*program, Json{{"num", 3}, {"id", 77}})["tvid"], "3");

  const auto search = MVPlayRequest::searchResult(*program);
  EXPECT_EQ(search.size(), 11u);
  EXPECT_EQ(search["source"], "");
  EXPECT_EQ(search["playtime"], "0");
  program->_mins = "95";
  EXPECT_EQ(MVPlayRequest::searchResult(*program)["playtime"], "95");
  EXPECT_EQ(MVPlayRequest::wholeProgramme(*program)["playtime"], "95");

  // Goes through the text form and back, so the Chinese name and the empty fields must survive
  // encoding.
  const auto decoded = MVModel::jsonDecode(MVPlayRequest::text(whole));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, whole);
}

TEST(GuideLogicTest, CategoryFile) {
  testing_support::TempDir temp;
  const std::string path = (temp.path() / "category.txt").string();
  {
    // The two raw literals join into one document. Its second category has no tags, and its last
    // element is a bare 7, which is skipped.
    std::ofstream(path) << R"({"data":[{"category":1,"name":"电影","tags":[{"tag":101,"name":"动作"},)"
                           R"({"tag":102,"name":"喜剧"}]},{"category":3,"name":"综艺"},7]})";
  }
  const auto categories = MVCategory::loadFile(path);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0]->_name, "电影");
  ASSERT_EQ(categories[0]->tagCount(), 2u);
  EXPECT_EQ(categories[0]->tagAt(1)->_tag, 102);
  EXPECT_EQ(categories[0]->tagAt(1)->_name, "喜剧");
  EXPECT_FALSE(categories[0]->tagAt(2));
  EXPECT_EQ(categories[1]->tagCount(), 0u);

  // Empty, keyless, wrongly typed and unparsable contents give an empty list, the same as a
  // missing file.
  for (const char* text : {"", "{}", R"({"data":5})", "not json"}) {
    SCOPED_TRACE(text);
    { std::ofstream(path) << text; }
    EXPECT_TRUE(MVCategory::loadFile(path).empty());
  }
  EXPECT_TRUE(MVCategory::loadFile((temp.path() / "missing.txt").string()).empty());

  // The shipped file lists the catalogue's categories, each with tags.
  const auto shipped = MVCategory::loadFile(std::string(MORVEK_SOURCE_DIR) + "/resources/category.txt");
  ASSERT_GE(shipped.size(), 4u);
  EXPECT_EQ(shipped[0]->_name, "电影");
  // Tied to the resource: changing the first category's name or number of tags there means
  // changing these checks too.
  EXPECT_EQ(shipped[0]->tagCount(), 5u);
  for (const auto& category : shipped) EXPECT_GT(category->tagCount(), 0u) << category->_name.value_or("");
}

TEST(GuideLogicTest, Paging) {
  struct Row {
    int64_t total;
    int64_t pages;
  };
  // Division rounds up: 120 results at 50 a page need 3 pages, 100 exactly 2. A negative total
  // gives none.
  for (const Row& row : std::vector<Row>{{120, 3}, {100, 2}, {0, 0}, {1, 1}, {-4, 0}}) {
    SCOPED_TRACE(row.total);
    EXPECT_EQ(catalogue::searchPageCount(row.total, 50), row.pages);
  }
  // A page size of zero gives no pages rather than a division by zero.
  EXPECT_EQ(catalogue::searchPageCount(10, 0), 0);
  EXPECT_EQ(catalogue::replyNumber(Json{{"pages", 4}}, "pages"), 4);
  // Numbers may arrive as digits in text. Other text, another type or a reply that is not an
  // object gives 0.
  EXPECT_EQ(catalogue::replyNumber(Json{{"pages", "4"}}, "pages"), 4);
  EXPECT_EQ(catalogue::replyNumber(Json{{"pages", "four"}}, "pages"), 0);
  EXPECT_EQ(catalogue::replyNumber(Json{{"pages", Json::array()}}, "pages"), 0);
  EXPECT_EQ(catalogue::replyNumber(Json::array(), "pages"), 0);
  EXPECT_TRUE(catalogue::hasPage(1, 1));
  // The first argument is the page count and the second the page asked for, so one page does not
  // include a second.
  EXPECT_FALSE(catalogue::hasPage(1, 2));
  EXPECT_FALSE(catalogue::hasPage(0, 1));
}

TEST(GuideLogicTest, ItemSizesOnA320PointScreen) {
  struct Row {
    const char* name;
    double width, height;
    double expectedWidth, expectedHeight;
  };
  // The grid cell is (320 - 24 - 16) / 3 = 93.33 wide and about 1.4 times that, 130.7, high. The
  // list cell is wider at 97.3, giving 136.3 by the same ratio. Four episodes share the full 320,
  // 80 each.
  const double grid = StationForecasts::gridItemWidth(320, 3);
  const double list = StationForecasts::listItemWidth(320, 3);
  const std::vector<Row> rows = {
      {"guide grid and catalogue", grid, StationForecasts::coverHeight(grid), 93.3, 130.7},
      {"tag list and video search", list, StationForecasts::coverHeight(list), 97.3, 136.3},
      {"episode", StationForecasts::episodeWidth(320, 4), StationForecasts::episodeHeight(320, 4), 80, 32},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The table holds values rounded to one decimal, so the tolerance is half of that last place.
    EXPECT_NEAR(row.width, row.expectedWidth, 0.05);
    EXPECT_NEAR(row.height, row.expectedHeight, 0.05);
  }
  EXPECT_DOUBLE_EQ(grid, (320.0 - 24 - 16) / 3);
}

}  // namespace
