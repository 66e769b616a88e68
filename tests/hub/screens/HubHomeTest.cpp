// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's page as a user meets it: the login and its bar, the picture
// buttons, the hub becoming the emitter, and where each button leads.
#include <algorithm>
#include <cmath>

#include "HubScreensFixture.h"
#include "fakes/ScriptedEmitter.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/SessionViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "hub/screens/MVManagerViewController.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Label.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/LoadFailureView.h"

namespace hub_screens {
namespace {

// Drives the hub's page against a scripted login and a family service, and checks what the user
// sees and what shared state is left behind. A test picks a hub with chooseHub, sets up the
// login's outcome if it should not simply succeed, and then makes the page, because the login
// starts with the page. Results are read from the page's state and bar, the sender's current
// device, the posted notifications and the navigation stack. The helpers read page_, so a page
// must exist before barSays is called.
class HubHomeTest : public HubScreensTest {
 protected:
  // Replaces page_ on each call, so a loop over several hubs looks at the newest page. Tests read
  // the login's result straight after this returns; one that needs the state before the answer has
  // to build the page itself.
  std::shared_ptr<MVManagerViewController> open() {
    page_ = std::dynamic_pointer_cast<MVManagerViewController>(ui::Storyboard::make("MVManagerViewController"));
    EXPECT_TRUE(page_);
    show(page_);
    return page_;
  }
  // A bar counts only while it is attached to a superview. A view the page still holds but has
  // taken off the screen therefore reads as no bar.
  bool barSays(const std::string& text) {
    auto bar = page_->connectStateView();
    return bar && bar->superview() && ui::test::findLabel(*bar, text) != nullptr;
  }
  static bool shows(const std::shared_ptr<ui::Button>& button, const char* picture) {
    return button && button->currentImage().sameAs(ui::Image::named(picture));
  }
  // Asks the shared sender again at each call, so the result follows a change the page has made
  // since the last look.
  std::shared_ptr<MVIrDevice> emitter() { return MVDataManager::sharedManager()->irSender()->device(); }

