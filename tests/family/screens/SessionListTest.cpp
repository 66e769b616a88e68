// SPDX-License-Identifier: GPL-3.0-or-later
// The session list: the empty row, the titles from the family groups, the
// unread mark, the connection bar, opening a chat and the clean-up after
// the user was removed from a group.
#include <gtest/gtest.h>

#include "family/screens/ChatViewController.h"
#include "family/screens/SessionViewController.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "ui/kit/Storyboard.h"

namespace family_screens {
namespace {

using Sessions = SessionViewController;

// Fixture for the session list. Each test starts with user 8 logged in and the list controller on
// screen, then writes sessions and groups into the shared MVIMDataManager store. What the tests
// save shows in the rows only after refresh(), so fill the store first and refresh before reading
// rows.
class SessionListTest : public FamilyScreensTest {
 protected:
  void SetUp() override {
    FamilyScreensTest::SetUp();
    logInUser(8);
    list_ = std::dynamic_pointer_cast<SessionViewController>(ui::Storyboard::make("SessionViewController"));
    // A fatal failure here leaves SetUp before show() gets a null controller, and gtest then skips
    // the test body.
    ASSERT_TRUE(list_);
    show(list_);
  }
  void TearDown() override {
    list_.reset();
    FamilyScreensTest::TearDown();
  }

  // The tests pass falling times in the order they expect the rows: 5, 4, 3, 2 gives rows 0 to 3.
  // The ASSERT leaves only this helper when a save fails; the calling test runs on.
  void addSession(const std::string& id, bool isGroup, const std::string& other, int unread, uint64_t time) {
    auto s = std::make_shared<MVIMSession>();
    s->_sessionId = id;
    s->_local = "me";
    s->_other = other;
    s->_isGroup = isGroup;
    s->_unreadCount = unread;
    s->_updateTime = time;
    ASSERT_TRUE(MVIMDataManager::sharedManager()->saveIMSession(s));
  }
  // The store and the controller are handed the same list object, so both start from the same
  // group records.
  void setGroups(std::vector<Json> groups) {
    auto list = std::make_shared<MVIMDataManager::GroupList>();
    for (const auto& g : groups) list->push_back(MVFamilyGroupInfo::objectWithDictionary(g));
    MVIMDataManager::sharedManager()->setGroups(list);
    list_->setGroups(list);
  }
  // Re-reads the store as an appearance does.
  void refresh() {
    list_->viewWillAppear(false);
    settle();
  }
  ui::TableViewCellPtr row(int i) { return list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)); }
  std::string title(int i) {
    auto cell = row(i);
    auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(Sessions::kTitleTag)) : nullptr;
    return label ? label->text() : "<none>";
  }

  std::shared_ptr<SessionViewController> list_;
};

TEST_F(SessionListTest, WithoutSessionsOneQuietRow) {
  auto& table = *list_->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(table.rectForRow(ui::IndexPath::forRow(0, 0)).height(), 54);
  ASSERT_TRUE(ui::test::findLabel(*row(0), "暂无聊天消息"));
  // The text shows: it lies within its row, which cuts what reaches past it.
  auto* empty = ui::test::findLabel(*row(0), "暂无聊天消息");
  // The label's bounds are converted into the cell's coordinates first, since the two rectangles
  // compare only within one coordinate system.
  EXPECT_TRUE(row(0)->bounds().contains(empty->convertRect(empty->bounds(), row(0).get())));
  EXPECT_TRUE(ui::test::findLabel(*list_->linkView(), "连接中..."));
  ASSERT_TRUE(tap(*row(0)));
  settle();
  EXPECT_EQ(stack().size(), 1u);
  EXPECT_FALSE(table.separatorsShown());
  addSession("g42", true, "g42", 0, 2);
  refresh();
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(title(0), "");
  EXPECT_FALSE(table.separatorsShown());
  saveSnapshot("session-list.png");
}

TEST_F(SessionListTest, TitlesPicturesAndTheUnreadMark) {
  setGroups({group(42, "Family42", "g42", Json::array({member(2, "ann", "Ann"), member(1, "me", "Me", "Home")})),
             group(43, "Family43", "g43", Json::array({member(2, "ann", "Ann")})),
             group(44, "Club", "g44", Json::array({member(3, "cy", "Cy")}), 2)});
  addSession("g42", true, "g42", 3, 5);
  addSession("s-ann", false, "ann", 0, 4);
  addSession("s-cy", false, "cy", 0, 3);
  addSession("g99", true, "g99", 0, 2);
  refresh();
  struct Row {
    std::string title;
    bool picture;
    bool unread;
  };
  // Row 0 takes "Home" from the user's own entry in group 42, and its 3 unread messages show the
  // mark. Row 1 finds ann among the group members. Row 2 stays nameless: cy is listed only in
  // group 44, the one given type 2. Row 3 belongs to no known group, yet still has a group
  // picture.
  const std::vector<Row> rows = {{"Home", true, true}, {"Ann", false, false}, {"", false, false}, {"", true, false}};
  ASSERT_EQ(list_->tableView()->numberOfRowsInSection(0), 4);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    auto cell = row(static_cast<int>(i));
    ASSERT_TRUE(cell);
    EXPECT_EQ(title(static_cast<int>(i)), rows[i].title);
    auto* picture = dynamic_cast<ui::ImageView*>(cell->viewWithTag(Sessions::kPictureTag));
    ASSERT_TRUE(picture);
    EXPECT_EQ(!picture->image().isNull(), rows[i].picture);
    EXPECT_EQ(!cell->viewWithTag(Sessions::kUnreadTag)->isHidden(), rows[i].unread);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCell::Accessory::DisclosureIndicator);
  }
  // No number is shown with the mark.
  EXPECT_FALSE(ui::test::findLabel(*row(0), "3"));
}

