// SPDX-License-Identifier: GPL-3.0-or-later
// The message store on a real "im.db" in a temporary Documents folder.
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "platform/UserDefaults.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace message_store_test {

// Drives the message store on a real SQLite file and reads the outcome back through its own calls
// or plain SQL. A saved message is filed under a session, whose counts, time and brief follow the
// messages in it; deletes, purges and read marks are checked against that summary as well as
// against the rows. The list of family groups is a cache in memory with its own rule for late
// answers. The store is one shared object, so it is reset around each test, and the account is set
// before it is opened. Later tests make the file refuse writes or keep it from opening.
constexpr const char* kMe = "me-account";

// Gives each test a fresh store in its own temporary folder, signed in as kMe. A message to kMe
// saved as received counts as unread for its sender's session.
class MessageStore : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(defaults_.str());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json(kMe)));
    MVIMDataManager::resetForTesting();
    store_ = MVIMDataManager::sharedManager();
  }
  void TearDown() override {
    // Lets go of the store before the reset, so the fixture does not keep the old one alive past
    // its folder.
    store_.reset();
    MVIMDataManager::resetForTesting();
  }

  // A text message from `from` to `to` at time `ms`.
  static std::shared_ptr<MVMessage> text(const std::string& id, const std::string& from, const std::string& to,
                                         uint64_t ms, bool group = false) {
    auto message = MVMessage::textMessageWithText("message " + id);
    message->_messageId = id;
    message->_from = from;
    message->_to = to;
    message->_timestamp = ms;
    message->_isGroup = group;
    return message;
  }

  // The answer is used without a check, so the SQL must return a row, as count(*) does even on an
  // empty table.
  int64_t count(const std::string& sql) { return store_->db()->fetchScalar(sql)->get<int64_t>(); }

  testing_support::DocumentsFolder documents_;
  testing_support::TempDir defaults_;
  std::shared_ptr<MVIMDataManager> store_;
};