  std::shared_ptr<MVManagerViewController> page_;
};

// Opens the page once for each hub type and checks which buttons exist, then opens it again for
// type 1 and checks exact frames. Type 2 has no remote, picture or timer button, so its health and
// memo row moves up to sit under the family button.
TEST_F(HubHomeTest, ButtonsByHubTypeWithTheirGeometry) {
  struct Row {
    int32_t type;
    // Whether the three function buttons and their names are expected; the checks compare presence
    // with this flag, so absence is tested by the same lines.
    bool functions;
  };
  for (const Row& row : {Row{1, true}, Row{2, false}}) {
    SCOPED_TRACE(row.type);
    chooseHub(row.type);
    open();
    EXPECT_EQ(page_->title(), "Morvek管家");
    EXPECT_NE(ui::test::findLabel(*page_->view(), "家人聊天"), nullptr);
    EXPECT_EQ(page_->remoteBtn() != nullptr, row.functions);
    EXPECT_EQ(ui::test::findLabel(*page_->view(), "远程红外遥控") != nullptr, row.functions);
    EXPECT_EQ(ui::test::findLabel(*page_->view(), "远程拍照") != nullptr, row.functions);
    EXPECT_EQ(ui::test::findLabel(*page_->view(), "定时红外遥控") != nullptr, row.functions);
    // The health centre and the memos, for every hub, on the row after the
    // last one, and enabled before any login.
    const double m = std::floor(platform::deviceProfile().width * 0.15);
    // The lowest name above the health and memo row: the timer's when the functions are there,
    // otherwise the chats'. The row's position is measured from this label, so it must be found
    // before going on.
    auto* above = ui::test::findLabel(*page_->view(), row.functions ? "定时红外遥控" : "家人聊天");
    ASSERT_TRUE(above);
    for (const auto& [button, label] : {std::pair{page_->healthBtn(), "家人健康"}, std::pair{page_->memoBtn(), "备忘录"}}) {
      SCOPED_TRACE(label);
      ASSERT_TRUE(button);
      EXPECT_TRUE(button->isEnabled());
      // Half a margin separates a name from the next row. On a device 375 wide, m is floor(56.25)
      // = 56, so the button starts 28 below the name above it. Both buttons are held to the same
      // y, which makes them one row.
      EXPECT_EQ(button->frame().y(), above->frame().maxY() + m / 2);
      auto* text = ui::test::findLabel(*page_->view(), label);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->frame().y(), button->frame().maxY() + 10);
      // The name's lower edge has to fit within the page's height, even for the hub type with the
      // most rows.
      EXPECT_LE(text->frame().maxY(), page_->view()->bounds().height());
    }
    EXPECT_EQ(page_->healthBtn()->frame().x(), page_->familyBtn()->frame().x());
  }
  const double w = page_->view()->bounds().width();
  chooseHub(1);
  open();
  const double m = std::floor(platform::deviceProfile().width * 0.15);
  // The margin comes from the device's width and the side from the page's. With both at 400, m is
  // 60 and the side is 110: the left button spans 60 to 170, the right one starts at 400 - 60 -
  // 110 = 230, and the name below starts at 60 + 110 + 10 = 180.
  const double side = 0.275 * w;
  EXPECT_EQ(page_->familyBtn()->frame(), ui::Rect(m, m, side, side));
  EXPECT_EQ(page_->remoteBtn()->frame(), ui::Rect(w - m - side, m, side, side));
  auto* label = ui::test::findLabel(*page_->view(), "家人聊天");
  EXPECT_EQ(label->frame().y(), m + side + 10);
  EXPECT_EQ(label->font().pointSize, 14);
  EXPECT_EQ(page_->remotePicBtn()->frame().y(), label->frame().maxY() + m / 2);
  EXPECT_EQ(page_->timeRemoteBtn()->frame().x(), w - m - side);
  saveSnapshot("hub-home.png");
}

TEST_F(HubHomeTest, EveryFunctionsNameIsDrawnWholeInBothLanguages) {
  // "Remote IR control" and "Timed IR remote" are wider than their buttons:
  // a name takes the room between the two columns, centred under its button.
  for (const char* language : {"en", "zh-Hans"}) {
    SCOPED_TRACE(language);
    // The language is set before the page is opened, so the page is built with it. The list ends
    // on zh-Hans, the language of the texts the other tests look for.
    ASSERT_TRUE(platform::setLanguage(language));
    chooseHub(1);
    open();
    // Comparing with an empty list, rather than checking for emptiness, makes a failure print the
    // texts that were cut.
    EXPECT_EQ(testing_support::cutTexts(*page_->view()), std::vector<std::string>{});
    for (const auto& button : {page_->familyBtn(), page_->remoteBtn(), page_->timeRemoteBtn(), page_->memoBtn()}) {
      ASSERT_TRUE(button);
      const auto& labels = page_->view()->subviews();
      // The name is the label just above the button's frame bottom, centred on it.
      const auto name = std::ranges::find_if(labels, [&](const ui::ViewPtr& v) {
        // Looks for a label whose top is 10 below the button's bottom and whose centre matches the
        // button's. The small tolerance absorbs rounding in the floating-point frames, and the
        // cast comes first so that other kinds of subview drop out.
        return dynamic_cast<ui::Label*>(v.get()) && std::abs(v->frame().y() - (button->frame().maxY() + 10)) < 1e-9 &&
               std::abs(v->frame().midX() - button->frame().midX()) < 1e-9;
      });
      EXPECT_NE(name, labels.end()) << button->identifier();
    }
    if (std::string(language) == "en") saveSnapshot("hub-home-en.png");
  }
}

// Runs the login with a named and an unnamed hub. Without a name the title is still posted, as an
// empty string and not as a missing entry.
TEST_F(HubHomeTest, LoginMakesTheHubTheEmitterAndPostsItsTitle) {
  struct Row {
    std::optional<std::string> name;
    std::string title;
  };
  for (const Row& row : {Row{"客厅", "客厅"}, Row{std::nullopt, ""}}) {
    SCOPED_TRACE(row.title);
    auto hub = chooseHub(1, row.name);
    // Done before the page opens, so that the hub found in the sender afterwards got there through
    // the page. A connected emitter in that place would be left alone, as a later test shows.
    MVDataManager::sharedManager()->irSender()->useAudioIrDevice();
    // Notifications add up over the passes, so the check is for one more than before and not for a
    // total.
    const size_t before = posted("updateTitleNotification").size();
    open();
    EXPECT_TRUE(hub->isConnected());
    // The cast brings both sides to the same pointer type; the comparison is of identity, so
    // another device with equal contents would not pass.
    EXPECT_EQ(emitter(), std::static_pointer_cast<MVIrDevice>(hub));
    const auto titles = posted("updateTitleNotification");
    ASSERT_EQ(titles.size(), before + 1);
    // A missing key makes at() throw and a value of another type makes any_cast throw, so either
    // one fails the test.
    EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("type")), "remote");
    EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("title")), row.title);
    EXPECT_EQ(page_->state(), MVManagerViewController::kConnected);
    EXPECT_FALSE(page_->connectStateView());
    EXPECT_TRUE(page_->remoteBtn()->isEnabled());
    EXPECT_TRUE(shows(page_->remoteBtn(), "img_manager_ir_on.png"));
    EXPECT_TRUE(shows(page_->remotePicBtn(), "img_manager_remotePic_on.png"));
    EXPECT_TRUE(shows(page_->timeRemoteBtn(), "img_manager_timer_on.png"));
  }
}

