// SPDX-License-Identifier: GPL-3.0-or-later
// The family tab as a user meets it: the id set-up on opening, the login
// bar, the group page with its rows and empty state, the reload on coming
// back, and the two pages under the segmented control.
#include <gtest/gtest.h>


#include "app/PeerActions.h"
#include "app/PeerOrders.h"
#include "fakes/FakeFamilyService.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVFamilyGroupParams.h"
#include "family/MVFamilyIdentity.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/JoinFamilyViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "family/screens/GroupViewController.h"
#include "family/screens/SessionViewController.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "platform/ProjectConstants.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/LoadFailureView.h"

namespace family_screens {
namespace {

class FamilyTabTest : public FamilyScreensTest {
 protected:
  std::shared_ptr<FamilyManagerViewController> open() {
    tab_ = std::dynamic_pointer_cast<FamilyManagerViewController>(ui::Storyboard::make("FamilyManagerViewController"));
    EXPECT_TRUE(tab_);
    show(tab_);
    return tab_;
  }
  GroupViewController& groups() { return *tab_->groupViewController(); }
  SessionViewController& sessions() { return *tab_->sessionViewController(); }
  std::vector<std::pair<std::string, std::string>> groupRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    auto& table = *groups().tableView();
    for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
      auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0));
      auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(GroupViewController::kNameTag)) : nullptr;
      auto* count = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(GroupViewController::kCountTag)) : nullptr;
      rows.emplace_back(name ? name->text() : "<none>", count ? count->text() : "<none>");
    }
    return rows;
  }
  void tapSegment(int index) {
    auto control = tab_->segmentedControl();
    tapAt(control->convertPoint(control->segmentFrame(index).center(), nullptr));
    // The pages scroll there, animated.
    advance(1);
    settle();
  }
  bool barShows(const std::string& text) {
    auto bar = sessions().linkView();
    return bar && ui::test::findLabel(*bar, text) != nullptr;
  }

  // The host of a family service group, logged in to messaging and in the
  // group's messaging group.
  std::shared_ptr<platform::LoopbackMessagingClient> hostInMessagingGroup(const fakes::FakeFamilyService::Group& group) {
    auto host = messaging_->makeClient();
    host->login(platform::im::LoginInfo{"family-host", 1, std::string(project::kMessagingAppKey),
                                        std::string(project::kMessagingAppToken)},
                nullptr);
    host->joinGroup(group.imToken, "", nullptr);
    return host;
  }
  // Joining from the tab's "+" with `code`, as far as the group card.
  void joinByCode(const std::string& code) {
    tab_->joinFamilyAction();
    settle();
    auto join = std::dynamic_pointer_cast<JoinFamilyViewController>(nav_->topViewController());
    ASSERT_TRUE(join);
    typeText(*join->codeTextField(), code);
    ASSERT_TRUE(tap(*join->submitButton()));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController()) != nullptr; }));
  }

  std::shared_ptr<FamilyManagerViewController> tab_;
};

TEST_F(FamilyTabTest, AKnownUserLogsInAndLoadsOnceThenAgainOnlyWhenShownAgain) {
  logInUser(8);
  server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array({group(42, "Home", "g42", nullptr)})));
  open();
  ASSERT_TRUE(waitFor([&] { return groups().groups() != nullptr && !sessions().linkView(); }));
  EXPECT_EQ(tab_->title(), "家人");
  EXPECT_EQ(posts("user/loadUserByOldId"), 0u);
  EXPECT_EQ(posts("quarrent/signUp4Iquendar"), 0u);
  EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), 1u);
  EXPECT_EQ(server_.requests().back().v2Params, (Json{{"user_id", 8}}));
  // The three hold one list object.
  EXPECT_EQ(groups().groups(), MVIMDataManager::sharedManager()->groups());
  EXPECT_EQ(sessions().groups(), groups().groups());

  // A screen on top and back: one more load.
  nav_->push(ui::Storyboard::make("JoinFamilyViewController"), false);
  settle();
  EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), 1u);
  nav_->pop(false);
  ASSERT_TRUE(waitForRequests(2));
  EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), 2u);
}

TEST_F(FamilyTabTest, AUserWithoutAFamilyIdIsConvertedAndSignedUp) {
  struct Case {
    const char* name;
    fakes::ScriptedReply conversion;
    bool signsUp;
    std::string storedUserId;
  };
  const std::vector<Case> cases = {
      {"converted", ok({{"id", 9}}), true, "9"},
      {"conversion failed: no sign-up as user 0", code(500), false, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server_.requestCount();
    auto user = logInUser(0, std::nullopt);
    server_.enqueue(kBase + "user/loadUserByOldId", c.conversion);
    if (c.signsUp)
      server_.enqueue(kBase + "quarrent/signUp4Iquendar",
                      ok({{"id", 70}, {"user_id", 9}, {"im_token", "me"}, {"name", "Ann"}}));
    server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array()));
    open();
    ASSERT_TRUE(waitForRequests(before + (c.signsUp ? 3 : 2)));
    const auto requests = server_.requests();
    EXPECT_EQ(requests.at(before).v2Params, (Json{{"user_id", "acc-1"}}));
    EXPECT_EQ(requests.at(before + 1).path, kBase + (c.signsUp ? "quarrent/signUp4Iquendar" : "quarrent/loadFamiliesByUserId"));
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.objectForKey("user_id"), Json(c.storedUserId));
    // The ids are on disk at once: a process ended now keeps them.
    const platform::UserDefaults onDisk(defaults.folder());
    EXPECT_EQ(onDisk.objectForKey("user_id"), Json(c.storedUserId));
    if (c.signsUp) {
      EXPECT_EQ(onDisk.objectForKey("member_id"), Json("70"));
    }
    if (c.signsUp) {
      EXPECT_EQ(unordered(requests.at(before + 1).v2Params),
                unordered(Json{{"user_id", 9}, {"name", "Ann"}, {"portrait_url", ""}}));
      EXPECT_EQ(defaults.objectForKey("member_id"), Json("70"));
      EXPECT_EQ(defaults.objectForKey("im_token"), Json("me"));
      EXPECT_EQ(user->_member_id, 70);
      EXPECT_EQ(user->_im_token, "me");
      ASSERT_TRUE(waitFor([&] { return !sessions().linkView(); }));
    } else {
      EXPECT_TRUE(barShows("无法连接到服务器"));
    }
    window().setRootViewController(nullptr);
    nav_.reset();
    tab_.reset();
    settle();
  }
}

