// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's data in the message store "im.db" (a real SQLite file).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "family/MVIMDataManager.h"
#include "hub/MVManagerData.h"
#include "platform/UserDefaults.h"
#include "support/OutsideNumbers.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace hub_store_test {

// Runs the message store against a real database file in a temporary folder, with "me" as the
// current account. The tests save photo requests, timed tasks and memos, then load them again or
// read a column by SQL to check keys, order and stored form. Timed tasks belong to an account, and
// replacing the list touches just the current one, as a whole or not at all. Resetting the store
// makes the next store() call open the file again.
class HubStore : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(defaults_.str());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json("me")));
    MVIMDataManager::resetForTesting();
  }
  void TearDown() override { MVIMDataManager::resetForTesting(); }

  std::shared_ptr<MVIMDataManager> store() { return MVIMDataManager::sharedManager(); }
  // The key serves as both command id and task id, so a test can find, replace or remove a row by
  // one text.
  static std::shared_ptr<MVManagerTimerRemote> task(const std::string& key, const std::string& account, uint64_t at) {
    auto t = std::make_shared<MVManagerTimerRemote>();
    t->_commandId = key;
    t->_taskId = key;
    t->_imToken = account;
    t->_at = at;
    t->_weekAt = Json::array({1, 3});
    t->_infrared = Bytes{0, 1, 2};
    return t;
  }
  // Keeps the order in which the store returns the tasks, so comparing the result checks sorting
  // as well as content.
  std::vector<std::string> keysOf(const std::string& account) {
    std::vector<std::string> keys;
    for (const auto& t : store()->loadTimerRemoteTask(account)) keys.push_back(t->_commandId.value_or(""));
    return keys;
  }

  // Both folders are members, so they outlive TearDown and the store is reset before its files go
  // away.
  testing_support::DocumentsFolder documents_;
  testing_support::TempDir defaults_;
};

TEST_F(HubStore, PhotoRequestsAreKeyedByCommandIdAndListedOldestFirst) {
  EXPECT_FALSE(store()->saveRemotePic(nullptr));
  EXPECT_TRUE(store()->loadRemotePic("me").empty());
  auto first = std::make_shared<MVManagerRemotePic>();
  first->_commandId = "1000";
  first->_from = "me";
  first->_to = "hub";
  first->_serverTime = 20;
  ASSERT_TRUE(store()->saveRemotePic(first));
  // The copy keeps command id "1000", so saving it must overwrite the first row with the new
  // address and time 30, leaving one row and not two.
  auto second = std::make_shared<MVManagerRemotePic>(*first);
  second->_remoteUrl = "loopback-media://1/p.png";
  second->_serverTime = 30;
  ASSERT_TRUE(store()->saveRemotePic(second));
  // It is saved last but has the smallest time, 10. Coming first in the list shows that the time
  // decides, not the order of saving.
  auto older = std::make_shared<MVManagerRemotePic>(*first);
  older->_commandId = "900";
  older->_serverTime = 10;
  ASSERT_TRUE(store()->saveRemotePic(older));

  auto listed = store()->loadRemotePic("me");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->_commandId, std::optional<std::string>("900"));
  EXPECT_EQ(listed[1]->_remoteUrl, second->_remoteUrl) << "the second save replaced the first";
  EXPECT_EQ(listed[1]->_serverTime, 30u);
  EXPECT_TRUE(store()->loadRemotePic("someone else").empty());

  EXPECT_TRUE(store()->removeRemotePic(older));
  EXPECT_EQ(store()->getRemotePic("900"), nullptr);
  EXPECT_NE(store()->getRemotePic("1000"), nullptr);
}

TEST_F(HubStore, TimedTasksRoundTripAndLoadEarliestFirst) {
  for (uint64_t at : {300u, 100u, 200u}) ASSERT_TRUE(store()->saveTimerRemote(task("k" + std::to_string(at), "me", at)));
  EXPECT_EQ(keysOf("me"), (std::vector<std::string>{"k100", "k200", "k300"}));
  auto back = store()->loadTimerRemoteTask("me").front();
  // The column holds the text "1,3", so days saved as numbers come back as strings; weekDays()
  // gives the integers again.
  EXPECT_EQ(*back->_weekAt, Json::array({"1", "3"}));
  EXPECT_EQ(back->weekDays(), Json::array({1, 3}));
  EXPECT_EQ(back->_infrared, (std::optional<Bytes>(Bytes{0, 1, 2})));
  EXPECT_EQ(store()->db()->fetchScalar("SELECT weekAt FROM tb_manager_timer_remote WHERE commandId='k100'"),
            std::optional<Json>(Json("1,3")));
  // The time passed is 0 while the stored row has 200; removal goes by the key alone.
  EXPECT_TRUE(store()->removeTimerRemote(task("k200", "me", 0)));
  EXPECT_EQ(keysOf("me"), (std::vector<std::string>{"k100", "k300"}));
}

