// SPDX-License-Identifier: GPL-3.0-or-later
// The programme-guide records: a channel's display name by content language,
// a programme name in lines, equality of provinces and cities, and the JSON
// forms of room configurations and their cloud bundle.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/RecordFakes.h"
#include "tv/GuideTestSupport.h"
#include "tv/MVCity.h"
#include "tv/MVProvince.h"
#include "tv/MVRoomConfig.h"
#include "tv/MVRoomConfigSetting.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvForeNotice.h"
#include "tv/MVTvWatchRecord.h"
#include "tv/MVUserProviderSetting.h"

namespace {

using GuideRecordsTest = RecordTest;

// Builds channel, forecast, place and room-configuration records, and checks what they work out
// and what they write as JSON. The room-configuration cases go both ways: a record is written with
// toJsonObject, the result is looked into, and the same JSON is read back with
// objectWithDictionary. Watch records and provider settings start from JSON and are written
// afterwards. The channel-name case also depends on the fixture's `store.lang`, which has to be
// set before a name is asked for.
TEST_F(GuideRecordsTest, ProgrammeNameInLines) {
  struct Row {
    std::optional<std::string> pn;
    std::string lines;
  };
  // A run of separators makes one break: the colon and space in "Movie: Part 2" give a single new
  // line, and so does the double dash in "A——B". The full-width colon, the tab and the hyphen
  // split too, so the last row ends up with four lines. An absent name gives the same empty text
  // as an empty one.
  const std::vector<Row> rows = {
      {"Movie: Part 2", "Movie\nPart\n2"},
      {"A——B", "A\nB"},
      {"", ""},
      {std::nullopt, ""},
      {"新闻联播：第一集\t重播-上", "新闻联播\n第一集\n重播\n上"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pn.value_or("<absent>"));
    MVTvForeNotice forecast;
    forecast._pn = row.pn;
    EXPECT_EQ(forecast.multiLineName(), row.lines);
  }
}

TEST_F(GuideRecordsTest, ChannelNameByContentLanguage) {
  struct Row {
    const char* name;
    // The rows use 0 for simplified Chinese, 1 for traditional, 2 for English and -1 for no
    // language.
    int32_t lang;
    std::optional<std::string> cn, en, other;
    int32_t tvId;
    std::string shown;
  };
  // A name of nothing but white space counts as missing, and the name shown is trimmed. With
  // language 0, "  " is passed over and " CCTV-1 General " is shown as "CCTV-1 General". With
  // language 4, the blank name and the empty English name are both skipped before "Other" is
  // reached. When all three are blank the tv id stands in as text, even when it is 0.
  const std::vector<Row> rows = {
      {"all blank", 0, " ", std::nullopt, "\n", 12, "12"},
      {"all blank, tv id 0", 2, std::nullopt, std::nullopt, std::nullopt, 0, "0"},
      {"English language prefers the English name", 2, "中央一台", " CCTV-1 General ", std::nullopt, 1,
       "CCTV-1 General"},
      {"simplified Chinese prefers the name", 0, "中央一台", " CCTV-1 General ", std::nullopt, 1, "中央一台"},
      {"traditional Chinese prefers the name", 1, "中央一台", "CCTV-1", std::nullopt, 1, "中央一台"},
      {"blank name falls to English", 0, "  ", " CCTV-1 General ", std::nullopt, 1, "CCTV-1 General"},
      {"no language counts as English", -1, "中央一台", "CCTV-1", std::nullopt, 1, "CCTV-1"},
      {"other name last", 4, " ", "", " Other ", 1, "Other"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for each row, because localeName chooses by it and a value left from the row before
    // would change the choice.
    store.lang = row.lang;
    MVTvChannel channel;
    channel._name = row.cn;
    channel._en_name = row.en;
    channel._other_name = row.other;
    channel._tv_id = row.tvId;
    EXPECT_EQ(channel.localeName(), row.shown);
  }
}

TEST_F(GuideRecordsTest, ProvincesAndCitiesCompareByTheirNumbers) {
  auto city = [](int32_t id, const char* name) {
    auto c = std::make_shared<MVCity>();
    c->_city_id = id;
    c->_city_name = name;
    c->_id = 900 + id;  // the row id does not count
    return c;
  };
  auto a = city(7, "北京");
  auto b = city(7, "Beijing");
  auto other = city(8, "北京");
  EXPECT_TRUE(a->isEqual(b));
  // Equal records must share a hash, or a hashed container would hold the same city twice.
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(other));

  auto province = std::make_shared<MVProvince>();
  province->_province_id = 7;
  // The province now has the city's number 7 and its row id 907, so the type is the only thing
  // left to tell them apart. Both directions are checked because each call goes to a different
  // class's isEqual.
  province->_id = a->_id;
  EXPECT_FALSE(a->isEqual(province));
  EXPECT_FALSE(province->isEqual(a));
  auto sameProvince = std::make_shared<MVProvince>();
  sameProvince->_province_id = 7;
  // The row ids differ here, since only the first province was given one, and the two are still
  // equal.
  EXPECT_TRUE(province->isEqual(sameProvince));
}

TEST_F(GuideRecordsTest, ConfigurationBundleCarriesItsConfigurationsAsText) {
  const Json config1 = {{"id", 3},
                        {"config_name", "客厅"},
                        {"city_id", 1},
                        {"provider_id", 2},
                        {"remote_id", "r1"},
                        {"channelNums", Json::array({Json{{"cfg_id", 3}, {"channel_id", 10}, {"num", 5}},
                                                     Json{{"cfg_id", 3}, {"channel_id", 11}, {"num", 6}}})},
                        {"provider", Json{{"id", 2}, {"name", "有线"}}}};
  // Leaves out the name, city and provider, so the bundle also carries a sparse configuration.
  const Json config2 = {{"id", 4},
                        {"remote_id", "r2"},
                        {"channelNums", Json::array({Json{{"cfg_id", 4}, {"channel_id", 12}, {"num", 21}}})}};
  auto bundle = std::make_shared<MVRoomConfigSetting>();
  bundle->_user_id = "u1";
  bundle->_app_version = 316;
  bundle->_settings = MVRoomConfig::objectsWithDictionaryArray(Json::array({config1, config2}));

  const Json written = bundle->toJsonObject();
  // The list is written as JSON text inside the JSON object, so it has to be decoded a second time
  // before its two entries can be counted.
  ASSERT_TRUE(written["settings"].is_string());
  const auto inner = MVModel::jsonDecode(written["settings"].get<std::string>());
  ASSERT_TRUE(inner && inner->is_array());
  EXPECT_EQ(inner->size(), 2u);

  auto back = MVRoomConfigSetting::objectWithDictionary(written);
  ASSERT_TRUE(back->_settings);
  ASSERT_EQ(back->_settings->size(), 2u);
  // The inner star opens the list, the outer one the shared pointer in it. The reference is good
  // only while `back` is alive.
  const auto& first = *(*back->_settings)[0];
  EXPECT_EQ(first._id, 3);
  ASSERT_TRUE(first._channelNums);
  ASSERT_EQ(first._channelNums->size(), 2u);
  EXPECT_EQ((*first._channelNums)[1]->_num, 6);
  ASSERT_TRUE(first._provider);
  EXPECT_EQ(first._provider->_name, "有线");
  const auto& second = *(*back->_settings)[1];
  EXPECT_EQ(second._remote_id, "r2");
  ASSERT_TRUE(second._channelNums);
  EXPECT_EQ((*second._channelNums)[0]->_num, 21);

  // Text that is not a list gives no configurations.
  auto broken = MVRoomConfigSetting::objectWithDictionary(Json{{"settings", "{not json"}});
  // The field is left absent rather than set to an empty list, so a reader has to test it before
  // opening it.
  EXPECT_FALSE(broken->_settings);
}

TEST_F(GuideRecordsTest, ConfigurationWritesItsRemoteWithoutKeys) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "r1";
  remote->_name = "客厅机顶盒";
  remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{makeKey(1, "k1", "Power")});
  // Shows that the remote does write its keys on its own; without this the missing "keys" further
  // down would prove nothing.
  ASSERT_TRUE(remote->toJsonObject().contains("keys"));
  MVRoomConfig config;
  config._remote_id = "r1";
  // The configuration shares this remote with the test, so leaving the keys out of the JSON must
  // not remove them from the object.
  config._remote = remote;
  const Json written = config.toJsonObject();
  ASSERT_TRUE(written["remote"].is_object());
  EXPECT_FALSE(written["remote"].contains("keys"));
  EXPECT_EQ(written["remote"]["name"], "客厅机顶盒");
  EXPECT_EQ(written["remote"]["id"], "r1");
  // The remote itself keeps its keys.
  ASSERT_TRUE(remote->keys());
  EXPECT_EQ(remote->keys()->size(), 1u);

  auto back = MVRoomConfig::objectWithDictionary(written);
  ASSERT_TRUE(back->_remote);
  EXPECT_EQ(back->_remote->_name, "客厅机顶盒");
}