// The cached list of family groups takes a read's answer only when nothing
// newer came since the read was sent: a later read's answer, a list set
// here, or a change made here (a leave, a removal). Each row is a run of
// steps; what the list holds at its end is written out by hand.
TEST_F(MessageStore, AGroupsReadIsKeptOnlyWhenNothingNewerCameSinceItWasSent) {
  // The groups carry an id and nothing else, which is enough to tell the lists apart.
  auto listOf = [](std::vector<int64_t> ids) {
    auto list = std::make_shared<MVIMDataManager::GroupList>();
    for (const int64_t id : ids) {
      auto g = std::make_shared<MVFamilyGroupInfo>();
      g->_id = id;
      list->push_back(g);
    }
    return list;
  };
  // A missing list reads as no ids, the same as an empty one.
  auto idsOf = [](const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    std::vector<int64_t> ids;
    if (list)
      for (const auto& g : *list) ids.push_back(g->_id);
    return ids;
  };
  // Steps: "sent A", "sent B" (a read goes out); "A {..}", "B {..}" (its
  // answer comes: A lists 1 and 2, B lists 1 and 3); "set" (the list set
  // here to 9 alone); "leave 1" (group 1 taken out here).
  struct Row {
    const char* name;
    std::vector<std::string> steps;
    std::vector<bool> kept;  // each answer's, in the order they came
    std::vector<int64_t> holds;
  };
  // In the third row B is sent after A but answered first. B's list, 1 and 3, is kept; A's answer
  // then belongs to an older read and is turned down. In the fourth row the leave is newer than
  // the read, so A's answer may not bring a left group back.
  const std::vector<Row> rows = {
      {"one read", {"sent A", "A"}, {true}, {1, 2}},
      {"two reads answered in order", {"sent A", "sent B", "A", "B"}, {true, true}, {1, 3}},
      {"the later read answered first", {"sent A", "sent B", "B", "A"}, {true, false}, {1, 3}},
      {"a leave while a read is out", {"set", "sent A", "leave 9", "A"}, {false}, {}},
      {"a leave after the read answered", {"sent A", "A", "leave 1"}, {true}, {2}},
      {"a read sent after a leave", {"set", "leave 9", "sent A", "A"}, {true}, {1, 2}},
      {"the list set while a read is out", {"sent A", "set", "A"}, {false}, {9}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without a list. This also counts as a change, but the row's tickets are all
    // taken after it.
    store_->setGroups(nullptr);
    std::map<char, uint64_t> tickets;
    std::vector<bool> kept;
    for (const std::string& step : row.steps) {
      // rfind at position 0 tests for a prefix. The letter at index 5, right after "sent ", names
      // the read.
      if (step.rfind("sent ", 0) == 0) {
        // The ticket is taken when the read goes out. Taken on the answer's arrival, it would hide
        // every change made in between.
        tickets[step[5]] = store_->groupsReadTicket();
      } else if (step == "set") {
        store_->setGroups(listOf({9}));
      } else if (step.rfind("leave ", 0) == 0) {
        const int64_t id = std::stoll(step.substr(6));
        // The change is made on the cached list itself and makes the reads already out too old to
        // be kept.
        store_->editGroups([id](MVIMDataManager::GroupList& list) {
          std::erase_if(list, [id](const auto& g) { return g->_id == id; });
        });
      } else {
        // What remains is a bare letter, the answer to that read. at() throws if a row lists an
        // answer without its "sent" step.
        kept.push_back(store_->setGroupsAsRead(step == "A" ? listOf({1, 2}) : listOf({1, 3}), tickets.at(step[0])));
      }
    }
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(idsOf(store_->groups()), row.holds);
  }
}

TEST_F(MessageStore, FreshFileHasTheSchemaAndKeepsDataOnReopen) {
  auto db = store_->db();
  for (const char* table :
       {"tb_im_session", "tb_im_message", "tb_manager_remote_pic", "tb_manager_timer_remote", "tb_manager_memo"}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(db->hasTable(table));
  }
  for (const char* index : {"idx_tb_im_session_local", "idx_tb_im_session_other", "idx_tb_im_message_sessionId",
                            "idx_tb_im_message_from", "idx_tb_im_message_to"}) {
    SCOPED_TRACE(index);
    // The name is matched together with the type, so a table of the same name would not count as
    // the index.
    EXPECT_EQ(count(std::string("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='") + index + "'"), 1);
  }
  EXPECT_EQ(db->userVersion(), 1);

  ASSERT_TRUE(store_->saveInMessage(text("m1", "other", kMe, 1000)));
  // After close the next sharedManager call opens the file again, so what is read below comes from
  // disk and not from memory.
  store_->close();
  EXPECT_FALSE(store_->isOpen());
  auto again = MVIMDataManager::sharedManager();
  ASSERT_TRUE(again->isOpen());
  auto loaded = again->loadMessage("m1");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->_from, "other");
  EXPECT_EQ(loaded->_to, kMe);
  EXPECT_EQ(loaded->_text, "message m1");
  EXPECT_EQ(loaded->_groupSenderName, "0") << "the column's default is the number 0";
  // Opening an existing file leaves its schema version at 1.
  EXPECT_EQ(again->db()->userVersion(), 1);
}

TEST_F(MessageStore, SessionsFollowTheirMessages) {
  ASSERT_TRUE(store_->saveInMessage(text("a1", "alice", kMe, 1000)));
  auto session = store_->loadIMSessionBetweenOtherUser("alice");
  ASSERT_NE(session, nullptr);
  // The id of a chat between two people is made by the store: 32 lowercase hex digits.
  EXPECT_EQ(session->_sessionId->size(), 32u);
  EXPECT_EQ(session->_sessionId->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(session->_sumCount, 1);
  EXPECT_EQ(session->_unreadCount, 1);

  ASSERT_TRUE(store_->saveInMessage(text("a2", "alice", kMe, 2000)));
  // The same id saved a second time replaces its row. The counts below are therefore 2 and not 3.
  ASSERT_TRUE(store_->saveInMessage(text("a2", "alice", kMe, 2000)));
  session = store_->loadIMSession(session->_sessionId);
  EXPECT_EQ(session->_sumCount, 2);
  EXPECT_EQ(session->_unreadCount, 2);
  EXPECT_EQ(session->_updateTime, 2000u);
  EXPECT_EQ(session->_brief, "message a2");
  EXPECT_EQ(count("SELECT count(*) FROM tb_im_message"), 2);

  // For a group the session id is the group's own id, as the last check shows, and a sent message
  // adds nothing to the unread count.
  ASSERT_TRUE(store_->saveOutMessage(text("g1", kMe, "group-7", 3000, true), std::nullopt));
  auto group = store_->loadIMSessionForGroup("group-7");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->_isGroup);
  EXPECT_EQ(group->_unreadCount, 0);
  EXPECT_EQ(group->_local, kMe);

  // The group's session, updated at 3000, comes before alice's, updated at 2000.
  auto sessions = store_->loadIMSession();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]->_sessionId, "group-7") << "newest first";
}