TEST_F(SessionListTest, TheConnectionBar) {
  list_->loginIM();
  ASSERT_TRUE(waitFor([&] { return !list_->linkView(); }));
  // A refused login.
  me_->failLogin(171001);
  list_->loginIM();
  ASSERT_TRUE(waitFor([&] { return list_->linkView() != nullptr; }));
  EXPECT_TRUE(ui::test::findLabel(*list_->linkView(), "无法连接到服务器"));
  EXPECT_EQ(list_->linkView()->frame().height(), 45);
  // No messaging account: the failure at once.
  MVDataManager::sharedManager()->curUser()->_im_token = std::nullopt;
  EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey("im_token"));
  // Back to connected first, so the failure bar checked below must come from the login that
  // follows and not from the refused one before it.
  list_->updateLoginStates(Sessions::kConnected);
  list_->loginIM();
  settle();
  ASSERT_TRUE(list_->linkView());
  EXPECT_TRUE(ui::test::findLabel(*list_->linkView(), "无法连接到服务器"));
}

TEST_F(SessionListTest, OpeningAChat) {
  // ann is in both groups under different names. The second case expects group 43 and "Annie", so
  // the later group decides which record and name her chat opens with.
  setGroups({group(42, "Family42", "g42", Json::array({member(1, "me", "Me", "Home"), member(2, "ann", "Ann")})),
             group(43, "Family43", "g43", Json::array({member(2, "ann", "Annie")}))});
  addSession("g42", true, "g42", 0, 5);
  addSession("s-ann", false, "ann", 0, 4);
  refresh();
  struct Case {
    int row;
    int64_t group;
    std::string name;
  };
  for (const auto& c : std::vector<Case>{{0, 42, "Home"}, {1, 43, "Annie"}}) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(tap(*row(c.row)));
    settle();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->session()->_sessionId, list_->sessionList().at(static_cast<size_t>(c.row))->_sessionId);
    ASSERT_TRUE(chat->groupInfo());
    EXPECT_EQ(chat->groupInfo()->_id, c.group);
    EXPECT_EQ(chat->name(), c.name);
    // Back to the list, so that the next case taps a row of the visible table.
    nav_->pop(false);
    settle();
  }
}

TEST_F(SessionListTest, RemovedFromAGroup) {
  struct Case {
    const char* name;
    int type;
    int noticeType;
    bool groupStays;
  };
  // Notice type 5 is the removal. It clears the chats and the user's member entry for both group
  // types; only the type-2 group also leaves the stored list. Type 3 must leave everything as it
  // was.
  for (const auto& c : std::vector<Case>{{"a type-2 group leaves the list", 2, 5, false},
                                         {"a type-1 group stays", 1, 5, true},
                                         {"another notice changes nothing", 2, 3, true}}) {
    SCOPED_TRACE(c.name);
    // The user's own entry stands between the other members.
    setGroups({group(42, "Family42", "g42",
                     Json::array({member(2, "ann", "Ann"), member(1, "me", "Me"), member(3, "bob", "Bob")}), c.type)});
    addSession("g42", true, "g42", 0, 5);
    addSession("s-ann", false, "ann", 0, 4);
    addSession("s-bob", false, "bob", 0, 3);
    // zed is no member of the group, so this chat must outlive the removal that takes g42, s-ann
    // and s-bob.
    addSession("s-zed", false, "zed", 0, 2);
    refresh();
    auto notice = std::make_shared<MVIMGroupNotice>();
    notice->_groupId = "g42";
    notice->_type = c.noticeType;
    // Holds the group record itself, so its members can still be checked after the store has
    // dropped the group.
    auto kept = MVIMDataManager::sharedManager()->groups()->front();
    list_->onIMReceiveGroupNotice(notice);
    settle();
    auto store = MVIMDataManager::sharedManager();
    EXPECT_EQ(store->groups()->size(), c.groupStays ? 1u : 0u);
    if (c.noticeType == 5) {
      EXPECT_EQ(list_->sessionList().size(), 1u);
      EXPECT_TRUE(store->loadIMSession("s-zed"));
      // Only the user's entry is taken out of the middle; ann and bob keep their order.
      ASSERT_EQ(kept->_members->size(), 2u);
      EXPECT_EQ(kept->_members->at(0)->_im_token, "ann");
      EXPECT_EQ(kept->_members->at(1)->_im_token, "bob");
    } else {
      EXPECT_EQ(list_->sessionList().size(), 4u);
      EXPECT_EQ(kept->_members->size(), 3u);
    }
    // Empties the store, so that the session counts of the next case start from its own four.
    EXPECT_TRUE(store->deleteAllIMSession());
  }
}

}  // namespace
}  // namespace family_screens