TEST_F(FamilyTabTest, TheGroupPageShowsTheListOrTheEmptyState) {
  logInUser(8);
  const Json three = Json::array({member(1, "me", "Ann", "Home"), member(2, "bob", "Bob"), member(3, "cy", "Cy")});
  const Json list = Json::array({group(42, "Family42", "g42", three),
                                 group(43, "Family43", "g43", Json::array({member(1, "me", "Ann")})),
                                 group(44, "Family44", "g44", Json::array({member(2, "bob", "Bob")})),
                                 group(45, "Family45", "g45", nullptr)});
  server_.enqueue(kBase + "quarrent/loadFamiliesByUserId", ok(list));
  open();
  ASSERT_TRUE(waitFor([&] { return groups().groups() != nullptr; }));
  tapSegment(1);
  EXPECT_EQ(groupRows(), (std::vector<std::pair<std::string, std::string>>{
                             {"Home", "共3人"}, {"", "共1人"}, {"Family44", "共1人"}, {"Family45", "共0人"}}));
  EXPECT_TRUE(ui::test::isShown(*groups().tableView()));

  struct Case {
    const char* name;
    fakes::ScriptedReply reply;
    bool table;  // else the empty state
    int rows;
  };
  const std::vector<Case> cases = {
      {"a failed load changes nothing", code(12345), true, 4},
      {"an empty list: the empty state", ok(Json::array()), false, 0},
      {"no list: the empty state", ok(), false, 0},
      {"no list again", ok(), false, 0},
  };
  size_t loads = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kBase + "quarrent/loadFamiliesByUserId", c.reply);
    tab_->loadGroupInfo();
    ASSERT_TRUE(waitForRequests(++loads));
    EXPECT_EQ(ui::test::isShown(*groups().tableView()), c.table);
    if (c.table) {
      EXPECT_EQ(groups().tableView()->numberOfRowsInSection(0), c.rows);
    } else {
      ASSERT_TRUE(groups().emptyView());
      EXPECT_TRUE(ui::test::isShown(*groups().emptyView()));
      EXPECT_TRUE(!MVIMDataManager::sharedManager()->groups() || MVIMDataManager::sharedManager()->groups()->empty());
    }
  }
  saveSnapshot("family-tab-empty.png");
  // The empty state's button opens joining.
  EXPECT_EQ(tab_->scrollView()->contentOffset().x, tab_->scrollView()->bounds().width());
  ASSERT_TRUE(tap(*ui::test::findButton(*groups().emptyView(), "加入家庭")));
  settle();
  EXPECT_EQ(stack().back(), "JoinFamilyViewController");
}

TEST_F(FamilyTabTest, ThePagesFollowTheControlAndTheSwipe) {
  logInUser(8);
  server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array()));
  open();
  ASSERT_TRUE(waitForRequests(1));
  auto control = tab_->segmentedControl();
  EXPECT_EQ(control->sectionTitles(), (std::vector<std::string>{"聊天", "群组"}));
  EXPECT_EQ(control->frame(), ui::Rect(0, 0, window().bounds().width(), 32));
  EXPECT_EQ(tab_->scrollView()->frame().y(), 32);
  EXPECT_EQ(control->selectionIndicatorHeight(), 1);
  EXPECT_FALSE(control->isVerticalDividerEnabled());
  auto& scroll = *tab_->scrollView();
  const double width = scroll.bounds().width();
  // The pages come to rest on the group page.
  scroll.setContentOffset({width, 0}, false);
  tab_->scrollViewDidEndDecelerating(scroll);
  settle();
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), 1u);
  tapSegment(0);
  EXPECT_EQ(scroll.contentOffset().x, 0);
  tapSegment(1);
  EXPECT_EQ(scroll.contentOffset().x, width);
  saveSnapshot("family-tab-sessions.png");
}