// Both column names are SQL keywords and must be quoted in a statement, and a value with quotes in
// it has to come back unchanged.
TEST_F(MessageStore, FromAndToRoundTripThroughTheWrapper) {
  auto message = text("ft", "sender with 'quote'", kMe, 5);
  message->_groupSenderName = "奶奶";
  ASSERT_TRUE(store_->saveInMessage(message));
  auto row = store_->db()->fetchOne("SELECT `from`, `to`, userData, groupSenderName FROM tb_im_message");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->valueForKey("from"), Json("sender with 'quote'"));
  EXPECT_EQ(row->valueForKey("to"), Json(kMe));
  // A message whose user data was never touched still stores the text of the default record.
  EXPECT_EQ(row->valueForKey("userData"), Json("{\"morvekMessageType\":0}"));
  EXPECT_EQ(row->valueForKey("groupSenderName"), Json("奶奶"));
}

TEST_F(MessageStore, OldIdIsReplacedIgnoringCase) {
  struct Case {
    const char* oldId;
    const char* newId;
    std::vector<std::string> remaining;
  };
  // The second pair differs only in case. Removing the old id must not take the new row with it,
  // and just one row, in the new spelling, may remain.
  const Case cases[] = {{"local-1", "srv-1", {"srv-1"}}, {"ABC", "abc", {"abc"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oldId);
    // Clears the sessions and messages of the case before, so the row counts start from zero.
    EXPECT_TRUE(store_->deleteAllIMSession());
    auto message = text(c.oldId, kMe, "bob", 10);
    ASSERT_TRUE(store_->saveOutMessage(message, std::nullopt));
    // The same object goes in again under its new id, with the old id passed beside it so that the
    // store can remove the earlier row.
    message->_messageId = c.newId;
    ASSERT_TRUE(store_->saveOutMessage(message, c.oldId));
    auto ids = store_->db()->fetchArray("SELECT messageId FROM tb_im_message");
    ASSERT_EQ(ids.size(), c.remaining.size());
    EXPECT_EQ(ids[0], Json(c.remaining[0]));
    // A row left behind under the old id would make this 2.
    EXPECT_EQ(store_->loadIMSession(message->_sessionId)->_sumCount, 1);
  }
}

// A session outlives its last message: the counts fall to 0, while the time, type and brief keep
// what the deleted message gave them.
TEST_F(MessageStore, DeletingTheOnlyMessageKeepsTheSessionSummary) {
  auto message = text("only", "carol", kMe, 4000);
  ASSERT_TRUE(store_->saveInMessage(message));
  EXPECT_TRUE(store_->deleteMessageById("only"));
  // An id that is not stored is no failure, since nothing is left to delete.
  EXPECT_TRUE(store_->deleteMessageById("not-stored"));
  auto session = store_->loadIMSession(message->_sessionId);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->_sumCount, 0);
  EXPECT_EQ(session->_unreadCount, 0);
  EXPECT_EQ(session->_updateTime, 4000u);
  EXPECT_EQ(session->_type, 1);
  EXPECT_EQ(session->_brief, "message only");
}