// Follows one page through a pending login, a refusal, a refused retry and a successful retry. The
// state carries over from step to step, so the order matters.
TEST_F(HubHomeTest, TheBarWhileConnectingAndAfterAFailedLogin) {
  chooseHub();
  // Has to come before the page is made, since the page begins its login as it appears.
  me_->failLogin(171001);
  // Built by hand instead of through open(), because the next checks need the page while its login
  // is still unanswered; the answer arrives with pump().
  page_ = std::dynamic_pointer_cast<MVManagerViewController>(ui::Storyboard::make("MVManagerViewController"));
  nav_ = ui::make<ui::NavigationController>(page_);
  setRoot(nav_);
  EXPECT_TRUE(barSays("连接中..."));
  EXPECT_FALSE(page_->remoteBtn()->isEnabled());
  saveSnapshot("hub-connecting.png");
  pump();
  EXPECT_EQ(page_->state(), MVManagerViewController::kFailed);
  EXPECT_TRUE(barSays("无法连接到服务器"));
  EXPECT_EQ(page_->connectStateView()->frame(), ui::Rect(0, 0, page_->view()->bounds().width(), 44));
  // The family button is left out of this list on purpose: it stays usable after a failure and is
  // the way to try again.
  for (const auto& button : {page_->remoteBtn(), page_->remotePicBtn(), page_->timeRemoteBtn()}) {
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_TRUE(shows(page_->remoteBtn(), "img_manager_ir_off.png"));
  saveSnapshot("hub-failed.png");

  // The family button tries again: the bar says "connecting" until the
  // answer; a refusal is said again (the bar alone would look as before)
  // and the chats stay closed; a login lifts the bar.
  struct Retry {
    const char* what;
    bool refused;
  };
  // The refusal must come first: both passes start from the failed state, and a successful login
  // would end it.
  for (const Retry retry : {Retry{"refused again", true}, Retry{"logged in", false}}) {
    SCOPED_TRACE(retry.what);
    // Set again for this attempt, since a refusal set earlier does not carry over: the second pass
    // sets none and logs in.
    if (retry.refused) me_->failLogin(171001);
    // Holding the answer keeps the page in its connecting state long enough to be checked;
    // releaseHeld() and pump() then let it through.
    me_->holdNextCompletion();
    const auto before = toasts(*page_->view()).size();
    ASSERT_TRUE(tap(*page_->familyBtn()));
    EXPECT_EQ(page_->state(), MVManagerViewController::kConnecting);
    EXPECT_TRUE(barSays("连接中..."));
    me_->releaseHeld();
    pump();
    EXPECT_EQ(stack().back(), "MVManagerViewController") << "the chats open only from the logged-in page";
    const auto said = toasts(*page_->view());
    if (retry.refused) {
      EXPECT_EQ(page_->state(), MVManagerViewController::kFailed);
      EXPECT_TRUE(barSays("无法连接到服务器"));
      // The refusal adds exactly one toast. A successful retry adds none, so the count is compared
      // with the one taken before the tap.
      ASSERT_EQ(said.size(), before + 1);
      EXPECT_EQ(said.back(), "无法连接到服务器");
      EXPECT_FALSE(page_->remoteBtn()->isEnabled());
    } else {
      EXPECT_EQ(said.size(), before);
      EXPECT_EQ(page_->state(), MVManagerViewController::kConnected);
      EXPECT_FALSE(page_->connectStateView());
      EXPECT_TRUE(page_->remoteBtn()->isEnabled());
    }
  }
}

// The login succeeds here, yet the hub neither becomes the emitter nor posts a title, because the
// sender already holds a connected device.
TEST_F(HubHomeTest, AnotherConnectedEmitterKeepsItsPlaceAndTheChatsStillOpen) {
  auto hub = chooseHub();
  auto dongle = std::make_shared<fakes::ScriptedEmitter>();
  dongle->setConnected(true);
  MVDataManager::sharedManager()->irSender()->setDevice(dongle);
  const size_t before = posted("updateTitleNotification").size();
  open();
  // Being logged in and being connected as the emitter are separate: the hub reads as not
  // connected while the page's buttons are enabled.
  EXPECT_FALSE(hub->isConnected());
  EXPECT_EQ(emitter(), std::static_pointer_cast<MVIrDevice>(dongle));
  EXPECT_EQ(posted("updateTitleNotification").size(), before);
  EXPECT_TRUE(page_->remoteBtn()->isEnabled());
  // Logged in: the family button opens the chats all the same, and the
  // other emitter keeps its place.
  ASSERT_TRUE(tap(*page_->familyBtn()));
  pump();
  EXPECT_EQ(stack().back(), "SessionViewController");
  auto chats = std::dynamic_pointer_cast<SessionViewController>(nav_->topViewController());
  ASSERT_TRUE(chats);
  EXPECT_EQ(chats->title(), "家人聊天");
  EXPECT_FALSE(chats->linkView());
  // Opening the chats must not take the emitter's place either, so the same two facts are checked
  // again after the tap.
  EXPECT_FALSE(hub->isConnected());
  EXPECT_EQ(emitter(), std::static_pointer_cast<MVIrDevice>(dongle));
}

TEST_F(HubHomeTest, FamilyOpensTheChatsOnceConnected) {
  chooseHub();
  open();
  // The chats page names itself and shows the outcome of its own login: no
  // bar once logged in, the failure bar when the login is refused or gets no
  // answer in time (a late answer still counts), never "connecting" for ever.
  enum class Login { Answered, Refused, Unanswered };
  struct Case {
    const char* name;
    Login login;
  };
  for (const Case c : {Case{"logged in", Login::Answered}, Case{"refused", Login::Refused},
                       Case{"no answer", Login::Unanswered}}) {
    SCOPED_TRACE(c.name);
    // The outcome is arranged before the tap because the chats page makes a login of its own,
    // apart from the one the hub's page has finished.
    if (c.login == Login::Refused) me_->failLogin(171001);
    if (c.login == Login::Unanswered) me_->holdNextCompletion();
    ASSERT_TRUE(tap(*page_->familyBtn()));
    pump();
    EXPECT_EQ(stack().back(), "SessionViewController");
    auto chats = std::dynamic_pointer_cast<SessionViewController>(nav_->topViewController());
    ASSERT_TRUE(chats);
    EXPECT_EQ(chats->title(), "家人聊天");
    auto barSaysOnChats = [&](const char* text) {
      return chats->linkView() && ui::test::findLabel(*chats->linkView(), text) != nullptr;
    };
    if (c.login == Login::Unanswered) {
      EXPECT_TRUE(barSaysOnChats("连接中..."));
      // One second past the limit, with the answer still held, the bar must change from connecting
      // to failed. Releasing the answer afterwards must still remove the bar.
      advance(SessionViewController::kLoginTimeoutSeconds + 1);
      pump();
      EXPECT_TRUE(barSaysOnChats("无法连接到服务器"));
      EXPECT_FALSE(barSaysOnChats("连接中..."));
      saveSnapshot("hub-chats-login-timed-out.png");
      me_->releaseHeld();
      pump();
      EXPECT_FALSE(chats->linkView());
    } else if (c.login == Login::Refused) {
      EXPECT_TRUE(barSaysOnChats("无法连接到服务器"));
    } else {
      EXPECT_FALSE(chats->linkView());
    }
    // Goes back to the hub's page, which is still logged in even after the chats' login was
    // refused, so the next case's tap opens the chats again.
    nav_->pop(false);
    pump();
  }
}

// The family roads of the hub's page against the family service's loopback
// fake (the one family-peer runs), running and then stopped: the chats page,
// the group card opened from the group's chat, a card opened from a chat that
// was opened before the groups were known, and "Leave family" on the card.
// Each row checks the page the user lands on, what it says, and what the
// stored groups hold.
TEST_F(HubHomeTest, TheFamilyRoadsEndOnTheFamilyServicesAnswer) {
  const auto home = family_.createGroup("Home", "family-host", "Host");
  joinFamily(home.id, "Ann");
  // The group's chat, kept from an earlier run.
  auto kept = std::make_shared<MVIMSession>();
  // For a group chat the session's id and its other side are both the group's messaging token, the
  // same token the stored groups are matched by.
  kept->_sessionId = home.imToken;
  kept->_local = kMe;
  kept->_other = home.imToken;
  kept->_isGroup = true;
  ASSERT_TRUE(MVIMDataManager::sharedManager()->saveIMSession(kept));
  chooseHub();
  open();
  ASSERT_EQ(page_->state(), MVManagerViewController::kConnected);

  // The ways to a page: the chats themselves, the card by way of the chat's row, the card from a
  // chat pushed directly, and leaving from the card.
  enum class Road { Chats, CardFromTheChat, CardFromAnEarlyChat, Leave };
  enum class Stored { Nothing, TheGroupWithMe };
  struct Row {
    const char* name;
    bool running;
    bool listedBefore;  // the groups a load while running stored
    Road road;
    const char* lands;
    std::optional<std::string> says;  // the chats' bar, the card's note or its toast
    std::vector<std::string> rows;    // the chats' titles (Chats only)
    std::string remark;               // the card's own name for the group
    // Checked on the card only; the Chats rows carry false as a filler.
    bool leaveEnabled;
    Stored stored;
  };
  const char* unreachable = "无法连接到服务器";
  const std::vector<Row> rows = {
      {"running: the chats list the group", true, false, Road::Chats, "SessionViewController", std::nullopt, {"Home"}, "",
       false, Stored::TheGroupWithMe},
      {"running: the card of the group's chat", true, false, Road::CardFromTheChat, "TeamCardViewController",
       std::nullopt, {}, "Home", true, Stored::TheGroupWithMe},
      {"running: a card from a chat opened early finds its group", true, false, Road::CardFromAnEarlyChat,
       "TeamCardViewController", std::nullopt, {}, "Home", true, Stored::TheGroupWithMe},
      {"stopped: the chats say so and list no nameless row", false, false, Road::Chats, "SessionViewController",
       unreachable, {}, "", false, Stored::Nothing},
      {"stopped: a card from a chat opened early says so", false, false, Road::CardFromAnEarlyChat,
       "TeamCardViewController", unreachable, {}, "", false, Stored::Nothing},
      {"stopped, listed before: the chats say so and keep the named row", false, true, Road::Chats,
       "SessionViewController", unreachable, {"Home"}, "", false, Stored::TheGroupWithMe},
      {"stopped, listed before: the card shows the group", false, true, Road::CardFromTheChat,
       "TeamCardViewController", std::nullopt, {}, "Home", true, Stored::TheGroupWithMe},
      {"stopped, listed before: leaving says that it failed", false, true, Road::Leave, "TeamCardViewController",
       "退出家庭失败", {}, "Home", true, Stored::TheGroupWithMe},
  };
  // Reports the group only if it is stored under its token and has the user among its members. No
  // list, another group or a group without the user all give Nothing.
  auto stored = [&] {
    auto groups = MVIMDataManager::sharedManager()->groups();
    if (!groups) return Stored::Nothing;
    for (const auto& g : *groups) {
      if (!g || g->_im_token != home.imToken || !g->_members) continue;
      for (const auto& m : *g->_members)
        if (m && m->_im_token == kMe) return Stored::TheGroupWithMe;
    }
    return Stored::Nothing;
  };
  // The assertions in here end this lambda and not the test, so a missing button is recorded as a
  // failure and the row goes on.
  auto tapBarButton = [&] {
    const auto& right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    ASSERT_TRUE(tap(*right[0]));
    pump();
  };
  std::shared_ptr<MVIMDataManager::GroupList> listed;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    nav_->popToRoot(false);
    pump();
    if (!row.running) familyServer_.stop();
    // Each row sets its own starting point: no known groups, or the list taken from a running row.
    // Without this a row would see whatever the one before it had stored.
    MVIMDataManager::sharedManager()->setGroups(row.listedBefore ? listed : nullptr);
    if (row.road == Road::Leave) {
      // In the group's messaging group, as after joining the family.
      std::optional<int32_t> joined;
      // The answer comes through a callback, so the row waits until a code has arrived and then
      // requires it to be 0.
      MVYuntxIMHelper::sharedInstance()->joinGroup(home.imToken, [&joined](int32_t c) { joined = c; });
      ASSERT_TRUE(waitFor([&] { return joined.has_value(); }));
      ASSERT_EQ(*joined, 0);
    }
    std::shared_ptr<SessionViewController> chats;
    if (row.road == Road::CardFromAnEarlyChat) {
      // A chat opened from a row tapped before the groups were known: it
      // has no group record.
      auto chat = ui::make<ChatViewController>();
      chat->setSession(MVIMDataManager::sharedManager()->loadIMSession(home.imToken));
      nav_->push(chat, false);
      pump();
    } else {
      ASSERT_TRUE(tap(*page_->familyBtn()));
      pump();
      chats = std::dynamic_pointer_cast<SessionViewController>(nav_->topViewController());
      ASSERT_TRUE(chats);
      // The group load finishes after the page has appeared; reading the list, the bar or the rows
      // earlier would catch it half done.
      ASSERT_TRUE(waitFor([&] { return !chats->loadingGroups(); }));
      if (row.running) listed = MVIMDataManager::sharedManager()->groups();
    }
    if (row.road != Road::Chats) {
      if (chats) {
        // The road to the card taps row 0, so there must be exactly one chat for that row to be
        // the group's.
        ASSERT_EQ(chats->sessionList().size(), 1u);
        auto cell = chats->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(tap(*cell));
        pump();
        ASSERT_TRUE(std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController()));
      }
      tapBarButton();  // the people icon
    }
    // Null on the Chats road, where the top page is the chats; the other roads require it further
    // down.
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
    if (card) {
      ASSERT_TRUE(waitFor([&] { return !card->loadingGroup(); }));
      if (row.road == Road::Leave) {
        advance(1);
        tapBarButton();  // "Leave family"
        ASSERT_TRUE(waitFor([&] { return !toasts(*card->view()).empty(); }));
      }
    }
    EXPECT_EQ(stack().back(), row.lands);
    if (row.road == Road::Chats) {
      ASSERT_TRUE(chats);
      const auto bar = chats->linkView();
      // The bar must be there exactly when the row expects a message, so a running service also
      // proves that no bar is left over.
      EXPECT_EQ(bar != nullptr, row.says.has_value());
      if (bar && row.says) {
        EXPECT_TRUE(ui::test::findLabel(*bar, *row.says));
      }
      std::vector<std::string> titles;
      for (size_t i = 0; i < chats->sessionList().size(); ++i) {
        auto cell = chats->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(i), 0));
        auto* title = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(SessionViewController::kTitleTag)) : nullptr;
        // A cell without a title still adds an entry, so a nameless row shows up as a mismatch
        // instead of going unnoticed.
        titles.push_back(title ? title->text() : "<none>");
      }
      EXPECT_EQ(titles, row.rows);
      // The table shows one row even when the session list is empty: with the service stopped and
      // nothing listed, titles is empty while the table still counts 1.
      EXPECT_EQ(chats->tableView()->numberOfRowsInSection(0), 1) << "the group's row or the quiet row";
    } else {
      ASSERT_TRUE(card);
      auto note = LoadFailureView::shownOver(*card->view());
      // A failed leave is told by a toast, and the card must not take the user as having left; a
      // failed load is told by the note over the card.
      if (row.road == Road::Leave) {
        EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{*row.says});
        EXPECT_FALSE(card->isLeave());
      } else {
        ASSERT_EQ(note != nullptr, row.says.has_value());
        if (note) {
          EXPECT_EQ(note->failureLabel()->text(), *row.says);
        }
      }
      EXPECT_EQ(card->remarkTextField()->text(), row.remark);
      ASSERT_TRUE(card->navigationItem().rightBarButtonItem());
      EXPECT_EQ(card->navigationItem().rightBarButtonItem()->isEnabled(), row.leaveEnabled);
      if (std::string(row.name).find("stopped: a card") == 0) saveSnapshot("hub-card-service-down.png");
    }
    if (row.road == Road::Chats && !row.running && !row.listedBefore) saveSnapshot("hub-chats-service-down.png");
    EXPECT_EQ(stored(), row.stored);
    advance(3);  // toasts go
  }
}