// The chats page with stored conversations: each row is what shows at its
// place (nothing lies over it, such as the empty row the page showed before
// it read the store) and a tap on it opens its conversation.
TEST_F(FamilyTabTest, TheChatsPageShowsItsRowsAndEachOpensItsChat) {
  logInUser(8);
  server_.setDefault(kBase + "quarrent/loadFamiliesByUserId",
                     ok(Json::array({group(42, "Home", "g42", Json::array({member(7, "me", "Me", "Home")})),
                                     group(43, "Cottage", "g43", Json::array({member(7, "me", "Me", "Cottage")}))})));
  uint64_t time = 1700000000000;
  for (const char* groupId : {"g42", "g43"}) {
    auto message = MVMessage::textMessageWithText(std::string("hello ") + groupId);
    message->_from = "ann";
    message->_to = groupId;
    message->_isGroup = true;
    message->_timestamp = ++time;
    message->_messageId = std::string("stored-") + groupId;
    message->_messageState = 2;
    ASSERT_TRUE(MVIMDataManager::sharedManager()->saveInMessage(message));
  }
  open();
  // The rows take their titles from the groups' answer, read after the
  // request is seen.
  ASSERT_TRUE(waitFor([&] {
    return posts("quarrent/loadFamiliesByUserId") == 1 && groups().groups() != nullptr && !sessions().linkView();
  }));
  auto& table = *sessions().tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 2);
  saveSnapshot("family-tab-chats.png");
  // The latest conversation first, each titled with the user's name for it.
  const std::vector<std::pair<std::string, std::string>> rows{{"g43", "Cottage"}, {"g42", "Home"}};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const ui::IndexPath ip = ui::IndexPath::forRow(row, 0);
    auto cell = table.cellForRowAtIndexPath(ip);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(ui::test::findLabel(*cell, rows[static_cast<size_t>(row)].second));
    const ui::Rect rect = table.convertRect(table.rectForRow(ip), nullptr);
    for (const double x : {rect.minX() + 30, rect.midX(), rect.maxX() - 20}) {
      for (const double y : {rect.minY() + 10, rect.midY(), rect.maxY() - 5}) {
        ui::View* hit = window().hitTest({x, y});
        EXPECT_TRUE(hit && (hit == cell.get() || hit->isDescendantOf(cell.get()))) << x << ", " << y;
      }
    }
    tapAt(rect.center());
    settle();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->session()->_sessionId, rows[static_cast<size_t>(row)].first);
    nav_->pop(false);
    settle();
  }
}

TEST_F(FamilyTabTest, ANewUserJoinsTheFamilyPeersGroupByCode) {
  // No one logged in, no ids yet: the road of a first try with family-peer.
  fakes::FakeFamilyService service(server_);
  const auto demo = service.createGroup("Demo family", "family-host", "Host");
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && !sessions().linkView(); }));
  EXPECT_NE(platform::UserDefaults::standard().stringForKey("im_token"), std::nullopt);
  joinByCode(demo.code);
  auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->groupInfo()->_id, demo.id);
  EXPECT_FALSE(card->isLeave());
  EXPECT_EQ(stack(), (std::vector<std::string>{"FamilyManagerViewController", "TeamCardViewController"}));
  // Back on the tab: the group page lists the group.
  nav_->pop(false);
  ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") == 2; }));
  tapSegment(1);
  EXPECT_EQ(groupRows(), (std::vector<std::pair<std::string, std::string>>{{"Demo family", "共2人"}}));
  saveSnapshot("family-tab-joined.png");
}

// Against the family service's fake and the loopback messaging: a joined
// member edits the card (typed into the field; "changed" only once the
// service took it, a refusal told), chats, and leaves; the group page then
// lists no group, and neither service holds the member in the group.
// A list that could not be loaded is not "no family yet": the group page
// says what failed until a list comes.
TEST_F(FamilyTabTest, AGroupListThatCouldNotBeLoadedIsToldNotShownAsNoFamily) {
  logInUser(8);
  server_.enqueue(kBase + "quarrent/loadFamiliesByUserId", code(500));
  // A group chat kept from before: with no list, no group names it.
  auto message = MVMessage::textMessageWithText("hello g42");
  message->_from = "ann";
  message->_to = "g42";
  message->_isGroup = true;
  message->_timestamp = 1700000000001;
  message->_messageId = "stored-g42";
  message->_messageState = 2;
  ASSERT_TRUE(MVIMDataManager::sharedManager()->saveInMessage(message));
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && sessions().groupsUnreachable(); }));
  settle();
  // The chats page says that the server cannot be reached, although the
  // messaging login went through, and lists no nameless row.
  ASSERT_TRUE(sessions().linkView());
  EXPECT_TRUE(ui::test::findLabel(*sessions().linkView(), "无法连接到服务器"));
  EXPECT_TRUE(sessions().sessionList().empty());
  EXPECT_EQ(sessions().tableView()->numberOfRowsInSection(0), 1) << "only the quiet row";
  EXPECT_FALSE(MVIMDataManager::sharedManager()->groups()) << "nothing stored from a failed load";
  tapSegment(1);
  auto note = LoadFailureView::shownOver(*groups().view());
  ASSERT_TRUE(note);
  EXPECT_TRUE(ui::test::isShown(*note->failureLabel()));
  EXPECT_EQ(note->failureLabel()->text(), "获取群组信息失败");
  EXPECT_FALSE(groups().emptyView() && ui::test::isShown(*groups().emptyView()));

  server_.enqueue(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array({group(42, "Home", "g42", nullptr)})));
  const size_t before = server_.requestCount();
  tab_->loadGroupInfo();
  ASSERT_TRUE(waitForRequests(before + 1));
  ASSERT_TRUE(waitFor([&] { return groups().groups() != nullptr; }));
  EXPECT_FALSE(LoadFailureView::shownOver(*groups().view()));
  EXPECT_EQ(groupRows(), (std::vector<std::pair<std::string, std::string>>{{"Home", "共0人"}}));
  // Listed again, the chats page lifts its bar and lists the group's chat.
  EXPECT_FALSE(sessions().groupsUnreachable());
  EXPECT_FALSE(sessions().linkView());
  ASSERT_EQ(sessions().sessionList().size(), 1u);
  EXPECT_EQ(sessions().sessionList().front()->_sessionId, "g42");
  ASSERT_TRUE(MVIMDataManager::sharedManager()->groups());
  EXPECT_EQ(MVIMDataManager::sharedManager()->groups()->size(), 1u);
}

