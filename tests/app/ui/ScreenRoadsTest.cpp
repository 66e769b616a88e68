// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen a user should find, reached from the home screen of a data
// folder with a hub and a smart socket only by taps through the real
// navigation, and left again the way a user leaves it. The roads are a table;
// each way of leaving is a column the table is walked with.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HomeScreenFixture.h"
#include "account/MVUser.h"
#include "account/screens/ConvertViewController.h"
#include "account/screens/LocationViewController.h"
#include "account/screens/ProvinceViewController.h"
#include "account/screens/TaskIndexViewController.h"
#include "account/screens/TaskWebViewController.h"
#include "app/screens/MVSmartViewController.h"
#include "family/MVFamilyGroupInfo.h"
#include "family/MVYuntxIMHelper.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/GroupViewController.h"
#include "family/screens/JoinFamilyViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "fakes/FakeFamilyService.h"
#include "fakes/FakeSocketService.h"
#include "fakes/FakeWebServer.h"
#include "finding/screens/AddAudioViewController.h"
#include "finding/screens/AddRemoteViewController.h"
#include "hub/screens/HealthCenterViewController.h"
#include "hub/screens/MemoViewControllers.h"
#include "net/MVWebService.h"
#include "net/ServiceEndpoints.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/SocketEndpoints.h"
#include "socket/SocketPanelRules.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVScene.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/TimerTaskViewController.h"
#include "support/Loopback.h"
#include "ui/widgets/JSPopupView.h"

namespace screen_roads_test {
namespace {

using home_test::HomeScreenTest;

// SetUp appends a call's name to this prefix, so the gold balance is answered at
// /mqir/mvtt/task/get_gold.
const std::string kTaskBase = "/mqir/mvtt/";

using socket_screens::v2;

// How a user leaves a screen.
enum class Leave { BackButton, Escape };

// Gives the words for the failure trace. The switch has no default, so a compiler can warn when a
// way of leaving is added without a name; the "?" is reached only by a value outside the
// enumeration.
const char* nameOf(Leave leave) {
  switch (leave) {
    case Leave::BackButton:
      return "back button";
    case Leave::Escape:
      return "Escape key";
  }
  return "?";
}

// SetUp prepares the server, the simulated sockets and the data folder but does not launch the
// application, so a test can still add its own services before launch(). The road steps build on
// one another, toExchange on toRewards on toSettings, and start from the home screen. Their
// ASSERTs return from the helper alone, so a caller that must stop checks HasFatalFailure().
class ScreenRoadsTest : public HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    // A fatal failure in the base SetUp ends that function but not this one, so it has to be asked
    // for here.
    if (HasFatalFailure()) return;
    // These clients keep state for the whole process. They are dropped before the endpoints below
    // are written, and once more in TearDown.
    resetClients();
    socketpanel::Firmware::resetForTesting();
    // Every service on one loopback server: the reward service answers, the
    // others fail as they do without a server.
    ASSERT_TRUE(server_.start());
    const ServiceEndpoints at = ServiceEndpoints::allAt(server_.baseUrl());
    // The server is started first because its base URL goes into these entries. The application
    // has not been launched yet, so the addresses are in the defaults before any screen runs.
    EXPECT_TRUE(defaults().setObject("ServiceEndpoints", Json{{"user", at.user},         {"remote", at.remote},
                                                  {"official", at.official}, {"guide", at.guide},
                                                  {"forum", at.forum},       {"video", at.video},
                                                  {"task", at.task},         {"family", at.family},
                                                  {"airplug", at.airplug},   {"appstore", at.appstore},
                                                  {"manometer", at.manometer}, {"offerwall", at.offerwall}}));
    // Answers with 10000 carry a payload and those with 10001 carry none. The balance of 900
    // covers the one product's price of 500, and toRewards waits for the convert control inside
    // the product view.
    server_.setDefault(kTaskBase + "task/get_completed_tasks", v2(10001));
    server_.setDefault(kTaskBase + "task/get_gold", v2(10000, 900));
    server_.setDefault(kTaskBase + "task/get_products",
                       v2(10000, Json::array({Json{{"id", 2}, {"brief", "智能插座"}, {"gold", 500}}})));
    server_.setDefault(kTaskBase + "task/get_address", v2(10001));
    testing_support::pointSocketsAtClosedLoopback();
    // The socket answers at once and is online.
    factory_.prepare = [](fakes::FakeSocketService& service) {
      auto info = std::make_shared<MVWiFiSocketOutletDeviceInfo>();
      // The token is taken from the device the service was made for, so the answer names the
      // socket that was asked. The name, address and version repeat those of the socket stored by
      // prepareDataFolder.
      info->_token = service.currentDevice()->_token;
      info->_name = "Desk";
      info->_mac = "AA:BB:CC:00:00:01";
      info->_version = "MV_SOCKET_V30";
      fakes::FakeSocketService::Answer answer;
      // Deferred delivers the answer from the main queue instead of inside the call, which is why
      // toSocketPanel has to run the loop before the card can open.
      answer.timing = fakes::FakeSocketService::Timing::Deferred;
      answer.deviceInfo = info;
      service.setAnswer("getDeviceInfo", answer);
      fakes::FakeSocketService::Answer timers;
      // An empty list is set explicitly, so the socket answers that it has no timers.
      timers.timerTasks = MVWiFiSocketOutletTimerTaskList{};
      service.setAnswer("getTimerTask", timers);
      service.setConnected(true);
    };
    // The prepare function is set before the factory is installed, so it is in place for the first
    // service made.
    factory_.install();
    prepareDataFolder();
  }