// Unlike the login, a tap on the remote button replaces an emitter that is connected. It also asks
// for a remote to be shown, but only when one has been downloaded.
TEST_F(HubHomeTest, RemoteButtonMakesTheHubTheEmitterAndShowsTheFirstDownloadedRemote) {
  auto hub = chooseHub();
  auto dongle = std::make_shared<fakes::ScriptedEmitter>();
  dongle->setConnected(true);
  MVDataManager::sharedManager()->irSender()->setDevice(dongle);
  open();
  ASSERT_TRUE(tap(*page_->remoteBtn()));
  pump();
  EXPECT_EQ(emitter(), std::static_pointer_cast<MVIrDevice>(hub)) << "connected or not";
  EXPECT_TRUE(posted("updateRemoteList").empty()) << "no downloaded remote";

  downloadRemote("r1", "电视");
  downloadRemote("r2", "空调");
  const size_t before = posted("updateRemoteList").size();
  ASSERT_TRUE(tap(*page_->remoteBtn()));
  pump();
  const auto posts = posted("updateRemoteList");
  ASSERT_EQ(posts.size(), before + 1);
  auto shown = std::any_cast<std::shared_ptr<MVBaseRemote>>(posts.back().userInfo.at("showRemote"));
  // Compared with the front of the manager's own list, so the test does not depend on the order in
  // which the two downloads are kept.
  EXPECT_EQ(shown->localeName(), MVDataManager::sharedManager()->getDownloadRemotes().front()->localeName());
}

// Taps each button from the hub's page and checks the page that lands on top, returning to the
// root in between so that the next button can be reached.
TEST_F(HubHomeTest, FunctionButtonsOpenTheirPages) {
  chooseHub();
  open();
  struct Row {
    // A function and not a pointer, so the button is read from the page when its row runs.
    std::function<std::shared_ptr<ui::Button>()> button;
    const char* pushed;
  };
  for (const Row& row : {Row{[this] { return page_->timeRemoteBtn(); }, "TimerRemoteListViewController"},
                         Row{[this] { return page_->remotePicBtn(); }, "RemotePictureViewController"},
                         Row{[this] { return page_->healthBtn(); }, "HealthCenterViewController"},
                         Row{[this] { return page_->memoBtn(); }, "MemoListViewController"}}) {
    SCOPED_TRACE(row.pushed);
    ASSERT_TRUE(tap(*row.button()));
    pump();
    EXPECT_EQ(stack().back(), row.pushed);
    nav_->popToRoot(false);
    pump();
  }
}

}  // namespace
}  // namespace hub_screens
