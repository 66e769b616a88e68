// SPDX-License-Identifier: GPL-3.0-or-later
// Every write of the message store (chats, memos, a hub's pictures and
// timers) refused because the disk is full is said as the full disk, in the
// words every screen uses for the store's refusals, not as a bare failure.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "hub/MVManagerData.h"
#include "platform/UserDefaults.h"
#include "store/WriteFailure.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace message_store_refusals_test {

// Runs writes of chats, memos, hub pictures and hub timers against a store whose file may not
// grow, and checks that each answers false and leaves the full disk as its reason. The fixture
// signs in an account in the user defaults and only then opens the shared store in a temporary
// Documents folder. One message is stored while there is still room; after that each row of the
// table does its write under a file size limit, and the fault text is read once the limit is
// lifted.
class MessageStoreRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(defaults_.str());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json("me-account")));
    // Drops a manager left by an earlier test, so that the next request opens the file in this
    // test's folder.
    MVIMDataManager::resetForTesting();
    store_ = MVIMDataManager::sharedManager();
    ASSERT_TRUE(store_->isOpen());
  }
  void TearDown() override {
    // The fixture's own pointer goes before the reset, so it does not keep the store alive while
    // the temporary folders are removed.
    store_.reset();
    MVIMDataManager::resetForTesting();
  }
  static std::shared_ptr<MVMessage> text(const std::string& id) {
    auto message = MVMessage::textMessageWithText("message " + id);
    message->_messageId = id;
    message->_from = "other";
    message->_to = "me-account";
    message->_timestamp = 1000;
    return message;
  }

  testing_support::DocumentsFolder documents_;
  testing_support::TempDir defaults_;
  std::shared_ptr<MVIMDataManager> store_;
};

TEST_F(MessageStoreRefusals, EveryWriteRefusedOnAFullDiskNamesTheFullDisk) {
  struct Row {
    const char* name;
    std::function<bool(MVIMDataManager&)> write;
  };
  const std::vector<Row> rows = {
      {"a received message", [](MVIMDataManager& s) { return s.saveInMessage(text("in-1")); }},
      {"a sent message", [](MVIMDataManager& s) { return s.saveOutMessage(text("out-1"), std::nullopt); }},
      {"a memo",
       [](MVIMDataManager& s) {
         auto memo = std::make_shared<MVManagerMemo>();
         memo->_title = "Plants";
         memo->_memo = "Water the plants";
         return s.saveMemo(memo);
       }},
      {"a hub's picture",
       [](MVIMDataManager& s) {
         auto pic = std::make_shared<MVManagerRemotePic>();
         pic->_commandId = "pic-1";
         return s.saveRemotePic(pic);
       }},
      {"a hub's timer",
       [](MVIMDataManager& s) {
         auto task = std::make_shared<MVManagerTimerRemote>();
         task->_commandId = "timer-1";
         return s.saveTimerRemote(task);
       }},
      {"a message read", [](MVIMDataManager& s) { return s.setMessageIsRead(text("kept")); }},
      {"a message deleted", [](MVIMDataManager& s) { return s.deleteMessageById(std::string("kept")); }},
  };
  // The last two rows need a stored message. Deleting an id that is not stored succeeds without a
  // change, so it would not meet the full disk.
  ASSERT_TRUE(store_->saveInMessage(text("kept")));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts as true, so only an answer of false from the write passes.
    bool written = true;
    {
      // The limit covers the write alone; the inner block lifts it before the checks and before
      // the next row.
      testing_support::ScopedFileSizeLimit full(1);
      written = row.write(*store_);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(store_->lastWriteFaultText(), storeWriteFaultText(StoreWriteFault::full));
  }
}

}  // namespace message_store_refusals_test