  // The base fixture is torn down first, while the simulated sockets and the server are still in
  // place. The clients are reset before the server stops, and the endpoint and firmware state goes
  // last so that the next test starts without it.
  void TearDown() override {
    HomeScreenTest::TearDown();
    factory_.uninstall();
    resetClients();
    server_.stop();
    SocketEndpoints::resetForTesting();
    socketpanel::Firmware::resetForTesting();
  }

  static void resetClients() {
    MVWebService::resetForTesting();
    MVWiFiSocketOutletNetClient::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
  }

  // A logged-in user with a reward account, a hub of the full kind and a
  // smart socket; no emitter can send.
  void prepareDataFolder() {
    // What follows is written straight to the store and the defaults, with no login screen
    // involved. SetUp runs it before launch(), so the application finds this state as it starts.
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_email = "ann@example.org";
    user->_nickName = "Ann";
    user->_token = "tok-17";
    EXPECT_TRUE(store()->login(user));
    EXPECT_TRUE(defaults().setInteger("user_id", 55));
    auto group = std::make_shared<MVFamilyGroupInfo>();
    group->_id = 31;
    group->_name = "客厅";
    group->_type = 1;
    ASSERT_TRUE(store()->saveMVManagerRemote(group));
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = "tok-01";
    socket->_name = "Desk";
    socket->_mac = "AA:BB:CC:00:00:01";
    socket->_version = "MV_SOCKET_V30";
    socket->_group = 1;
    socket->_power = true;
    // Bound to a downloaded air conditioner of another scene (so the drawer's
    // rows stay the hub's and the sockets'): the thermostat and sleep-curve
    // entries open their screens at once.
    auto air = std::make_shared<MVRemote>();
    air->_id = "air-elsewhere";
    air->_name = "Bedroom air";
    air->_machine_id = "machine-air";
    air->_ctr_source_type = 1;
    auto machine = std::make_shared<MVMachine>();
    // The remote and its machine are joined by this id as well as by setMachine(); the two ids
    // have to stay equal.
    machine->_id = air->_machine_id;
    machine->_machineType = 2;
    air->setMachine(machine);
    ASSERT_TRUE(store()->saveCompletedRemote(air));
    auto elsewhere = std::make_shared<MVScene>();
    elsewhere->_id = "scene-elsewhere";
    ASSERT_TRUE(store()->addRemoteToScene(air, elsewhere));
    // This is the binding itself: the socket takes the air conditioner's id, "air-elsewhere".
    // Without it the thermostat and sleep-curve roads would have no air conditioner to open on.
    socket->_id = air->_id;
    EXPECT_TRUE(store()->addWifiSocket(socket));
    EXPECT_TRUE(defaults().synchronize());
  }