TEST_F(MessageStore, MessagesComeInPagesOfThirtyOldestFirst) {
  std::string sessionId;
  for (int i = 0; i < 45; ++i) {
    // The times rise with the index, so the order of the pages is fixed by the data.
    auto message = text("p" + std::to_string(i), "dave", kMe, 1000 + static_cast<uint64_t>(i));
    ASSERT_TRUE(store_->saveInMessage(message));
    // Saving writes the session id into the message that was passed in, which is how the test
    // learns it.
    sessionId = *message->_sessionId;
  }
  // Pages count back from the newest message, but each page lists its own messages oldest first:
  // of 45, page 0 holds p15 to p44.
  auto newest = store_->loadMessageInSession(sessionId);
  ASSERT_EQ(newest.size(), 30u);
  EXPECT_EQ(newest.front()->_messageId, "p15");
  EXPECT_EQ(newest.back()->_messageId, "p44");
  // The second argument is a page number and not an offset. Page 1 passes over 30 messages and
  // holds the remaining 15, p0 to p14.
  auto older = store_->loadMessageInSession(sessionId, 1);
  ASSERT_EQ(older.size(), 15u);
  EXPECT_EQ(older.front()->_messageId, "p0");
  EXPECT_EQ(older.back()->_messageId, "p14");
  EXPECT_EQ(store_->loadLastMessageInSession(sessionId)->_messageId, "p44");
}

TEST_F(MessageStore, EmptyAnswers) {
  EXPECT_TRUE(store_->loadIMSession().empty());
  EXPECT_EQ(store_->loadIMSession("no-such-session"), nullptr);
  EXPECT_FALSE(store_->hasIMSession("no-such-session"));
  EXPECT_FALSE(store_->hasMessage("x' OR '1'='1"));
  EXPECT_FALSE(store_->saveInMessage(nullptr));
  EXPECT_FALSE(store_->saveIMSession(nullptr));
  EXPECT_EQ(store_->getGroupById(1), nullptr);
  // The joined text has no outer quotes; the caller puts them around it. A quote inside an id is
  // doubled, and this happens in the caller's own list, as the last check shows.
  std::vector<std::string> ids = {"a", "b'c"};
  EXPECT_EQ(MVIMDataManager::joinStringIdList(ids), "a','b''c");
  EXPECT_EQ(ids[1], "b''c");
}