TEST_F(GuideRecordsTest, UploadForms) {
  // The date texts carry no zone, so the process zone is pinned for this test and put back when
  // the guard goes out of scope.
  guide_test::ZoneGuard zone("UTC");
  auto record = MVTvWatchRecord::objectWithDictionary(Json{{"channel_id", 5},
                                                           {"in_time", "2026-12-12 20:00:00"},
                                                           {"out_time", "2026-12-12 20:30:00"},
                                                           {"pt", "2026-12-12 19:30:00"},
                                                           {"et", "bad"}});
  EXPECT_EQ(record->_channel_id, 5);
  ASSERT_TRUE(record->_in_time && record->_out_time && record->_pt);
  EXPECT_EQ(*record->_out_time - *record->_in_time, std::chrono::minutes(30));
  // Text that is no date leaves just that field absent; the rest of the record is still filled.
  EXPECT_FALSE(record->_et);
  EXPECT_EQ(record->toJsonObject()["in_time"], "2026-12-12 20:00:00");

  auto setting = MVUserProviderSetting::objectWithDictionary(
      Json{{"city_id", 1}, {"remote_id", "r1"}, {"nums", Json::array({Json{{"channel_id", 9}, {"num", 12}}})}});
  ASSERT_TRUE(setting->_nums);
  ASSERT_EQ(setting->_nums->size(), 1u);
  EXPECT_EQ((*setting->_nums)[0]->_num, 12);
  // The input had no "id", and writing the setting does not make one up.
  EXPECT_FALSE(setting->toJsonObject().contains("id"));
}

}  // namespace