// Leaving the family service's group fails after the messaging group was
// left: the card says so, and "Leave family" tried again completes.
TEST_F(FamilyTabTest, ALeaveTheFamilyServiceRefusedIsToldAndCanBeTriedAgain) {
  fakes::FakeFamilyService service(server_);
  const auto demo = service.createGroup("Demo family", "family-host", "Host");
  auto host = hostInMessagingGroup(demo);
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && !sessions().linkView(); }));
  joinByCode(demo.code);
  auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
  ASSERT_TRUE(card);
  settle();
  auto tapLeave = [&] {
    const auto& right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    ASSERT_TRUE(tap(*right[0]));
  };

  server_.enqueue(kBase + "quarrent/quitFamily", code(500));
  tapLeave();
  ASSERT_TRUE(waitFor([&] { return !toasts(*card->view()).empty(); }));
  EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{"退出家庭失败"});
  EXPECT_EQ(nav_->topViewController(), card);
  EXPECT_EQ(service.group(demo.id)->members.size(), 2u);
  advance(3);

  // Out of the messaging group already: a message to the group is refused
  // there, and the chat shows it as not sent.
  ASSERT_TRUE(tap(*card->chatButton()));
  settle();
  auto chat = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
  ASSERT_TRUE(chat);
  auto& input = *chat->textInput()->internalTextView();
  typeText(input, "still here?");
  input.pressReturn();
  ASSERT_TRUE(waitFor([&] {
    const auto& shown = chat->messageArray();
    return !shown.empty() && shown.back() && shown.back()->_messageState != 1;
  }));
  EXPECT_EQ(chat->messageArray().back()->_messageState, -1) << "shown as not sent";
  nav_->pop(false);
  settle();

  tapLeave();
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<FamilyManagerViewController>(nav_->topViewController()) != nullptr; }));
  EXPECT_EQ(service.group(demo.id)->members.size(), 1u);
  EXPECT_EQ(messaging_->groupMembers(demo.imToken), std::vector<std::string>{"family-host"});
  host->logout(nullptr);
}

// A leave the family service refuses because it holds no such membership
// (it lost its groups in a restart, the user was removed, or it says so
// while it still lists the group): the user's groups are read again, and
// a group the service no longer lists is left as a leave the service
// agreed to; one it still lists is kept, and the failure said. Any other
// refusal is said as well. The application opened again shows what the
// service lists.
TEST_F(FamilyTabTest, ALeaveTheServiceNoLongerHoldsEndsOutOfTheFamily) {
  fakes::FakeFamilyService service(server_);
  enum class Holds { Restarted, Removed, NotAMemberSaid, NoSuchGroupSaid, OtherRefusal };
  struct Row {
    const char* name;
    Holds holds;
    bool out;  // the leave ends out of the family
  };
  // The same user each time, in a new group each time; the restart last
  // (the service forgets the user too).
  const Row rows[] = {
      {"the user removed from the group: not a member", Holds::Removed, true},
      {"\"not a member\" while the service lists the group", Holds::NotAMemberSaid, false},
      {"\"no such group\" while the service lists the group", Holds::NoSuchGroupSaid, false},
      {"another refusal", Holds::OtherRefusal, false},
      {"the service restarted: no such group or member", Holds::Restarted, true},
  };
  int round = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = "Family " + std::to_string(++round);
    const auto demo = service.createGroup(name, "family-host", "Host");
    auto host = hostInMessagingGroup(demo);
    const size_t loadsBefore = answers("quarrent/loadFamiliesByUserId");
    open();
    ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") == loadsBefore + 1; }));
    joinByCode(demo.code);
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
    ASSERT_TRUE(card);
    settle();
    switch (row.holds) {
      case Holds::Restarted:
        service.restart();
        service.createGroup(name, "family-host", "Host");
        break;
      case Holds::Removed: service.removeMember(demo.id, MVFamilyIdentity::current().memberId); break;
      case Holds::NotAMemberSaid: server_.enqueue(kBase + "quarrent/quitFamily", code(MVFamilyClient::kNotAMember)); break;
      case Holds::NoSuchGroupSaid: server_.enqueue(kBase + "quarrent/quitFamily", code(MVFamilyClient::kNoSuchGroup)); break;
      case Holds::OtherRefusal: server_.enqueue(kBase + "quarrent/quitFamily", code(12345)); break;
    }
    const size_t loadsAtLeave = posts("quarrent/loadFamiliesByUserId");
    card->leaveTeamAction();
    if (row.out) {
      // The list the leave read, as the tab comes back.
      std::shared_ptr<MVIMDataManager::GroupList> listedAtLeave;
      ASSERT_TRUE(waitFor([&] {
        if (nav_->topViewController() != tab_) return false;
        if (!listedAtLeave) listedAtLeave = MVIMDataManager::sharedManager()->groups();
        return true;
      })) << "the card stays";
      // Shown again, the tab reads the groups again, and lists the group no
      // more.
      ASSERT_TRUE(listedAtLeave);
      ASSERT_TRUE(waitFor([&] { return groups().groups() && groups().groups() != listedAtLeave; }));
      EXPECT_EQ(posts("quarrent/loadFamiliesByUserId") - loadsAtLeave, 2u);
      ASSERT_TRUE(groups().groups());
      for (const auto& g : *groups().groups()) EXPECT_NE(g->_id, demo.id) << "the tab still lists the group";
      EXPECT_TRUE(toasts(*card->view()).empty());
      EXPECT_TRUE(card->isLeave());
      EXPECT_FALSE(MVIMDataManager::sharedManager()->loadIMSession(demo.imToken)) << "the group chat stays";
      for (const auto& g : *MVIMDataManager::sharedManager()->groups())
        EXPECT_NE(g->_id, demo.id) << "the group is still listed";
    } else {
      ASSERT_TRUE(waitFor([&] { return !toasts(*card->view()).empty(); }));
      EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{"退出家庭失败"});
      EXPECT_EQ(nav_->topViewController(), card);
      EXPECT_FALSE(card->isLeave());
      ASSERT_TRUE(MVIMDataManager::sharedManager()->groups());
      const auto& kept = *MVIMDataManager::sharedManager()->groups();
      EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const auto& g) { return g->_id == demo.id; }));
      // The groups are read again only for a refusal of a membership.
      EXPECT_EQ(posts("quarrent/loadFamiliesByUserId") - loadsAtLeave, row.holds == Holds::OtherRefusal ? 0u : 1u);
    }
    advance(3);

    // Opened again: the group page shows what the service lists.
    window().setRootViewController(nullptr);
    nav_.reset();
    tab_.reset();
    MVIMDataManager::sharedManager()->setGroups(nullptr);
    MVFamilyClient::resetForTesting();
    settle();
    const size_t loads = posts("quarrent/loadFamiliesByUserId");
    open();
    // Asked once, and the answer shown.
    ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == loads + 1 && groups().groups(); }));
    EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), loads + 1);
    tapSegment(1);
    const auto shown = groupRows();
    const bool listed = std::any_of(shown.begin(), shown.end(), [&](const auto& r) { return r.first == name; });
    EXPECT_EQ(listed, !row.out);
    if (row.holds == Holds::Restarted) {
      // The restarted service lists none of the user's groups.
      EXPECT_TRUE(shown.empty());
      ASSERT_TRUE(groups().emptyView());
      EXPECT_TRUE(ui::test::isShown(*groups().emptyView()));
    }
    host->logout(nullptr);
    window().setRootViewController(nullptr);
    nav_.reset();
    tab_.reset();
    settle();
  }
}