TEST_F(HubStore, AReplysDayThatNoIntegerHoldsIsLeftOutOfTheStoredRow) {
  // The stored "weekAt" of a reply's task whose days are the number and 2.
  const std::vector<std::string> expected = {
      "0,2", "-1,2", "2147483647,2", "2147483648,2", "4294967296,2", "-4294967298,2", "1,2", "2", "2", "42,2",
  };
  testing_support::forEachOutsideNumber(expected, [&](const Json& number, const std::string& stored, size_t i) {
    // A key of its own for each number keeps the rows apart, so the query reads exactly the one
    // just saved.
    const std::string key = "n" + std::to_string(i);
    auto read = MVManagerTimerRemote::objectWithDictionary(
        Json{{"commandId", key}, {"imToken", "me"}, {"at", 100}, {"weekAt", Json::array({number, 2})}});
    ASSERT_TRUE(read);
    ASSERT_TRUE(store()->saveTimerRemote(read));
    EXPECT_EQ(store()->db()->fetchScalar("SELECT weekAt FROM tb_manager_timer_remote WHERE commandId='" + key + "'"),
              std::optional<Json>(Json(stored)));
  });
}

TEST_F(HubStore, SettingTheListReplacesOnlyTheCurrentAccountsTasks) {
  ASSERT_TRUE(store()->saveTimerRemote(task("mine", "me", 1)));
  ASSERT_TRUE(store()->saveTimerRemote(task("theirs", "other", 1)));
  // No list and an empty list differ: nullopt returns false and keeps the tasks, while the empty
  // list below succeeds and clears them.
  EXPECT_FALSE(store()->setTimerRemoteList(std::nullopt));
  EXPECT_EQ(keysOf("me").size(), 1u) << "no list changes nothing";

  EXPECT_TRUE(store()->setTimerRemoteList(std::vector<std::shared_ptr<MVManagerTimerRemote>>{}));
  EXPECT_TRUE(keysOf("me").empty());
  EXPECT_EQ(keysOf("other"), std::vector<std::string>{"theirs"});

  // Rows are keyed by command id, so tasks from one reply need a suffix; under a bare "77" each
  // would replace the one before.
  EXPECT_TRUE(store()->setTimerRemoteList(std::vector<std::shared_ptr<MVManagerTimerRemote>>{
      task("77:1", "me", 1), task("77:2", "me", 2), task("77:3", "me", 3)}));
  EXPECT_EQ(keysOf("me"), (std::vector<std::string>{"77:1", "77:2", "77:3"})) << "three tasks of one reply";
}

TEST_F(HubStore, AFailingSaveLeavesTheOldList) {
  ASSERT_TRUE(store()->setTimerRemoteList(
      std::vector<std::shared_ptr<MVManagerTimerRemote>>{task("old:1", "me", 1), task("old:2", "me", 2)}));
  // The trigger makes SQLite refuse one particular row, which gives a failure in the middle of a
  // list.
  ASSERT_TRUE(store()->db()->execute(
      "CREATE TRIGGER refuse_bad BEFORE INSERT ON tb_manager_timer_remote WHEN NEW.taskId = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // "new:1" is accepted before "bad" fails. RAISE(ABORT) undoes just the failing statement, so the
  // store itself must roll back the removal of the old tasks and the insert of "new:1".
  EXPECT_FALSE(store()->setTimerRemoteList(
      std::vector<std::shared_ptr<MVManagerTimerRemote>>{task("new:1", "me", 1), task("bad", "me", 2)}));
  EXPECT_EQ(keysOf("me"), (std::vector<std::string>{"old:1", "old:2"}));
}

TEST_F(HubStore, EveryMemoIsKeptOldestFirstAlsoAfterTheStoreOpensAgain) {
  EXPECT_FALSE(store()->saveMemo(nullptr));
  // One title appears twice on purpose: memos are not keyed by title, so all three must remain.
  const std::vector<std::string> titles = {"买菜", "吃药", "买菜"};
  for (size_t i = 0; i < titles.size(); ++i) {
    auto memo = std::make_shared<MVManagerMemo>();
    memo->_title = titles[i];
    memo->_memo = "记得 " + std::to_string(i);
    memo->_at = 1500 + i;
    // This is 4294967301, too large for 32 bits, so a narrowing anywhere on the way to the file
    // and back would leave 5.
    memo->_alarmLoopType = (uint64_t{1} << 32) | 5;
    ASSERT_TRUE(store()->saveMemo(memo));
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as saved" : "opened again");
    auto memos = store()->loadMemo("anyone");
    ASSERT_EQ(memos.size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      EXPECT_EQ(memos[i]->_title, std::optional<std::string>(titles[i]));
      EXPECT_EQ(memos[i]->_memo, std::optional<std::string>("记得 " + std::to_string(i)));
      EXPECT_EQ(memos[i]->_at, 1500 + i);
      EXPECT_EQ(memos[i]->_alarmLoopType, (uint64_t{1} << 32) | 5);
    }
    // Drops the open store after the first round, so the second one reads what really reached the
    // file.
    MVIMDataManager::resetForTesting();
  }
}

}  // namespace hub_store_test
