// SPDX-License-Identifier: GPL-3.0-or-later
// Programme-guide tables and room TV configurations.
#include <atomic>
#include <limits>
#include <thread>

#include "RemoteFactory.h"
#include "StoreFixture.h"

namespace store_test {
namespace {

// Checks room configurations and their channel numbers, which sit in two tables of the guide
// database, tb_room_config and tb_channel_num, joined by cfg_id. Tests save through the store and
// count rows with plain SQL, or plant rows with SQL and read them through the store. Much depends
// on the configuration id: the store assigns it, numbers follow it, and the selected configuration
// is remembered by it. The last test has a second thread read while the main thread closes and
// reopens the files.
class GuideTest : public StoreTest {
 protected:
  // An id of 0 marks a new configuration; saving replaces it with the assigned id in the same
  // object, which tests read back.
  static std::shared_ptr<MVRoomConfig> config(int32_t id, int32_t city, int32_t provider, const std::string& remote) {
    auto c = std::make_shared<MVRoomConfig>();
    c->_id = id;
    c->_city_id = city;
    c->_provider_id = provider;
    c->_remote_id = remote;
    c->_config_name = "cfg " + remote;
    return c;
  }
  // Each pair is a channel id followed by its number, and all are enabled.
  static std::vector<std::shared_ptr<MVChannelNum>> numbers(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    std::vector<std::shared_ptr<MVChannelNum>> out;
    for (const auto& [channel, num] : pairs) {
      auto n = std::make_shared<MVChannelNum>();
      n->_channel_id = channel;
      n->_num = num;
      n->_enable = true;
      out.push_back(n);
    }
    return out;
  }
  // Goes past the store's own reading methods, so leftover or doubled rows that those might hide
  // are counted.
  int64_t tvCount(const std::string& sql) { return store()->tvdb()->getLong(sql); }
};

TEST_F(GuideTest, NewIdsAreMaxPlusOne) {
  auto s = store();
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1, 1, "a"), {}));
  // Saving also selects the configuration, with no separate call.
  EXPECT_EQ(s->selectedUserProviderConfig()->_id, 1);
  ASSERT_TRUE(s->tvdb()->execute("DELETE FROM tb_room_config"));
  // The ids 3 and 7 leave gaps, yet the next one is 7 + 1 = 8: gaps are not filled while there is
  // room above the largest id.
  ASSERT_TRUE(s->tvdb()->execute("INSERT INTO tb_room_config (id, city_id, provider_id) VALUES (3, 9, 9), (7, 8, 8)"));
  auto c = config(0, 2, 2, "b");
  EXPECT_TRUE(s->saveUserProviderConfig(c, {}));
  EXPECT_EQ(c->_id, 8);
}

TEST_F(GuideTest, SameCityAndProviderIsReplacedWithItsNumbers) {
  auto s = store();
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1101, 5, "a"), numbers({{1, 11}, {2, 12}})));
  // The remote differs, but city 1101 and provider 5 are the same, so this takes over row 1. The
  // old numbers for channels 1 and 2 must go, leaving only channel 3.
  auto replacement = config(0, 1101, 5, "b");
  EXPECT_TRUE(s->saveUserProviderConfig(replacement, numbers({{3, 13}})));
  EXPECT_EQ(replacement->_id, 1);
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_room_config"), 1);
  auto nums = s->getChannelNums(1);
  ASSERT_EQ(nums.size(), 1u);
  EXPECT_EQ(nums[0]->_channel_id, 3);
  EXPECT_EQ(s->getUserProviderConfig(1)->_remote_id, std::optional<std::string>("b"));
}

TEST_F(GuideTest, HandMadeConfigurationsOfTwoRemotesCoexist) {
  auto s = store();
  // With city and provider both 0 the pair cannot tell configurations apart, so the remote id
  // decides as well.
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 0, 0, "a"), numbers({{1, 1}})));
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 0, 0, "b"), numbers({{1, 2}})));
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_room_config"), 2);
  // Matches the first configuration by its remote: it gets id 1 back and its numbers are replaced,
  // while those of "b" stay.
  auto again = config(0, 0, 0, "a");
  EXPECT_TRUE(s->saveUserProviderConfig(again, numbers({{1, 5}, {2, 6}})));
  EXPECT_EQ(again->_id, 1);
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_room_config"), 2);
  EXPECT_EQ(s->getChannelNums(1).size(), 2u);
  ASSERT_EQ(s->getChannelNums(2).size(), 1u);
  EXPECT_EQ(s->getChannelNums(2)[0]->_num, 2);
}