// After a restart the family service no longer knows the account the
// application keeps, and refuses a join with it. The join sets the account
// up again, as a login does, and joins as the new member; where the service
// makes no new account either, the join page says so and what to do rather
// than staying on the page without a word.
TEST_F(FamilyTabTest, AJoinWithAnAccountTheRestartedServiceNoLongerKnowsSetsItUpAgain) {
  struct Row {
    const char* name;
    bool signUpRefused;
  };
  for (const Row& row : {Row{"set up again and joined", false}, Row{"no account made: said", true}}) {
    SCOPED_TRACE(row.name);
    // Each row's service numbers its groups from the start again: the
    // groups the row before read are forgotten, as by a fresh start, or the
    // join page would open one of them by its id in place of joining.
    MVIMDataManager::sharedManager()->setGroups(nullptr);
    fakes::FakeFamilyService service(server_);
    const auto before = service.createGroup("Family 1", "family-host", "Host");
    auto host = hostInMessagingGroup(before);
    const size_t loads = answers("quarrent/loadFamiliesByUserId");
    open();
    ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") == loads + 1; }));
    joinByCode(before.code);
    ASSERT_TRUE(std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController()));
    nav_->popToRoot(false);
    settle();
    const int64_t kept = MVFamilyIdentity::current().memberId;
    ASSERT_NE(kept, 0);

    // The restarted service holds a group again (under other ids than the
    // one the application keeps in its list), but not the user.
    service.restart();
    service.createGroup("Family 1", "family-host", "Host");
    const auto after = service.createGroup("Family 2", "family-host", "Host");
    ASSERT_NE(after.id, before.id);
    auto afterHost = hostInMessagingGroup(after);
    // Refused for whichever road asks first (the tab may set the account
    // up too once the messaging account is forgotten).
    if (row.signUpRefused)
      for (int i = 0; i < 3; ++i) server_.enqueue(kBase + "quarrent/signUp4Iquendar", code(500));
    tab_->joinFamilyAction();
    settle();
    auto join = std::dynamic_pointer_cast<JoinFamilyViewController>(nav_->topViewController());
    ASSERT_TRUE(join);
    typeText(*join->codeTextField(), after.code);
    ASSERT_TRUE(tap(*join->submitButton()));
    if (!row.signUpRefused) {
      ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController()) != nullptr;
      })) << "the join ends elsewhere; the page says: "
          << (toasts(*join->view()).empty() ? std::string("nothing") : toasts(*join->view()).back());
      EXPECT_EQ(service.group(after.id)->members.size(), 2u);
      EXPECT_NE(MVFamilyIdentity::current().memberId, kept);
      EXPECT_NE(MVFamilyIdentity::current().memberId, 0);
    } else {
      ASSERT_TRUE(waitFor([&] { return !toasts(*join->view()).empty(); })) << "the join page says nothing";
      EXPECT_EQ(toasts(*join->view()), std::vector<std::string>{"家庭服务已不认识您的账号，请重新登录后再加入"});
      EXPECT_EQ(nav_->topViewController(), join);
      EXPECT_FALSE(ui::ProgressHUD::HUDForView(join->view().get()) &&
                   ui::ProgressHUD::HUDForView(join->view().get())->mode() != ui::ProgressHUD::Mode::Text)
          << "a spinner stays over the page";
      EXPECT_EQ(service.group(after.id)->members.size(), 1u);
    }
    afterHost->logout(nullptr);
    host->logout(nullptr);
    window().setRootViewController(nullptr);
    nav_.reset();
    tab_.reset();
    settle();
  }
}