  // Runs the loop until the condition holds or kWaitMs has passed, and returns which it was. The
  // queue is drained and the layout settled in both cases, after the result was taken, so a caller
  // that needs the condition to hold still must look again.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = loop().runUntil(done, socket_screens::kWaitMs);
    runUntilIdle();
    settle();
    return ok;
  }

  // ---- taps
  void tapAndSettle(const ui::View& view) {
    // The ASSERT names the view that could not be tapped and leaves this helper only; the calling
    // step goes on unless it checks for the failure.
    ASSERT_TRUE(tap(view)) << ui::test::describe(&view);
    settle();
  }
  void openDrawer() {
    auto drawer = home().drawerController();
    // A fully open drawer is left alone, so a step can call this whatever state the previous road
    // left the drawer in. A closed or partly open one gets the tap, and the widths must then be
    // equal.
    if (drawer->visibleLeftDrawerWidth() == drawer->maximumLeftDrawerWidth()) return;
    tapAndSettle(*home().leftBarButton());
    ASSERT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), drawer->maximumLeftDrawerWidth()) << "the drawer did not open";
  }
  // A row of the drawer's list: the hub first, then the sockets' row.
  void chooseListRow(int row) {
    openDrawer();
    auto list = std::dynamic_pointer_cast<RemoteListViewController>(home().remoteListViewController());
    ASSERT_TRUE(list);
    // The list has one section, so the row number is enough: 0 is the hub and 1 the sockets. A row
    // without a cell is reported here, before it is dereferenced for the tap.
    auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell) << "no row " << row;
    tapAndSettle(*cell);
    runUntilIdle();
    settle();
  }
  // Returns the first of the home screen's tabs that is a T, or null when there is none, so
  // callers assert the result before using it.
  template <class T>
  std::shared_ptr<T> tab() {
    for (const auto& t : tabs())
      if (auto found = std::dynamic_pointer_cast<T>(t)) return found;
    return nullptr;
  }
  // Null when the screen on top is not a T, so the same call both fetches a screen and checks or
  // waits for its arrival.
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(nav().topViewController());
  }
  // The index counts in the order of rightViews(). On the memo list 1 opens a new memo, on the
  // memo form 0 saves it; on the family page 0 opens joining and on the group's card 0 leaves the
  // group.
  void tapRightBarItem(size_t index) {
    const auto& right = nav().navigationBar()->rightViews();
    ASSERT_GT(right.size(), index);
    tapAndSettle(*right[index]);
  }

  // ---- the roads' steps
  void toHubPage() {
    chooseListRow(0);
    ASSERT_TRUE(tab<MVManagerViewController>()) << "the hub's page is not shown";
  }
  void toSocketPanel() {
    chooseListRow(1);
    auto panel = tab<SocketViewController>();
    ASSERT_TRUE(panel) << "the socket panel is not shown";
    // The panel connects a moment after it is shown; the simulated socket
    // answers on the main queue, and the socket's temperature comes from the
    // loopback cloud in real time.
    advance(0.1);
    // The result is not used: the assertion below reads the card again after waitFor has drained
    // the queue, so it also catches a card that opened and closed again.
    waitFor([&] { return panel->openCard() != nullptr; });
    ASSERT_TRUE(panel->openCard()) << "the socket's card did not open";
  }
  void toSettings() {
    // The settings button lies in the drawer, so the drawer has to be open before the tap.
    openDrawer();
    tapAndSettle(*home().settingsButton());
  }
  void toRewards() {
    toSettings();
    auto menu = top<MoreTableViewController>();
    ASSERT_TRUE(menu);
    auto cell = menu->tableView()->cellForRowAtIndexPath(
        MoreTableViewController::indexPathForItem(MoreTableViewController::kRewards));
    ASSERT_TRUE(cell);
    tapAndSettle(*cell);
    auto page = top<TaskIndexViewController>();
    ASSERT_TRUE(page);
    // Both conditions are needed. The end of loading does not show that the product was drawn, and
    // the convert control is what toExchange taps next.
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->productView()->viewWithTag(
                                                                TaskIndexViewController::kConvertTag); }));
  }
  void toExchange() {
    toRewards();
    auto* convert = top<TaskIndexViewController>()->productView()->viewWithTag(TaskIndexViewController::kConvertTag);
    ASSERT_TRUE(convert);
    tapAndSettle(*convert);
    auto exchange = top<ConvertViewController>();
    ASSERT_TRUE(exchange);
    // The saved address is asked for (and refused) under a spinner.
    ASSERT_TRUE(waitFor([&] {
      // A spinner that is already fading counts as gone, and an empty list passes at once. Until
      // then a spinner may still lie over the controls the next step taps.
      for (const auto& hud : ui::ProgressHUD::allHUDsForView(exchange->view().get()))
        if (!hud->isHiding()) return false;
      return true;
    }));
  }
  void toAddRemote() {
    openDrawer();
    auto list = std::dynamic_pointer_cast<RemoteListViewController>(home().remoteListViewController());
    ASSERT_TRUE(list);
    // Adding a remote is offered by the list's header, not by one of its rows.
    tapAndSettle(*list->headerView());
    ASSERT_TRUE(top<AddRemoteViewController>());
  }

  // ---- leaving
  void leave(Leave how) {
    // Performs the one action and lets the screens settle, without checking where it led; the
    // caller compares the stack. The back button must be on a visible bar and itself shown, while
    // Escape needs neither.
    switch (how) {
      case Leave::BackButton: {
        auto bar = nav().navigationBar();
        ASSERT_FALSE(nav().isNavigationBarHidden()) << "no bar on " << stack().back();
        auto back = bar->backButton();
        ASSERT_TRUE(back && ui::test::isShown(*back)) << "no back button on " << stack().back();
        tapAndSettle(*back);
        break;
      }
      case Leave::Escape:
        pressKey("Esc");
        break;
    }
    runUntilIdle();
    settle();
  }
  // Back to the home screen by the back button, screen after screen.
  void backHome() {
    // The bound of 10 ends the loop when a back button does not take its screen away, and the
    // assertion then shows the stack that is left. A stack of three screens takes two turns.
    for (int i = 0; i < 10 && stack().size() > 1; ++i) leave(Leave::BackButton);
    ASSERT_EQ(stack(), std::vector<std::string>{"remote_home"});
  }

  fakes::FakeWebServer server_;
  fakes::FakeSocketServiceFactory factory_;
};