TEST_F(MessageStore, PurgesByTime) {
  auto early = text("e1", "erin", kMe, 100);
  auto late = text("l1", "frank", kMe, 900);
  auto lateToo = text("l2", "frank", kMe, 950);
  auto erinLate = text("e2", "erin", kMe, 800);
  for (const auto& m : {early, late, lateToo, erinLate}) ASSERT_TRUE(store_->saveInMessage(m));

  // Only e1, at 100, lies before 500. Erin's session keeps e2, so its counts drop from 2 to 1.
  EXPECT_TRUE(store_->deleteAllMessageBefore(500));
  EXPECT_FALSE(store_->hasMessage("e1"));
  auto erin = store_->loadIMSession(early->_sessionId);
  ASSERT_NE(erin, nullptr);
  EXPECT_EQ(erin->_sumCount, 1) << "remaining sessions are recomputed";
  EXPECT_EQ(erin->_unreadCount, 1);

  EXPECT_TRUE(store_->deleteAllIMSessionBefore(900));  // erin's session (updated 800) goes, with its message
  EXPECT_FALSE(store_->hasIMSession(early->_sessionId));
  EXPECT_FALSE(store_->hasMessage("e2"));
  // The purge of sessions goes by the session's update time, not by each message's: frank's was
  // updated at 950, so l1 stays with it.
  EXPECT_TRUE(store_->hasMessage("l1"));

  // A purge by time also removes the sessions it empties, unlike the deletion of a single message
  // by id, which leaves the session in place.
  EXPECT_TRUE(store_->deleteAllMessageBefore(10000));
  EXPECT_EQ(count("SELECT count(*) FROM tb_im_message"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM tb_im_session"), 0);
}

TEST_F(MessageStore, ReadFlags) {
  auto message = text("r1", "gina", kMe, 10);
  ASSERT_TRUE(store_->saveInMessage(message));
  EXPECT_TRUE(store_->setMessageIsRead(message));
  EXPECT_EQ(store_->loadIMSession(message->_sessionId)->_unreadCount, 0);
  // Saving the message as received once more undoes the read mark, and the session counts it as
  // unread again.
  ASSERT_TRUE(store_->saveInMessage(message));
  EXPECT_FALSE(store_->loadMessage("r1")->_isRead) << "stored again as received: unread";
  EXPECT_EQ(store_->loadIMSession(message->_sessionId)->_unreadCount, 1);

  auto burn = text("r2", "gina", kMe, 20);
  burn->setUserDataString(R"({"morvekMessageType":0})");
  // This kind of record keeps the whole JSON object, so commandId and burn go into the stored user
  // data.
  burn->_messageUserData = std::make_shared<MVMessageObjectUserData>(
      Json::parse(R"({"morvekMessageType":0,"commandId":"c","burn":true})"));
  ASSERT_TRUE(store_->saveInMessage(burn));
  // Marking the session does not mark each message in it: r2, with the fuller user data, becomes
  // read, while r1 with its plain record stays unread. One unread message is left.
  EXPECT_TRUE(store_->setSessionMessageIsRead(message->_sessionId));
  EXPECT_FALSE(store_->loadMessage("r1")->_isRead);
  EXPECT_TRUE(store_->loadMessage("r2")->_isRead);
  EXPECT_EQ(store_->loadIMSession(message->_sessionId)->_unreadCount, 1);
}

// The messages of the deleted session go with it, and ivy's session is left alone.
TEST_F(MessageStore, DeletingASessionTakesItsMessages) {
  auto message = text("d1", "hank", kMe, 10);
  ASSERT_TRUE(store_->saveInMessage(message));
  ASSERT_TRUE(store_->saveInMessage(text("d2", "ivy", kMe, 10)));
  EXPECT_TRUE(store_->deleteIMSession(message->_sessionId));
  EXPECT_FALSE(store_->hasMessage("d1"));
  EXPECT_TRUE(store_->hasMessage("d2"));
  EXPECT_TRUE(store_->deleteAllIMSession());
  EXPECT_EQ(count("SELECT count(*) FROM tb_im_message"), 0);
}

TEST_F(MessageStore, CachedGroupListIsOneSharedObject) {
  EXPECT_EQ(store_->groups(), nullptr);
  auto list = std::make_shared<MVIMDataManager::GroupList>();
  list->push_back(std::make_shared<MVFamilyGroupInfo>());
  store_->setGroups(list);
  // The store keeps the pointer it was given and not a copy, so emptying the list here empties the
  // cached one as well.
  list->clear();
  EXPECT_TRUE(MVIMDataManager::sharedManager()->groups()->empty());
}

// A received message the file refuses is not answered as kept, and why is
// the refusal the saving thread met (the messaging service's thread saves
// them): a row refused inside the save's transaction, a data folder that
// takes no change, a disk that fills (SQLite ends the transaction itself
// then, and the reason stays the disk's).
TEST_F(MessageStore, AReceivedMessageTheFileRefusesIsNotKeptAndSaysWhy) {
  enum class Fault { RowRefused, ReadOnlyFolder, DiskFull };
  struct Row {
    const char* name;
    Fault fault;
    StoreWriteFault said;
  };
  const Row rows[] = {
      {"a row refused", Fault::RowRefused, StoreWriteFault::none},
      {"a read-only data folder", Fault::ReadOnlyFolder, StoreWriteFault::readOnly},
      {"a full disk", Fault::DiskFull, StoreWriteFault::full},
  };
  // Each row gets ids and times of its own, such as k1 and r1 at 1000 and 1001, because all the
  // rows share one file.
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string kept = "k" + std::to_string(++n), refused = "r" + std::to_string(n);
    // Saved before the fault is set up. It creates the session that the refused message would
    // join, and it shows later that earlier data survives.
    ASSERT_TRUE(store_->saveInMessage(text(kept, "other", kMe, 1000u * static_cast<uint64_t>(n))));
    // Optional, so that a fault can begin inside the switch, last through the save and end at a
    // chosen point below.
    std::optional<testing_support::ScopedPermissionsHold> hold;
    std::optional<testing_support::ScopedFileSizeLimit> full;
    switch (row.fault) {
      case Fault::RowRefused:
        // A temporary trigger belongs to this connection and is not written to the file. ABORT
        // undoes the insert and makes the statement fail.
        ASSERT_TRUE(store_->db()->execute(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tb_im_message BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        break;
      case Fault::ReadOnlyFolder:
        // The hold is taken before the permissions change, and the store is opened again
        // afterwards so that it meets the folder in its read-only state.
        hold.emplace();
        testing_support::setFolderReadOnly(documents_.path(), true);
        MVIMDataManager::resetForTesting();
        store_ = MVIMDataManager::sharedManager();
        break;
      case Fault::DiskFull:
        // The limit is set with the store already open, so it is the save that runs into it and
        // not the opening.
        full.emplace(1);
        break;
    }
    bool answered = true;
    std::thread messaging([&] { answered = store_->saveInMessage(text(refused, "other", kMe, 1000u * static_cast<uint64_t>(n) + 1)); });
    // The join comes before answered is read, so the two threads never touch it at the same time.
    messaging.join();
    EXPECT_FALSE(answered) << "a message the file refused was answered as kept";
    // That the message is not kept, with the store's words.
    const std::optional<std::string> said = store_->takeUnsaidRefusal();
    ASSERT_TRUE(said);
    // The fault's words must be part of a longer sentence: this check wants them inside it, the
    // next one wants more than them alone.
    EXPECT_NE(said->find(storeWriteFaultText(row.said)), std::string::npos) << *said;
    EXPECT_NE(*said, storeWriteFaultText(row.said)) << "the words do not say that the message is not kept";
    // While the fault still holds, the kept message can be read, and the refused one is listed as
    // unkept under the same session.
    EXPECT_EQ(store_->unkeptInSession(store_->loadMessage(kept)->_sessionId).size(), 1u);
    // The faults end before the store is opened again: the limit is lifted, then the folder is
    // made writable, and then the hold goes.
    full.reset();
    if (row.fault == Fault::ReadOnlyFolder) testing_support::setFolderReadOnly(documents_.path(), false);
    hold.reset();
    if (row.fault == Fault::RowRefused) {
      // The trigger would otherwise refuse later inserts on this connection.
      ASSERT_TRUE(store_->db()->execute("DROP TRIGGER temp.refuse"));
    }
    // The reset and reopening make the two checks below read what the file really holds.
    MVIMDataManager::resetForTesting();
    store_ = MVIMDataManager::sharedManager();
    EXPECT_TRUE(store_->hasMessage(kept));
    EXPECT_FALSE(store_->hasMessage(refused));
  }
}

TEST(MessageStoreUnopenable, AnswersEmptyAndRetries) {
  testing_support::TempDir dir;
  // A plain file takes the place of the home folder, so no folder for the database can be made
  // under it.
  const auto blocker = dir / "not-a-folder";
  { std::ofstream(blocker.string()) << "x"; }
  {
    testing_support::ScopedEnv home("MORVEK_HOME", blocker.string().c_str());
    MVIMDataManager::resetForTesting();
    // A manager is returned even when the file cannot be opened. Its calls then answer false, null
    // or empty.
    auto store = MVIMDataManager::sharedManager();
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->saveInMessage(MVMessage::textMessageWithText("x")));
    EXPECT_EQ(store->loadMessage("x"), nullptr);
    EXPECT_TRUE(store->loadIMSession().empty());
    EXPECT_FALSE(store->hasIMSession("x"));
  }
  // No reset comes before the next request, so it is the manager itself that tries again. The
  // setting is declared after dir and therefore ends before the folder is removed.
  testing_support::ScopedEnv home("MORVEK_HOME", dir.str().c_str());
  EXPECT_TRUE(MVIMDataManager::sharedManager()->isOpen()) << "the next request opens the file again";
  // Drops the open store while its folder still exists.
  MVIMDataManager::resetForTesting();
}

}  // namespace message_store_test