TEST_F(FamilyTabTest, JoinEditChatAndLeaveAgainstTheFamilyService) {
  fakes::FakeFamilyService service(server_);
  const auto demo = service.createGroup("Demo family", "family-host", "Host");
  auto host = hostInMessagingGroup(demo);
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && !sessions().linkView(); }));
  const std::string me = platform::UserDefaults::standard().stringForKey("im_token").value_or("");
  joinByCode(demo.code);
  auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
  ASSERT_TRUE(card);
  auto cardToasts = [&] { return toasts(*card->view()); };
  auto nameOnService = [&]() -> std::string {
    std::optional<std::string> name;
    bool done = false;
    MVFamilyClient::sharedClient().loadGroup(demo.id, [&](int32_t, const std::shared_ptr<MVFamilyGroupInfo>& g) {
      if (g && g->_members)
        for (const auto& m : *g->_members)
          if (m && m->_im_token == me) name = m->_name;
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return name.value_or("<none>");
  };

  // The name typed into the field reaches the service.
  ASSERT_TRUE(tap(*card->editNameBtn()));
  card->nameTextField()->setText("");
  ASSERT_TRUE(tap(*card->nameTextField()));
  typeText(*card->nameTextField(), "Anna");
  ASSERT_TRUE(tap(*card->editNameBtn()));
  ASSERT_TRUE(waitFor([&] { return !cardToasts().empty(); }));
  EXPECT_EQ(cardToasts(), std::vector<std::string>{"修改群名片成功"});
  EXPECT_EQ(nameOnService(), "Anna");
  advance(3);

  // The chat: a text reaches the host.
  ASSERT_TRUE(tap(*card->chatButton()));
  settle();
  auto chat = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
  ASSERT_TRUE(chat);
  auto& input = *chat->textInput()->internalTextView();
  typeText(input, "hello host");
  input.pressReturn();
  ASSERT_TRUE(waitFor([&] {
    const auto& shown = chat->messageArray();
    return !shown.empty() && shown.back() && shown.back()->_messageState == 0;
  }));
  nav_->pop(false);
  settle();

  // The service refuses an edit (the member left the group from another
  // copy): the user's groups no longer list it, and the card closes at
  // once and says so, the note unchanged.
  std::optional<int32_t> left;
  MVFamilyClient::sharedClient().quitGroup(MVFamilyIdentity::current().memberId, demo.id,
                                           [&left](int32_t code) { left = code; });
  ASSERT_TRUE(waitFor([&] { return left.has_value(); }));
  ASSERT_EQ(*left, MVFamilyClient::kSuccess);
  ASSERT_TRUE(tap(*card->editRemarkBtn()));
  card->remarkTextField()->setText("");
  typeText(*card->remarkTextField(), "Nest");
  ASSERT_TRUE(tap(*card->editRemarkBtn()));
  ASSERT_TRUE(waitFor([&] { return nav_->topViewController() == tab_; })) << "the card stays";
  EXPECT_EQ(toastsShown(), std::vector<std::string>{"您已不在这个家庭群组中"});
  EXPECT_FALSE(service.group(demo.id)->members.size() > 1) << "the user is back in the group";
  advance(3);
  // Back in the group by its code, to leave it from its card.
  joinByCode(demo.code);
  card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
  ASSERT_TRUE(card);
  settle();

  // Leaving: the messaging group, then the family service's group.
  card->leaveTeamAction();
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<FamilyManagerViewController>(nav_->topViewController()) != nullptr; }));
  const auto members = messaging_->groupMembers(demo.imToken);
  EXPECT_EQ(members, std::vector<std::string>{"family-host"});
  ASSERT_TRUE(service.group(demo.id));
  EXPECT_EQ(service.group(demo.id)->members.size(), 1u);
  ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") >= 2; }));
  tapSegment(1);
  EXPECT_TRUE(groupRows().empty());
  ASSERT_TRUE(groups().emptyView());
  EXPECT_TRUE(ui::test::isShown(*groups().emptyView())) << "no family left: the page offers joining";
  EXPECT_FALSE(MVIMDataManager::sharedManager()->loadIMSession(demo.imToken)) << "the group chat went";
  host->logout(nullptr);
}