// A road starts at the home screen. Its walk may fail fatally inside the function object, which
// does not stop the test, so the loop over the table checks for that before it asks arrived about
// the top screen.
struct Road {
  const char* name;
  // Taps from the home screen to the screen.
  std::function<void()> walk;
  std::function<bool(const ui::ViewControllerPtr&)> arrived;
};

// The cast also accepts a class derived from T, and a null screen gives false instead of a crash.
template <class T>
std::function<bool(const ui::ViewControllerPtr&)> is() {
  return [](const ui::ViewControllerPtr& screen) { return std::dynamic_pointer_cast<T>(screen) != nullptr; };
}

// The application is launched once and the table is walked in it, fifteen roads with two ways of
// leaving, thirty walks in all. What one walk stores or connects is still there for the next, so
// the order of the table matters and a road must not count on a fresh data folder.
TEST_F(ScreenRoadsTest, EachScreenIsReachedByTapsAndLeftAgain) {
  auto hubButton = [this](std::shared_ptr<ui::Button> (MVManagerViewController::*button)() const) {
    toHubPage();
    if (HasFatalFailure()) return;
    // A shared_ptr has no ->* operator, hence get(). The temporary it comes from lives to the end
    // of the statement, so the page is held during the tap.
    tapAndSettle(*(tab<MVManagerViewController>().get()->*button)());
  };
  // The parameter is generic so that one helper takes getters with different return types, as long
  // as the result can be dereferenced to a view.
  auto exchangeThen = [this](auto control) {
    toExchange();
    if (HasFatalFailure()) return;
    tapAndSettle(*(top<ConvertViewController>().get()->*control)());
  };
  auto cardEntry = [this](const std::shared_ptr<ui::Button>& (SocketTableViewCell::*button)() const) {
    toSocketPanel();
    if (HasFatalFailure()) return;
    tapAndSettle(*(tab<SocketViewController>()->openCard().get()->*button)());
    runUntilIdle();
    settle();
  };
  // A step of its own because it serves twice, as the whole walk of the timers road and as the
  // start of the delay timer's.
  auto toTimers = [this] {
    toSocketPanel();
    if (HasFatalFailure()) return;
    tapAndSettle(*tab<SocketViewController>()->openCard()->timerBtn());
    runUntilIdle();
    settle();
  };
  // The entries capture the helpers above by reference, so the table must not outlive this
  // function.
  const std::vector<Road> roads = {
      {"hub page, health centre", [&] { hubButton(&MVManagerViewController::healthBtn); },
       is<HealthCenterViewController>()},
      {"hub page, memos", [&] { hubButton(&MVManagerViewController::memoBtn); }, is<MemoListViewController>()},
      {"hub page, memos, new memo",
       [&] {
         hubButton(&MVManagerViewController::memoBtn);
         tapRightBarItem(1);
       },
       is<AddMemoViewController>()},
      {"hub page, memos, new memo, repeat",
       [&] {
         hubButton(&MVManagerViewController::memoBtn);
         tapRightBarItem(1);
         auto memo = top<AddMemoViewController>();
         ASSERT_TRUE(memo);
         tapAndSettle(*memo->repeatView());
       },
       is<RepeatViewController>()},
      {"hub page, memos, new memo, saved",
       [&] {
         hubButton(&MVManagerViewController::memoBtn);
         // Counted on the list before the form covers it. The road is walked twice in one data
         // folder and a memo is added each time, so the check is relative: if the first walk goes
         // from 0 to 1, the second goes from 1 to 2.
         const size_t before = top<MemoListViewController>() ? top<MemoListViewController>()->memoCount() : 0;
         tapRightBarItem(1);
         auto memo = top<AddMemoViewController>();
         ASSERT_TRUE(memo);
         typeText(*memo->memoTextField(), "买菜");
         tapRightBarItem(0);
         runUntilIdle();
         settle();
         auto list = top<MemoListViewController>();
         ASSERT_TRUE(list) << "the save did not return to the list";
         EXPECT_EQ(list->memoCount(), before + 1);
       },
       is<MemoListViewController>()},
      {"settings, rewards", [this] { toRewards(); }, is<TaskIndexViewController>()},
      {"settings, rewards, exchange", [this] { toExchange(); }, is<ConvertViewController>()},
      {"settings, rewards, offer wall",
       [this] {
         toRewards();
         if (HasFatalFailure()) return;
         auto* action = top<TaskIndexViewController>()->downloadTaskView()->viewWithTag(TaskIndexViewController::kActionTag);
         ASSERT_TRUE(action);
         tapAndSettle(*action);
       },
       is<TaskWebViewController>()},
      {"settings, rewards, exchange, map picker", [&] { exchangeThen(&ConvertViewController::locationButton); },
       is<LocationViewController>()},
      {"settings, rewards, exchange, region picker", [&] { exchangeThen(&ConvertViewController::areaField); },
       is<ProvinceViewController>()},
      {"add remote, smart devices, audio accessory",
       [this] {
         toAddRemote();
         if (HasFatalFailure()) return;
         auto add = top<AddRemoteViewController>();
         auto segment = add->segmentedControl();
         // tapAt takes a point of the window, so the centre of segment 1 is converted from the
         // control's own coordinates. Tapping the control as a whole would not choose a given
         // segment.
         tapAt(segment->convertPoint(segment->segmentFrame(1).center(), nullptr));
         // The pages slide to the chosen one.
         advance(1.0);
         settle();
         auto smart = std::dynamic_pointer_cast<MVSmartViewController>(add->selectedViewController());
         ASSERT_TRUE(smart);
         // The base tag without an offset belongs to the first add button, the audio accessory's.
         auto* audioAdd = smart->collectionView()->viewWithTag(MVSmartViewController::kAddButtonTagBase);
         ASSERT_TRUE(audioAdd);
         tapAndSettle(*audioAdd);
       },
       is<AddAudioViewController>()},
      // The socket's roads come last: once the socket has connected it is the
      // emitter, and the audio accessory's add button goes straight on to
      // adding a remote.
      {"socket panel, timers", toTimers, is<TimerTaskViewController>()},
      {"socket panel, thermostat", [&] { cardEntry(&SocketTableViewCell::constantBtn); },
       is<ConstantTaskViewController>()},
      {"socket panel, sleep curve", [&] { cardEntry(&SocketTableViewCell::sleepBtn); }, is<SleepChartViewController>()},
      {"socket panel, timers, delay timer",
       [&] {
         toTimers();
         auto timers = top<TimerTaskViewController>();
         ASSERT_TRUE(timers);
         tapAndSettle(*timers->addSetTimeBtn());
         ASSERT_TRUE(timers->popupView());
         // The row is looked up by identifier inside the pop-up, so the step does not depend on
         // the language or on the row's position.
         auto delay = timers->popupView()->customView()->viewWithIdentifier("popupDelayRow");
         ASSERT_TRUE(delay);
         tapAndSettle(*delay);
       },
       is<DelayTimerViewController>()},
  };
  launch();
  settle();
  for (const auto& road : roads) {
    for (Leave how : {Leave::BackButton, Leave::Escape}) {
      SCOPED_TRACE(std::string(road.name) + ", left by the " + nameOf(how));
      road.walk();
      if (HasFatalFailure()) return;
      ASSERT_TRUE(road.arrived(nav().topViewController())) << "arrived at " << stack().back();
      // The expected stack is taken before leaving: exactly the top screen goes. From the rewards
      // page, leaving must show the settings menu, not the home screen.
      auto before = stack();
      before.pop_back();
      leave(how);
      if (HasFatalFailure()) return;
      EXPECT_EQ(stack(), before);
      // Brings the next walk to its starting point. It uses the back button even after Escape was
      // tried, so a failure of Escape is reported by the comparison above and not here.
      backHome();
      if (HasFatalFailure()) return;
    }
  }
}