TEST_F(GuideTest, IdZeroIsRenumberedAndItsNumbersFollow) {
  auto s = store();
  auto tv = s->tvdb();
  ASSERT_TRUE(tv->execute("INSERT INTO tb_room_config (id, city_id, provider_id, remote_id) VALUES (4, 1, 1, 'x')"));
  ASSERT_TRUE(tv->execute("INSERT INTO tb_room_config (id, city_id, provider_id, remote_id) VALUES (0, 2, 2, 'zero')"));
  ASSERT_TRUE(tv->execute("INSERT INTO tb_channel_num (cfg_id, channel_id, num, enable) VALUES (0, 1, 21, 1), (0, 2, 22, 1)"));
  // The lookup itself does the renumbering: the largest id is 4, so the row stored under 0 becomes
  // 5 and its two numbers move with it.
  auto c = s->getUserProviderConfigByRemoteId(std::string("zero"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->_id, 5);
  EXPECT_EQ(s->getChannelNums(5).size(), 2u);
  EXPECT_TRUE(s->getChannelNums(0).empty());
  // A second lookup finds 5 again, so the new id was stored and is not handed out anew each time.
  EXPECT_EQ(s->getUserProviderConfigByRemoteId(std::string("zero"))->_id, 5);
  EXPECT_EQ(s->getUserProviderConfigByRemoteId(std::nullopt), nullptr);
}

// Ids come from the cloud and may take the largest one there is: a new
// configuration then takes a free id (never one past the largest), each
// its own, in a download and when one stored under 0 is numbered.
TEST_F(GuideTest, NewIdsNextToTheLargestOneAreFreeOnes) {
  constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
  auto s = store();
  auto tv = s->tvdb();
  ASSERT_TRUE(tv->execute("DELETE FROM tb_room_config"));
  ASSERT_TRUE(tv->execute("DELETE FROM tb_channel_num"));

  // A download holding the largest id and two new configurations.
  auto top = config(0, 1, 1, "top");
  // Set directly because config() takes a 32-bit id, which cannot hold this value.
  top->_id = kTop;
  auto bundle = std::make_shared<MVRoomConfigSetting>();
  bundle->_settings = std::vector<std::shared_ptr<MVRoomConfig>>{top, config(0, 2, 2, "second"), config(0, 3, 3, "third")};
  int32_t number = 0;
  // Each configuration gets a different number, 1, 2 and 3, so numbers filed under the wrong id
  // would show below.
  for (const auto& c : *bundle->_settings) c->_channelNums = numbers({{1, ++number}});
  ASSERT_TRUE(s->saveUserChannelConfig(bundle));
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_room_config"), 3);
  EXPECT_EQ(tvCount("SELECT count(DISTINCT id) FROM tb_room_config WHERE id>0"), 3);
  EXPECT_EQ(tv->getString("SELECT remote_id FROM tb_room_config WHERE id=?", {Json(kTop)}), "top");
  // Starts the count again so that the loop expects the same 1, 2, 3 in the same order.
  number = 0;
  for (const auto& c : *bundle->_settings) {
    SCOPED_TRACE(c->_remote_id.value_or(""));
    EXPECT_GT(c->_id, 0);
    auto stored = s->getUserProviderConfig(c->_id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->_remote_id, c->_remote_id);
    auto nums = s->getChannelNums(c->_id);
    ASSERT_EQ(nums.size(), 1u);
    EXPECT_EQ(nums[0]->_num, ++number);
  }

  // "tv.db" holding the largest id, 1 and one stored under 0.
  ASSERT_TRUE(tv->execute("DELETE FROM tb_room_config WHERE id<>?", {Json(kTop)}));
  ASSERT_TRUE(tv->execute("DELETE FROM tb_channel_num WHERE cfg_id<>?", {Json(kTop)}));
  ASSERT_TRUE(tv->execute("INSERT INTO tb_room_config (id, city_id, provider_id, remote_id) VALUES (1, 5, 5, 'one'), "
                          "(0, 6, 6, 'zero')"));
  ASSERT_TRUE(tv->execute("INSERT INTO tb_channel_num (cfg_id, channel_id, num, enable) VALUES (0, 9, 99, 1)"));
  auto zero = s->getUserProviderConfigByRemoteId(std::string("zero"));
  ASSERT_TRUE(zero);
  // With the largest id taken there is no "largest plus one", and 1 is in use, so the free id is
  // 2.
  EXPECT_EQ(zero->_id, 2);
  EXPECT_EQ(s->getChannelNums(2).size(), 1u);
  EXPECT_EQ(tv->getString("SELECT remote_id FROM tb_room_config WHERE id=1"), "one");
}

// The largest id cannot be read while the rest of the table can: a new
// configuration is refused, and configuration 1 is not taken for it.
TEST_F(GuideTest, AFailedReadOfTheLargestIdIsAFailureNotIdOne) {
  auto s = store();
  auto tv = s->tvdb();
  ASSERT_TRUE(tv->execute("DELETE FROM tb_room_config"));
  // The 'poison' row is the one the view below fails on: abs() of the smallest 64-bit integer is
  // an overflow error in SQLite. Its city and provider, 9 and 9, differ from the 5 and 5 being
  // saved.
  ASSERT_TRUE(tv->execute("INSERT INTO tb_room_config (id, config_name, city_id, provider_id, remote_id) VALUES "
                          "(1, 'first', 1, 1, 'a'), (2, 'unreadable', 9, 9, 'poison')"));
  // The table as the store reads it: the id of one row fails to compute
  // (so does the largest id), the rows looked up by city and provider do
  // not; what is written to it is kept aside.
  ASSERT_TRUE(tv->execute(
      "CREATE TEMP VIEW tb_room_config AS SELECT CASE WHEN remote_id='poison' THEN abs(-9223372036854775807-1) "
      "ELSE id END AS id, config_name, province_id, city_id, provider_id, remote_id, enable FROM main.tb_room_config"));
  // Temporary names hide those of the main database, so the store's unqualified tb_room_config now
  // means the view, and the real table needs the main prefix.
  ASSERT_TRUE(tv->execute("CREATE TEMP TABLE written (id INTEGER, remote_id TEXT)"));
  // A view takes no inserts by itself; this trigger records what the store tried to write.
  ASSERT_TRUE(tv->execute("CREATE TEMP TRIGGER write_aside INSTEAD OF INSERT ON tb_room_config BEGIN "
                          "INSERT INTO written VALUES (NEW.id, NEW.remote_id); END"));
  auto c = config(0, 5, 5, "b");
  EXPECT_FALSE(s->saveUserProviderConfig(c, numbers({{1, 3}})));
  // The refused save leaves the object still marked as new and, as checked next, no transaction
  // open.
  EXPECT_EQ(c->_id, 0);
  EXPECT_FALSE(tv->isInTransaction());
  EXPECT_EQ(tvCount("SELECT count(*) FROM temp.written"), 0) << "no configuration written under a guessed id";
  // Id 1 is what a failed read would lead to if it counted as a largest id of 0.
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_channel_num WHERE cfg_id=1"), 0);
  EXPECT_EQ(tv->getString("SELECT config_name FROM main.tb_room_config WHERE id=1"), "first");
}

TEST_F(GuideTest, ChannelNumbers) {
  auto s = store();
  EXPECT_EQ(s->getChannelNum(1), -2);
  // Channel 2 is stored with the marker for "no number": it answers -1 just like channel 3, which
  // was never saved, and is left out of the list.
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1, 1, "a"), numbers({{1, 11}, {2, MVDataManager::kChannelWithoutNumber}})));
  EXPECT_EQ(s->getChannelNum(1), 11);
  EXPECT_EQ(s->getChannelNum(2), -1);
  EXPECT_EQ(s->getChannelNum(3), -1);
  EXPECT_EQ(s->getChannelNums(1).size(), 1u);

  // Saving a number twice leaves one row.
  auto n = numbers({{1, 31}})[0];
  EXPECT_TRUE(s->saveChannelNum(n, 1));
  EXPECT_TRUE(s->saveChannelNum(n, 1));
  EXPECT_EQ(tvCount("SELECT count(*) FROM tb_channel_num WHERE cfg_id=1 AND channel_id=1"), 1);
  EXPECT_EQ(s->getChannelNum(1), 31);

  n->_num = 41;
  // A disabled channel still gives its number when asked for directly, but it is neither counted
  // nor listed as available.
  n->_enable = false;
  EXPECT_TRUE(s->updateChannelNum(n, 1));
  EXPECT_EQ(s->getChannelNum(1), 41);
  EXPECT_EQ(s->countChannelOfUserProviderConfig(1), 0);
  EXPECT_TRUE(s->getAvailableChannelNums().empty());
}