// A name or note changed while the family service is paused: the card says
// the change failed, and the user leaves the card before the service comes
// back. No page owns the change: the run follows it, and once the service
// holds it the late words are said on the tab, once; the group the tab
// lists holds the change. A newer change of the same field replaces the
// older one: only the newer is followed.
TEST_F(FamilyTabTest, AChangeTheServiceTookAfterTheCardWasLeftIsSaidOnTheTab) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  struct Row {
    const char* name;
    PeerAction action;
    const char* op;
    bool twice;  // a second change of the field before the service is back
  };
  const Row rows[] = {
      {"note", PeerAction::FamilyGroupNote, "quarrent/modifyFamilyAlias", false},
      {"name", PeerAction::FamilyGroupCard, "quarrent/modifyFamilyMemberName", false},
      {"note changed twice", PeerAction::FamilyGroupNote, "quarrent/modifyFamilyAlias", true},
  };
  fakes::FakeFamilyService service(server_);
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && !sessions().linkView(); }));
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto demo = service.createGroup("Family " + std::to_string(++n), "family-host", "Host");
    joinByCode(demo.code);
    std::weak_ptr<TeamCardViewController> left;
    const bool note = row.action == PeerAction::FamilyGroupNote;
    const std::string typed = (note ? "Nest " : "Nan ") + std::to_string(n);
    {
      auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
      ASSERT_TRUE(card);
      settle();
      left = card;
      service.pauseAt(row.op);
      ui::TextField& field = note ? *card->remarkTextField() : *card->nameTextField();
      ui::Button& button = note ? *card->editRemarkBtn() : *card->editNameBtn();
      for (int i = row.twice ? 2 : 1; i > 0; --i) {
        ASSERT_TRUE(tap(button));
        field.setText("");
        typeText(field, i == 1 ? typed : "older " + typed);
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(waitFor([&] { return !toasts(*card->view()).empty(); })) << "nothing was said";
        // Sent and not answered: not said to fail.
        EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{peer_actions::said(row.action, Said::Unanswered)});
        advance(3);
      }
      // Back to the tab: the card goes.
      nav_->popToRoot(false);
      settle();
    }
    EXPECT_TRUE(left.expired()) << "something holds the card";
    EXPECT_EQ(nav_->topViewController(), tab_);
    advance(3);
    service.resume();
    const int64_t me = MVFamilyIdentity::current().memberId;
    const auto heldByService = [&] {
      for (const auto& m : service.groupRecord(demo.id).value("members", Json::array()))
        if (m.value("member_id", int64_t{0}) == me) return m.value(note ? "family_alias" : "name", std::string());
      return std::string();
    };
    EXPECT_EQ(heldByService(), typed) << "the service took the change";
    EXPECT_TRUE(toastsShown().empty());
    // The run reads the service again once it is heard from, or once the
    // change's time comes: the clock moves a second at a time until the
    // read goes out (the words stay long enough to be looked at then).
    const size_t readsBefore = posts("quarrent/loadFamily");
    for (int i = 0; i < 2 * peer_orders::Ledger::kCheckSeconds && toastsShown().empty() &&
                    posts("quarrent/loadFamily") == readsBefore;
         ++i)
      advance(1);
    ASSERT_TRUE(waitFor([&] { return !toastsShown().empty(); })) << "the late words were not said";
    EXPECT_EQ(toastsShown(), std::vector<std::string>{peer_actions::said(row.action, Said::MadeLate)});
    EXPECT_EQ(toasts(*tab_->view()), toastsShown()) << "said on the tab";
    // The tab's record of the group holds it.
    auto cached = MVIMDataManager::sharedManager()->groups();
    ASSERT_TRUE(cached);
    const auto group = std::find_if(cached->begin(), cached->end(), [&](const auto& g) { return g && g->_id == demo.id; });
    ASSERT_NE(group, cached->end());
    const auto mine = (*group)->member(me);
    ASSERT_TRUE(mine);
    EXPECT_EQ((note ? mine->_family_alias : mine->_name).value_or(""), typed);
    // Said once: the change is no longer followed.
    const size_t reads = posts("quarrent/loadFamily");
    advance(10);
    EXPECT_TRUE(toastsShown().empty());
    advance(peer_orders::Ledger::kCheckSeconds * 3);
    loop().runUntil([] { return false; }, 200);
    settle();
    EXPECT_EQ(posts("quarrent/loadFamily"), reads) << "the change is still read";
    EXPECT_TRUE(toastsShown().empty()) << "said twice";
    EXPECT_EQ(peer_orders::Ledger::shared().held(), 0u);
    if (HasFatalFailure()) return;
  }
}

// The family actions of the list of peer actions against the family
// service's fake, with the service paused at the action's request and
// resumed after the page gave up on it, and with it stopped there and
// started again: once the page has read the service again, what it shows
// is what the service holds, and the words say what the service did (the
// late answer's words when it took the change, nothing more when it did
// not). A field the user typed into keeps the typed text either way.
TEST_F(FamilyTabTest, EveryFamilyActionEndsOnWhatTheServiceHoldsAndSaysWhatItDid) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  enum class Road { Card, Note, Join, Leave, Elsewhere };
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
  const auto roadOf = [](PeerAction action) {
    switch (action) {
      case PeerAction::FamilyGroupCard: return Road::Card;
      case PeerAction::FamilyGroupNote: return Road::Note;
      case PeerAction::FamilyJoin: return Road::Join;
      case PeerAction::FamilyLeave: return Road::Leave;
      // The picture road needs the object storage: TeamCardTest runs it.
      case PeerAction::FamilyPortrait:
      // Other peers' actions.
      case PeerAction::SocketThermostatSwitch:
      case PeerAction::SocketThermostatTemperature:
      case PeerAction::SocketSleepCurve:
      case PeerAction::SocketTimerSave:
      case PeerAction::SocketDelayTimerSave:
      case PeerAction::SocketTimerDelete:
      case PeerAction::SocketTimerSwitch:
      case PeerAction::SocketUsb:
      case PeerAction::SocketRepeat:
      case PeerAction::SocketRename:
      case PeerAction::HubMemo:
      case PeerAction::HubTimerAdd:
      case PeerAction::HubTimerEdit:
      case PeerAction::HubTimerSwitch:
      case PeerAction::BoxSetUp:
        return Road::Elsewhere;
    }
    return Road::Elsewhere;
  };