// The family road with the family service's fake and the in-process
// messaging as the application runs them (its groups kept in the data
// folder): join by the invitation code, chat, restart, and leave from the
// card reached through the group page; the tab then lists no group and the
// messaging group no longer holds the user.
TEST_F(ScreenRoadsTest, AFamilyIsJoinedAndLeftAgainAfterARestart) {
  fakes::FakeFamilyService family(server_);
  const auto demo = family.createGroup("Demo family", "family-host", "Host");
  const std::string groupsFile = (documents() / "messaging-groups.json").string();
  std::shared_ptr<platform::LoopbackMessagingService> messaging;
  // Stands for the start of a process and is called twice. The shared device and helper are reset,
  // the previous service finishes its queued work, and a new service is created on the same groups
  // file, which is how the membership crosses the restart.
  auto startMessaging = [&] {
    platform::MessagingDevice::shared().resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    if (messaging) messaging->waitIdle();
    messaging = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Worker,
                                                           (folder() / "media").string(), groupsFile);
    platform::MessagingDevice::shared().setClient(messaging->makeClient());
  };
  auto toFamilyTab = [&] {
    toSettings();
    auto menu = top<MoreTableViewController>();
    ASSERT_TRUE(menu);
    auto cell = menu->tableView()->cellForRowAtIndexPath(
        MoreTableViewController::indexPathForItem(MoreTableViewController::kFamily));
    ASSERT_TRUE(cell);
    tapAndSettle(*cell);
    auto tab = top<FamilyManagerViewController>();
    ASSERT_TRUE(tab);
    // A null list means the groups have not been loaded; a loaded list may be empty, as it is
    // before joining.
    ASSERT_TRUE(waitFor([&] { return tab->groupViewController()->groups() != nullptr; }));
  };
  std::string me;
  // The lambda reads the current service and user by reference, so after the restart it asks the
  // new service. It is false while the user's messaging name is not known.
  auto inMessagingGroup = [&] {
    const auto members = messaging->groupMembers(demo.imToken);
    return !me.empty() && std::find(members.begin(), members.end(), me) != members.end();
  };

  startMessaging();
  launch();
  settle();
  toFamilyTab();
  if (HasFatalFailure()) return;
  tapRightBarItem(0);
  auto join = top<JoinFamilyViewController>();
  ASSERT_TRUE(join);
  ASSERT_TRUE(tap(*join->codeTextField()));
  typeText(*join->codeTextField(), demo.code);
  tapAndSettle(*join->submitButton());
  ASSERT_TRUE(waitFor([&] { return top<TeamCardViewController>() != nullptr; }));
  // Read after the join has brought up the card, because the name is needed to find the user among
  // the group's members.
  me = platform::UserDefaults::standard().stringForKey("im_token").value_or("");
  ASSERT_TRUE(inMessagingGroup());
  tapAndSettle(*top<TeamCardViewController>()->chatButton());
  auto chat = top<ChatViewController>();
  ASSERT_TRUE(chat);
  auto& input = *chat->textInput()->internalTextView();
  ASSERT_TRUE(tap(input));
  typeText(input, "hello family");
  input.pressReturn();
  // The last message must be the typed one and have reached state 0; its text alone would also
  // match a message still on its way.
  ASSERT_TRUE(waitFor([&] {
    const auto& shown = chat->messageArray();
    return !shown.empty() && shown.back() && shown.back()->_text == "hello family" && shown.back()->_messageState == 0;
  })) << "the message was not sent";
  backHome();
  if (HasFatalFailure()) return;

  // A new process: the messaging service reads its groups back.
  EXPECT_TRUE(defaults().synchronize());
  // The new messaging client is set before the application starts again, so the relaunched screens
  // find it in place.
  startMessaging();
  relaunch();
  settle();
  ASSERT_TRUE(inMessagingGroup());
  toFamilyTab();
  if (HasFatalFailure()) return;
  auto tab = top<FamilyManagerViewController>();
  auto groups = tab->groupViewController();
  ASSERT_EQ(groups->tableView()->numberOfRowsInSection(0), 1);
  // The cell is fetched first, but it can be tapped only once segment 1 has slid the group page
  // into view, hence the segment tap and the second's advance before the tap on it.
  auto row = groups->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  auto control = tab->segmentedControl();
  tapAt(control->convertPoint(control->segmentFrame(1).center(), nullptr));
  advance(1);
  settle();
  tapAndSettle(*row);
  auto card = top<TeamCardViewController>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->groupInfo()->_id, demo.id);
  tapRightBarItem(0);
  ASSERT_TRUE(waitFor([&] { return top<FamilyManagerViewController>() != nullptr; })) << "on " << stack().back();
  // The card has left the stack but is still held here, so a toast put on it while leaving, such
  // as an error, would be found.
  EXPECT_TRUE(toasts(*card->view()).empty());
  EXPECT_FALSE(inMessagingGroup());
  ASSERT_TRUE(family.group(demo.id));
  EXPECT_EQ(family.group(demo.id)->members.size(), 1u) << "only the host is left";
  // The group page loads its list again from the family service.
  ASSERT_TRUE(waitFor([&] {
    const auto list = tab->groupViewController()->groups();
    return list && list->empty();
  })) << "the group is still listed";
  settle();
  // The list was emptied by the reload awaited above; settle() lets the table follow before its
  // rows are counted.
  EXPECT_EQ(tab->groupViewController()->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(tab->groupViewController()->emptyView());
  EXPECT_TRUE(ui::test::isShown(*tab->groupViewController()->emptyView())) << "the page offers joining";
  backHome();
  platform::MessagingDevice::shared().resetForTesting();
  MVYuntxIMHelper::resetForTesting();
  // The service delivers on a worker, so its queued work is finished before the locals of this
  // test are destroyed.
  messaging->waitIdle();
}

}  // namespace
}  // namespace screen_roads_test