TEST_F(GuideTest, NamesMatchTheBeginningOfATextAfterLeadingBlanks) {
  auto s = store();
  // The two blanks are skipped and the stored name has to match only the beginning of what
  // remains.
  auto province = s->getProvinceByName("  北京市朝阳区");
  ASSERT_TRUE(province);
  EXPECT_EQ(province->_province_id, 11);
  // Blanks alone leave nothing to match and must not find a province.
  EXPECT_EQ(s->getProvinceByName("   "), nullptr);
  EXPECT_EQ(s->getProvinceByName(std::nullopt), nullptr);
  EXPECT_EQ(s->getProvinceByName("it's"), nullptr);
  EXPECT_FALSE(s->getProvinceList().empty());
  EXPECT_FALSE(s->getCityListByProcinceID(13).empty());
  EXPECT_EQ(s->getProvince(11)->_province_name, std::optional<std::string>("北京"));
}

TEST_F(GuideTest, TheSelectionSurvivesARestart) {
  EXPECT_TRUE(store()->saveUserProviderConfig(config(0, 1, 1, "a"), {}));
  EXPECT_TRUE(store()->saveUserProviderConfig(config(0, 2, 2, "b"), {}));
  restart();
  auto selected = store()->selectedUserProviderConfig();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->_remote_id, std::optional<std::string>("b"));
  // The later save wins, and its id, 2, is what the defaults keep across the restart.
  EXPECT_EQ(defaults().integerForKey("RoomConfigID"), 2);
}