#pragma GCC diagnostic pop
  const auto opOf = [](Road road) -> std::string {
    switch (road) {
      case Road::Card: return "quarrent/modifyFamilyMemberName";
      case Road::Note: return "quarrent/modifyFamilyAlias";
      case Road::Join: return "quarrent/joinFamily";
      case Road::Leave: return "quarrent/quitFamily";
      case Road::Elsewhere: break;
    }
    return "";
  };

  fakes::FakeFamilyService service(server_);
  open();
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/loadFamiliesByUserId") == 1 && !sessions().linkView(); }));
  int ran = 0;
  int groups = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const Road road = roadOf(action);
    if (road == Road::Elsewhere) continue;
    for (bool paused : {true, false}) {
      SCOPED_TRACE(std::string(peer_actions::peerAction(action).name) +
                   (paused ? "; paused, then resumed" : "; stopped, then started again"));
      const auto demo = service.createGroup("Family " + std::to_string(++groups), "family-host", "Host");
      std::shared_ptr<TeamCardViewController> card;
      if (road != Road::Join) {
        joinByCode(demo.code);
        card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
        ASSERT_TRUE(card);
        settle();
      }
      const int64_t me = MVFamilyIdentity::current().memberId;
      // What the service holds of the user in the group: absent when not in it.
      const auto held = [&]() -> std::optional<Json> {
        const Json group = service.groupRecord(demo.id);
        for (const auto& m : group.value("members", Json::array()))
          if (m.value("member_id", int64_t{0}) == me) return m;
        return std::nullopt;
      };
      const std::optional<Json> before = held();
      if (paused) service.pauseAt(opOf(road));
      else service.stopAt(opOf(road));

      std::shared_ptr<ui::ViewController> page = card;
      const std::string typed = road == Road::Card ? "Nan " + std::to_string(groups) : "Nest " + std::to_string(groups);
      if (road == Road::Card || road == Road::Note) {
        ui::TextField& field = road == Road::Note ? *card->remarkTextField() : *card->nameTextField();
        ui::Button& button = road == Road::Note ? *card->editRemarkBtn() : *card->editNameBtn();
        ASSERT_TRUE(tap(button));
        field.setText("");
        typeText(field, typed);
        ASSERT_TRUE(tap(button));
      } else if (road == Road::Leave) {
        const auto& right = nav_->navigationBar()->rightViews();
        ASSERT_FALSE(right.empty());
        ASSERT_TRUE(tap(*right[0]));
      } else {
        tab_->joinFamilyAction();
        settle();
        auto join = std::dynamic_pointer_cast<JoinFamilyViewController>(nav_->topViewController());
        ASSERT_TRUE(join);
        typeText(*join->codeTextField(), demo.code);
        ASSERT_TRUE(tap(*join->submitButton()));
        page = join;
      }
      ASSERT_TRUE(waitFor([&] { return !toasts(*page->view()).empty(); })) << "nothing was said";
      // Paused, the service took the request and gave no answer: it may
      // still make the change. Stopped, nothing took it: it failed.
      EXPECT_EQ(toasts(*page->view()),
                std::vector<std::string>{peer_actions::said(action, paused ? Said::Unanswered : Said::Failed)});
      const double sinceFailure = 3;
      advance(sinceFailure);

      if (paused) service.resume();
      else service.start();
      const std::optional<Json> after = held();
      const bool took = after != before;
      EXPECT_EQ(took, paused) << "what the service did";
      // The page reads the service again a while later: the clock goes to
      // that read and no further, or an answer that comes while it moves
      // would have its words gone before they are looked at. A join or a
      // leave the stopped service refused is over: nothing is read for it.
      const bool readsAgain = paused || road == Road::Card || road == Road::Note;
      const size_t requests = server_.requestCount();
      advance(peer_orders::Ledger::kCheckSeconds - sinceFailure);
      if (readsAgain) {
        ASSERT_TRUE(waitForRequests(requests + 1)) << "the service was not read again";
      } else {
        settle();
      }
      // What is said on the page it ends on, or on its stack.
      const auto said = [&] {
        auto texts = toasts(*nav_->topViewController()->view());
        for (const auto& text : toasts(*nav_->view())) texts.push_back(text);
        return texts;
      };
      std::vector<std::string> words;
      if (took) {
        words.push_back(peer_actions::said(action, Said::MadeLate));
        waitFor([&] { return !said().empty(); });  // once the read's answer is in
      }
      auto top = nav_->topViewController();
      EXPECT_EQ(said(), words);

      switch (road) {
        case Road::Card:
        case Road::Note: {
          const char* key = road == Road::Card ? "name" : "family_alias";
          const auto mine = card->groupInfo() && card->groupInfo()->_members
                                ? *std::find_if(card->groupInfo()->_members->begin(),
                                                card->groupInfo()->_members->end(),
                                                [&](const auto& m) { return m && m->_member_id == me; })
                                : nullptr;
          ASSERT_TRUE(mine);
          const auto shown = road == Road::Card ? mine->_name : mine->_family_alias;
          EXPECT_EQ(shown.value_or(""), after ? after->value(key, std::string()) : "") << "the card's record";
          ui::TextField& field = road == Road::Note ? *card->remarkTextField() : *card->nameTextField();
          EXPECT_EQ(field.text(), typed) << "the typed text is kept";
          EXPECT_EQ(top, card);
          break;
        }
        case Road::Join: {
          auto shown = std::dynamic_pointer_cast<TeamCardViewController>(top);
          EXPECT_EQ(shown != nullptr, after.has_value()) << "the group's card shows when the user is in the group";
          if (shown) { EXPECT_EQ(shown->groupInfo()->_id, demo.id); }
          if (!shown) { EXPECT_EQ(top, page) << "the join page stays"; }
          break;
        }
        case Road::Leave: {
          EXPECT_EQ(top == card, after.has_value()) << "the card stays while the user is in the group";
          auto cached = MVIMDataManager::sharedManager()->groups();
          const bool listed = cached && std::any_of(cached->begin(), cached->end(),
                                                    [&](const auto& g) { return g && g->_id == demo.id; });
          EXPECT_EQ(listed, after.has_value()) << "the group list";
          break;
        }
        case Road::Elsewhere: break;
      }
      advance(3);
      nav_->popToRoot(false);
      settle();
      ++ran;
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(ran, 8) << "the family actions run here, twice each";
}

}  // namespace
}  // namespace family_screens