TEST_F(GuideTest, CloudBundleNeedsConfigurationsAndAUser) {
  auto s = store();
  auto u = std::make_shared<MVUser>();
  u->_id = "u1";
  EXPECT_EQ(s->getLocalUserChannelConfig(), nullptr);
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1, 1, "a"), numbers({{1, 1}})));
  // A configuration exists now, but without a logged-in user there is still no bundle.
  EXPECT_EQ(s->getLocalUserChannelConfig(), nullptr);
  EXPECT_TRUE(s->login(u));
  auto bundle = s->getLocalUserChannelConfig();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->_app_version, 316);
  ASSERT_EQ(bundle->_settings->size(), 1u);
  EXPECT_EQ((*bundle->_settings)[0]->_channelNums->size(), 1u);

  // The statement names only the configuration table; the single number expected after the bundle
  // is saved shows that numbers are not doubled.
  ASSERT_TRUE(s->tvdb()->execute("DELETE FROM tb_room_config"));
  EXPECT_TRUE(s->saveUserChannelConfig(bundle));
  EXPECT_EQ(s->getChannelNums(1).size(), 1u);
  EXPECT_EQ(s->selectedUserProviderConfig()->_id, 1);
}

TEST_F(GuideTest, ProviderConfigOfTheRemoteOnScreen) {
  auto s = store();
  auto box = makeRemote("box", 1, 1, 5);
  EXPECT_TRUE(s->saveCompletedRemote(box));
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1, 1, "box"), numbers({{1, 7}})));
  s->setCurRemote(makeRemote("tv", 1, 1, 1));
  // The current remote has no configuration of its own, and the selected one is not offered in its
  // place.
  EXPECT_EQ(s->providerConfig(), nullptr);
  s->setCurRemote(s->getRemote("box"));
  auto cfg = s->providerConfig();
  ASSERT_TRUE(cfg);
  // The configuration comes back with its numbers already filled in.
  EXPECT_EQ(cfg->_channelNums->size(), 1u);
  EXPECT_TRUE(s->addRemoteToScene(s->getRemote("box"), s->curScene()));
  ASSERT_TRUE(s->getEpgRemote());
  EXPECT_EQ(s->getEpgRemote()->getId(), std::optional<std::string>("box"));
  EXPECT_TRUE(s->removeProviderConfigByRemoteID(std::string("box")));
  EXPECT_TRUE(s->getAllUserProviderConfig().empty());
}

TEST_F(GuideTest, AWorkerReadsWhileTheMainThreadClosesAndReopens) {
  auto s = store();
  EXPECT_TRUE(s->saveUserProviderConfig(config(0, 1, 1, "a"), numbers({{1, 1}, {2, 2}, {3, 3}, {4, 4}})));
  // Shared between the two threads, hence atomic.
  std::atomic<bool> stop{false};
  std::atomic<int> full{0};
  std::atomic<int> bad{0};
  std::thread worker([&] {
    while (!stop) {
      // Calls the method on s, because store() would reopen the files from the worker. A read may
      // find all four numbers or, with the files closed, none; a count in between means that a
      // close cut into a read.
      const size_t n = s->getChannelNums(1).size();
      if (n == 4) {
        ++full;
      } else if (n != 0) {
        ++bad;
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    s->close();
    s->open();
  }
  // Has to come before join(), since the worker loops until it sees this.
  stop = true;
  worker.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(s->getChannelNums(1).size(), 4u);
  s->close();
  // A direct call on a closed store does not reopen it and reads as empty.
  EXPECT_TRUE(s->getChannelNums(1).empty());
}

}  // namespace
}  // namespace store_test
