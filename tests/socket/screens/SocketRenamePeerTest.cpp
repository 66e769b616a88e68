// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel's rename against a real mosquitto broker on loopback, a
// simulated socket on it and the loopback socket cloud, typed on the desktop
// keyboard: the name reaches the socket, then the cloud, and stays after the
// panel is opened again; an empty name goes nowhere; a cloud that refuses
// or is gone leaves the phone with the cloud's name and says the rename
// failed, and the socket with its own former name. The panel's switches and
// name end on what the socket holds after a late answer, a refusal or the
// cloud down; a second copy's switches show on the card; renames in a row
// end on the newest, with the socket asked a bounded number of times.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "app/screens/MoreTableViewController.h"
#include "emitters/MVSocketIrDevice.h"
#include "net/MVNetUtil.h"
#include "platform/MainQueue.h"
#include "platform/MqttClient.h"
#include "platform/Strings.h"
#include "remote/screens/RemoteListViewController.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletServiceMQTT.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketMqtt.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/SocketViewController.h"
#include "store/WriteFailure.h"
#include "support/AnsweredHttpClient.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriptionWatch.h"
#include "support/TempDir.h"
#include "ui/kit/Label.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextInput.h"

namespace socket_screens {
namespace {

class SocketRenamePeerTest : public SocketScreenTest {
 protected:
  static void SetUpTestSuite() {
    broker_ = new testing_support::MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    SocketScreenTest::SetUp();
    ASSERT_EQ(startError_, "") << startError_;
    platform::setHttpClient(http_);
    platform::setMqttClientFactory(subscriptions_);
    // The real services over the broker, not the scripted ones.
    factory_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints endpoints = SocketEndpoints::current();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    // A fresh token a test: the broker keeps the sessions of earlier ones.
    token_ = "ren" + MVNetUtil::newStringId() + "01";
    storeSocket(token_, "Desk");
    device_ = std::make_shared<SimSocketDevice>(token_);
    device_->edit([](SimSocketState& s) {
      s.name = "Desk";
      s.version = "MV_SOCKET_V30";
      s.power = 1;
    });
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the simulated socket did not subscribe";
  }
  void TearDown() override {
    SocketReadBack::endAll();
    panel_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    MVWiFiSocketOutletHelper::resetForTesting();
    platform::setMqttClientFactory(nullptr);
    // The HTTP client goes before the cloud's server stops, as the
    // fixture's own does: the server waits for connections left open.
    http_.reset();
    SocketScreenTest::TearDown();
  }

  // Opens the panel and waits until the socket shows connected, its card
  // open, and the panel listens to the socket's heartbeats (the broker has
  // acknowledged the subscription: a heartbeat from now on is heard).
  void openPanel(const ui::ViewControllerPtr& beneath = nullptr) {
    const std::string beatClient = "beat" + MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(token_);
    const int subscribed = subscriptions_->acknowledged(beatClient);
    panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
    ASSERT_TRUE(panel_);
    showOnStack(panel_, beneath);
    auto connected = [&] {
      if (panel_->socketList().empty()) return false;
      const int32_t state = panel_->socketList()[0]->_connectState;
      return state == socketpanel::kPowerOn || state == socketpanel::kPowerOff;
    };
    ASSERT_TRUE(until(connected)) << "the socket did not connect: state "
                                  << (panel_->socketList().empty() ? -1 : panel_->socketList()[0]->_connectState);
    if (panel_->openSection() != 0) panel_->toggleOpenSection(0);
    settle();
    ASSERT_TRUE(loop().runUntil([&] { return subscriptions_->acknowledged(beatClient) > subscribed; }, kWaitMs))
        << "the panel does not listen to the socket's heartbeats";
  }
  std::string shownName() { return panel_->headerView(0)->plugNameLabel()->text(); }
  // The subscriptions of the socket's read-back connection the broker has
  // acknowledged, all told: one more once a change's read-back, started with
  // none running, hears the socket (the connection closes when the socket's
  // last read-back ends).
  int readBackSubscriptions() const {
    // The read-backs' one id: the prefix, then the socket's client id.
    const std::string id = std::string(SocketReadBack::kClientIdPrefix) +
                           MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(token_);
    return subscriptions_->acknowledged(id);
  }
  // Until the read-back the change armed hears the socket's heartbeats.
  bool readBackListens(int subscribedBefore) {
    return loop().runUntil([&] { return readBackSubscriptions() > subscribedBefore; }, kWaitMs);
  }
  // The name stored for the socket's token.
  std::string storedName() {
    std::string name;
    for (const auto& socket : store().getLocalWiFiSocketList())
      if (socket->_token == token_) name = socket->_name.value_or(std::string());
    return name;
  }
  // The rename dialog, the name typed over the one it shows, and Return.
  void rename(const std::string& typed) {
    ASSERT_TRUE(tap(*panel_->headerView(0)->editNameBtn()));
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isFirstResponder()) << "the name field has no focus";
    pressKey("Ctrl+A");
    pressKey("Backspace");
    typeKeys(typed);
    EXPECT_EQ(field->text(), typed);
    pressKey("Return");
    EXPECT_FALSE(frontAlert()) << "Return did not confirm the dialog";
  }
  // The panel's change of `action` (the USB or the repeater switch, or a
  // rename to "Study"), its answer then waited for until the request's time
  // is out.
  void changeAndOutwait(peer_actions::PeerAction action) {
    if (action == peer_actions::PeerAction::SocketUsb || action == peer_actions::PeerAction::SocketRepeat) {
      ASSERT_TRUE(panel_->openCard());
      const auto& card = *panel_->openCard();
      ASSERT_TRUE(tap(action == peer_actions::PeerAction::SocketUsb ? *card.usbSwitchImage() : *card.repeatSwitchImage()));
    } else {
      rename("Study");
    }
    advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
    settle();
  }
  std::vector<std::string> panelToasts() { return toasts(*panel_->view()); }
  // The texts of the panel's toasts not seen before, in the order shown,
  // that are among `words`; each toast counted once however often looked at.
  void collectToasts(const std::set<std::string>& words, std::vector<std::string>& said) {
    collectToasts(*panel_->view(), words, said);
  }
  // The same on `view`.
  void collectToasts(ui::View& view, const std::set<std::string>& words, std::vector<std::string>& said) {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view)) {
      if (hud->mode() != ui::ProgressHUD::Mode::Text) continue;
      if (std::find(seenToasts_.begin(), seenToasts_.end(), hud) != seenToasts_.end()) continue;
      seenToasts_.push_back(hud);  // held: no later toast takes its place in memory
      const std::string text = hud->shownText();
      if (words.count(text)) said.push_back(text);
    }
  }
  // What the panel says about a rename (a switch read that went unanswered
  // while the socket was stopped says so too, and is not counted here).
  std::vector<std::string> renameToasts() {
    std::vector<std::string> said;
    for (const auto& text : panelToasts())
      if (text == "插座名称设置成功" || text == "插座名称设置失败" || text == "插座稍后完成了名称设置" ||
          text == "插座没有应答，可能稍后仍会完成更改")
        said.push_back(text);
    return said;
  }
  bool toastShown() {
    return waitFor([&] { return !panelToasts().empty(); });
  }

  // A cloud that keeps the socket's name and lists it, taking renames when
  // `accepts` says so.
  struct Cloud {
    std::mutex mutex;
    std::string name = "Desk";
    bool accepts = true;
    std::string shown() {
      std::lock_guard<std::mutex> lock(mutex);
      return name;
    }
  };
  std::shared_ptr<Cloud> keepCloud() {
    auto cloud = std::make_shared<Cloud>();
    const std::string token = token_;
    server_.setHandler([cloud, token](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
      std::lock_guard<std::mutex> lock(cloud->mutex);
      if (r.path == kCloud + "modifyDeviceName") {
        if (!cloud->accepts || !r.v2Params) return v2(10002);
        cloud->name = r.v2Params->value("device_name", "");
        return v2(10000);
      }
      if (r.path == kCloud + "loadAuthedDevices")
        return v2(10000, Json::array({Json{{"device_token", token}, {"device_name", cloud->name}, {"group", 1}}}));
      return std::nullopt;
    });
    return cloud;
  }
  // The cloud's server stopped: connections to it are refused from now on.
  void stopCloud() { server_.stop(); }
  // Until the socket has answered the switch-status read of a connection
  // (its first stream is 1302, as a power write's is) and the panel has
  // the answer.
  void waitForSwitchRead() {
    auto answered = [&] {
      for (const auto& r : device_->received())
        if (!r.streamIds.empty() && r.streamIds.front() == 1302 && r.streamIds.size() == 4) return true;
      return false;
    };
    ASSERT_TRUE(loop().runUntil(answered, kWaitMs));
    ASSERT_TRUE(loop().runUntil([&] { return quiet(); }, kWaitMs)) << "the switches read got no answer";
    settle();
  }
  // The phone's requests to the socket over the broker still waiting for
  // their answer or their time-out.
  size_t requestsOut() const {
    const auto& services = MVWiFiSocketOutletHelper::sharedInstance()->mqttClients();
    const auto it = services.find(token_);
    const auto mqtt =
        it == services.end() ? nullptr : std::dynamic_pointer_cast<MVWiFiSocketOutletServiceMQTT>(it->second);
    return mqtt ? mqtt->mqtt().pendingRequests() : 0;
  }
  // Nothing the phone asked is on its way: every request to the socket and
  // every post to the cloud has had its outcome handled.
  bool quiet() const { return requestsOut() == 0 && http_->answered == http_->sent.size(); }
  // The socket's device-information reads.
  size_t deviceInfoReads() const {
    size_t count = 0;
    for (const auto& r : device_->received())
      if (!r.streamIds.empty() && r.streamIds.front() == 200) ++count;
    return count;
  }
  // Real time for the broker, virtual time for the panel, until `done`.
  bool until(const std::function<bool()>& done, double virtualSeconds = 10.0, int steps = 200) {
    for (int i = 0; i < steps && !done(); ++i) {
      loop().runUntil(done, 50);
      advance(virtualSeconds / steps);
    }
    settle();
    return done();
  }
  // One heartbeat of the socket's switches, `at`, told apart from the one
  // before by the socket's repeat switch (the USB switch where the repeat
  // switch is what is looked at: markByUsb_), flipped first: true once the
  // panel shows the flipped switch (it heard the heartbeat) and what the
  // heartbeat started has its answer. The virtual clock stands still
  // meanwhile: a toast shown stays until the caller looks.
  bool beatHeard(int32_t at) {
    const bool byUsb = markByUsb_;
    device_->edit([byUsb](SimSocketState& s) {
      int32_t& marker = byUsb ? s.usb : s.repeat;
      marker = marker != 0 ? 0 : 1;
    });
    const SimSocketState now = device_->state();
    sim_->publishSwitches(at);
    return loop().runUntil(
        [&] {
          const bool shown = byUsb ? shownSocket()->_usb == (now.usb != 0) : shownSocket()->_repeat == (now.repeat != 0);
          return shown && quiet();
        },
        kWaitMs);
  }
  // Heartbeats of the socket's switches, `count` of them five seconds apart,
  // each heard.
  void beats(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(beatHeard(3000 + i)) << "heartbeat " << i << " went unheard";
      advance(5);
    }
    settle();
  }
  // Closes the panel and gives the next round the socket as it began: named
  // "Desk" on the socket and in the phone's list, switched on, USB off; the
  // cloud answers nothing scripted.
  void closePanelAndResetSocket() {
    window().setRootViewController(nullptr);
    panel_.reset();
    server_.setHandler(nullptr);
    advance(5);
    loop().runUntilIdle();
    storeSocket(token_, "Desk");
    device_->edit([](SimSocketState& s) {
      s.name = "Desk";
      s.power = 1;
      s.usb = 0;
      s.repeat = 0;
    });
  }
  std::shared_ptr<MVWiFiSocketOutlet> shownSocket() { return panel_->socketList().at(0); }
  // The card's USB switch drawn on; nothing without a card.
  std::optional<bool> cardShowsUsb() {
    auto card = panel_->openCard();
    if (!card) return std::nullopt;
    return card->usbSwitchImage()->image().sameAs(ui::Image::named("icon_toggle_checked.png"));
  }
  // The card's repeater switch drawn on; nothing without a card.
  std::optional<bool> cardShowsRepeat() {
    auto card = panel_->openCard();
    if (!card) return std::nullopt;
    return card->repeatSwitchImage()->image().sameAs(ui::Image::named("icon_toggle_checked.png"));
  }
  // Whether the socket holds the panel's change of `action` made on `before`.
  static bool tookChange(peer_actions::PeerAction action, const SimSocketState& before, const SimSocketState& now) {
    switch (action) {
      case peer_actions::PeerAction::SocketUsb:
        return now.usb != before.usb;
      case peer_actions::PeerAction::SocketRepeat:
        return now.repeat != before.repeat;
      case peer_actions::PeerAction::SocketRename:
        return now.name != before.name;
      default:
        ADD_FAILURE() << peer_actions::peerAction(action).name << " is no action of the panel";
        return false;
    }
  }
  // Whether the panel shows what `state` holds of what `action` changes.
  bool showsAsIn(peer_actions::PeerAction action, const SimSocketState& state) {
    switch (action) {
      case peer_actions::PeerAction::SocketUsb:
        return shownSocket()->_usb == (state.usb != 0);
      case peer_actions::PeerAction::SocketRepeat:
        return shownSocket()->_repeat == (state.repeat != 0);
      case peer_actions::PeerAction::SocketRename:
        return shownName() == state.name;
      default:
        ADD_FAILURE() << peer_actions::peerAction(action).name << " is no action of the panel";
        return false;
    }
  }
  // The panel and its card show the switches and the name the socket holds.
  void expectShows(const SimSocketState& held) {
    EXPECT_EQ(shownSocket()->_usb, held.usb != 0) << "USB";
    EXPECT_EQ(shownSocket()->_repeat, held.repeat != 0) << "the repeater";
    if (panel_->openCard()) {
      EXPECT_EQ(cardShowsUsb(), std::optional<bool>(held.usb != 0)) << "the card's USB";
      EXPECT_EQ(cardShowsRepeat(), std::optional<bool>(held.repeat != 0)) << "the card's repeater";
    }
    EXPECT_EQ(shownName(), held.name) << "the name";
  }

  // Heartbeats are told apart by the USB switch, not the repeat switch.
  bool markByUsb_ = false;
  static inline testing_support::MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<testing_support::MqttSubscriptionWatch> subscriptions_ =
      std::make_shared<testing_support::MqttSubscriptionWatch>();
  std::string token_;
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  std::shared_ptr<SocketViewController> panel_;
  std::vector<std::shared_ptr<ui::ProgressHUD>> seenToasts_;
};

// The socket actions taken on the panel; the task pages' actions run in
// SocketActionsTest, the other peers' in their own tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
bool onThePanel(peer_actions::PeerAction action) {
  using peer_actions::PeerAction;
  switch (action) {
    case PeerAction::SocketUsb:
    case PeerAction::SocketRepeat:
    case PeerAction::SocketRename:
      return true;
    // The task pages' actions: SocketActionsTest runs them.
    case PeerAction::SocketThermostatSwitch:
    case PeerAction::SocketThermostatTemperature:
    case PeerAction::SocketSleepCurve:
    case PeerAction::SocketTimerSave:
    case PeerAction::SocketDelayTimerSave:
    case PeerAction::SocketTimerDelete:
    case PeerAction::SocketTimerSwitch:
    // Other peers' actions.
    case PeerAction::FamilyGroupCard:
    case PeerAction::FamilyGroupNote:
    case PeerAction::FamilyPortrait:
    case PeerAction::FamilyJoin:
    case PeerAction::FamilyLeave:
    case PeerAction::HubMemo:
    case PeerAction::HubTimerAdd:
    case PeerAction::HubTimerEdit:
    case PeerAction::HubTimerSwitch:
    case PeerAction::BoxSetUp:
      return false;
  }
  return false;
}
#pragma GCC diagnostic pop

// What the panel says of `action` published on the broker and not answered:
// not that it failed, as the socket may still take it.
std::string unanswered(peer_actions::PeerAction action) {
  const std::string words = failedWords(action, MVWiFiSocketOutletResponseUtil::kUnanswered);
  EXPECT_NE(words, peer_actions::said(action, peer_actions::Said::Failed));
  return words;
}

TEST_F(SocketRenamePeerTest, TheTypedNameReachesTheSocketAndTheCloudAndStays) {
  openPanel();
  server_.enqueue(kCloud + "modifyDeviceName", v2(10000));
  rename("Study 书房");
  ASSERT_TRUE(toastShown());
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置成功"});
  EXPECT_EQ(device_->state().name, "Study 书房");
  const auto sent = sentTo("modifyDeviceName");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("device_name", ""), "Study 书房");
  EXPECT_EQ(sent[0].value("device_token", ""), token_);
  EXPECT_EQ(shownName(), "Study 书房");
  EXPECT_EQ(storedName(), "Study 书房");

  // Opened again, the panel shows it.
  window().setRootViewController(nullptr);
  panel_.reset();
  loop().runUntilIdle();
  openPanel();
  EXPECT_EQ(shownName(), "Study 书房");
}

// The socket the codes go through renamed on its panel: the screens that
// name the emitter in use, the settings menu beneath the panel and the
// drawer's device line, name it by its new name at once.
TEST_F(SocketRenamePeerTest, TheSocketInUseRenamedIsNamedAtOnceWhereverTheEmitterIsNamed) {
  auto menu = std::dynamic_pointer_cast<MoreTableViewController>(ui::Storyboard::instantiate("more", "more"));
  ASSERT_TRUE(menu);
  auto drawer = std::dynamic_pointer_cast<RemoteListViewController>(ui::Storyboard::instantiate("remote", "remote_list"));
  ASSERT_TRUE(drawer);
  drawer->view()->layoutIfNeeded();
  openPanel(menu);
  auto emitter = std::dynamic_pointer_cast<MVSocketIrDevice>(store().device());
  ASSERT_TRUE(emitter && emitter->currentDevice()) << "the panel's socket is not the emitter in use";
  ASSERT_EQ(emitter->currentDevice()->_token, token_);
  auto deviceRow = [&] {
    auto cell = menu->tableView()->cellForRowAtIndexPath(
        MoreTableViewController::indexPathForItem(MoreTableViewController::kDevice));
    return cell ? cell->detailTextLabel()->text() : std::string("<no row>");
  };
  auto line = [&](const std::string& name) {
    return platform::format(platform::localized("Current Device:%@"), {name});
  };
  drawer->viewWillAppear(false);
  ASSERT_EQ(deviceRow(), "Desk");
  ASSERT_EQ(drawer->derviceNameLabel()->text(), line("Desk"));

  server_.enqueue(kCloud + "modifyDeviceName", v2(10000));
  rename("Study");
  ASSERT_TRUE(toastShown());
  EXPECT_EQ(deviceRow(), "Study");
  EXPECT_EQ(drawer->derviceNameLabel()->text(), line("Study"));
}

TEST_F(SocketRenamePeerTest, AnEmptyNameGoesNowhere) {
  openPanel();
  rename("   ");
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"未输入插座名称!"});
  runUntilIdle();
  EXPECT_EQ(device_->state().name, "Desk");
  EXPECT_EQ(requestsTo("modifyDeviceName"), 0u);
  EXPECT_EQ(shownName(), "Desk");
}

TEST_F(SocketRenamePeerTest, ACloudThatRefusesOrIsGoneLeavesTheCloudsName) {
  struct Row {
    const char* name;
    bool stopped;
  };
  for (const Row& row : std::vector<Row>{{"the cloud refuses", false}, {"the cloud is stopped", true}}) {
    SCOPED_TRACE(row.name);
    openPanel();
    if (row.stopped)
      server_.stop();
    else
      server_.enqueue(kCloud + "modifyDeviceName", v2(10002));
    rename("Study");
    ASSERT_TRUE(toastShown());
    EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置失败"});
    EXPECT_EQ(shownName(), "Desk");
    EXPECT_EQ(storedName(), "Desk");
    // The socket, which took the name, is given the cloud's back.
    EXPECT_TRUE(waitFor([&] { return device_->state().name == "Desk"; })) << device_->state().name;
    window().setRootViewController(nullptr);
    panel_.reset();
    loop().runUntilIdle();
  }
}

// The rename as the socket answers it, refuses it, is stopped, or is
// paused past the 20 s time-out and then resumed (the socket then takes the
// name late, and the phone hears from it again by its next heartbeat). In
// every row what the panel said last, the name it shows, the socket's name
// and the cloud's name agree.
TEST_F(SocketRenamePeerTest, TheSocketAndTheCloudEndWithTheNameThePanelSays) {
  enum class Socket { Answers, Refuses, Stopped, PausedThenResumed };
  struct Row {
    const char* name;
    Socket socket;
    bool cloudAccepts;
    std::vector<std::string> said;  // the toasts, in order
    std::string kept;               // by the socket, the cloud and the panel
  };
  const Row rows[] = {
      {"the socket answers", Socket::Answers, true, {"插座名称设置成功"}, "Study"},
      {"the socket refuses", Socket::Refuses, true, {"插座名称设置失败"}, "Desk"},
      // Published on the broker, not answered: the socket may still take it.
      {"the socket is stopped", Socket::Stopped, true, {"插座没有应答，可能稍后仍会完成更改"}, "Desk"},
      {"paused, then resumed", Socket::PausedThenResumed, true,
       {"插座没有应答，可能稍后仍会完成更改", "插座稍后完成了名称设置"}, "Study"},
      {"paused, then resumed; the cloud refuses", Socket::PausedThenResumed, false,
       {"插座没有应答，可能稍后仍会完成更改", "插座名称设置失败"}, "Desk"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A cloud that keeps the socket's name and lists it.
    auto cloud = std::make_shared<std::pair<std::mutex, std::string>>();
    cloud->second = "Desk";
    const bool accepts = row.cloudAccepts;
    const std::string token = token_;
    server_.setHandler([cloud, accepts, token](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
      std::lock_guard<std::mutex> lock(cloud->first);
      if (r.path == kCloud + "modifyDeviceName") {
        if (!accepts || !r.v2Params) return v2(10002);
        cloud->second = r.v2Params->value("device_name", "");
        return v2(10000);
      }
      if (r.path == kCloud + "loadAuthedDevices")
        return v2(10000, Json::array({Json{{"device_token", token}, {"device_name", cloud->second}, {"group", 1}}}));
      return std::nullopt;
    });
    auto cloudName = [cloud] {
      std::lock_guard<std::mutex> lock(cloud->first);
      return cloud->second;
    };
    openPanel();
    const size_t cloudRenames = requestsTo("modifyDeviceName");
    if (row.socket == Socket::Refuses) {
      SimSocketFault fault;
      fault.stream = 201;
      fault.errorcodes = {{201, 9}};
      device_->script(fault);
    } else if (row.socket == Socket::Stopped) {
      sim_.reset();
    } else if (row.socket == Socket::PausedThenResumed) {
      SimSocketFault fault;
      fault.stream = 201;
      fault.delivery = SimSocketFault::Delivery::Hold;
      device_->script(fault);
    }
    rename("Study");
    std::vector<std::string> said;
    if (row.socket == Socket::Stopped || row.socket == Socket::PausedThenResumed) {
      EXPECT_TRUE(spinnerShown(*panel_->view()));
      advance(19.5);
      EXPECT_TRUE(spinnerShown(*panel_->view())) << "the spinner left before the time-out";
      EXPECT_TRUE(renameToasts().empty());
      advance(0.5);
    }
    ASSERT_TRUE(waitFor([&] { return !renameToasts().empty(); }));
    said = renameToasts();
    EXPECT_FALSE(spinnerShown(*panel_->view()));
    if (row.socket == Socket::PausedThenResumed) {
      // The late answer goes unheard; the socket's next heartbeat is heard.
      sim_->releaseHeld();
      advance(5);  // the first toast has gone
      ASSERT_TRUE(renameToasts().empty());
      for (int beat = 0; beat < 100 && renameToasts().empty(); ++beat) {
        sim_->publishHeartBeat(1302, 1, 1000 + beat);
        loop().runUntil([&] { return !renameToasts().empty(); }, 100);
      }
      for (const auto& text : renameToasts()) said.push_back(text);
      // The socket given the cloud's name back (bounded, real time).
      waitFor([&] { return device_->state().name == row.kept && cloudName() == row.kept; });
    }
    runUntilIdle();
    EXPECT_EQ(testing::PrintToString(said), testing::PrintToString(row.said));
    EXPECT_EQ(shownName(), row.kept);
    EXPECT_EQ(storedName(), row.kept);
    EXPECT_EQ(device_->state().name, row.kept) << "the socket";
    EXPECT_EQ(cloudName(), row.kept) << "the cloud";
    if (row.socket == Socket::Refuses) {
      EXPECT_EQ(requestsTo("modifyDeviceName"), cloudRenames) << "the cloud was asked after the socket refused";
    }

    // The next row starts from the same names, on a socket that runs.
    closePanelAndResetSocket();
    if (!sim_) {
      sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
      ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs));
    }
  }
}

// The panel's changes × the ways the socket meets them: paused while the
// change is sent and resumed after the phone gave up (it takes it late), a
// refusal, the socket cloud down. Once the socket is heard from, the panel
// shows what the socket holds, and it said what happened.
TEST_F(SocketRenamePeerTest, ThePanelEndsOnWhatTheSocketHolds) {
  enum class Change { Power, Usb, Rename };
  enum class Fault { Late, Refused, CloudDown };
  struct Row {
    const char* name;
    Change change;
    Fault fault;
    std::vector<std::string> said;
  };
  const Row rows[] = {
      {"power off, late", Change::Power, Fault::Late, {}},
      {"power off, refused", Change::Power, Fault::Refused, {"设置失败"}},
      // Published and not answered: the socket may still take it.
      {"USB on, late", Change::Usb, Fault::Late, {"插座没有应答，可能稍后仍会完成更改", "插座稍后完成了USB设置"}},
      {"USB on, refused", Change::Usb, Fault::Refused, {"设置失败"}},
      {"rename, late", Change::Rename, Fault::Late, {"插座没有应答，可能稍后仍会完成更改", "插座稍后完成了名称设置"}},
      {"rename, refused", Change::Rename, Fault::Refused, {"插座名称设置失败"}},
      // The cloud's server stops for good from here on.
      {"power off, cloud down", Change::Power, Fault::CloudDown, {}},
      {"USB on, cloud down", Change::Usb, Fault::CloudDown, {}},
      {"rename, cloud down", Change::Rename, Fault::CloudDown, {"插座名称设置失败"}},
  };
  const std::set<std::string> reported = {"设置失败", "插座稍后完成了USB设置", "插座名称设置成功", "插座名称设置失败",
                                           "插座稍后完成了名称设置", "插座没有应答，可能稍后仍会完成更改",
                                           "插座没有应答，可能已经完成了更改"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto cloud = keepCloud();
    openPanel();
    waitForSwitchRead();
    std::vector<std::string> said;
    auto listen = [&] { collectToasts(reported, said); };
    const int32_t stream = row.change == Change::Power ? 1302 : row.change == Change::Usb ? 1301 : 201;
    if (row.fault == Fault::Refused) {
      SimSocketFault refusal;
      refusal.stream = stream;
      refusal.errorcodes = {{stream, 9}};
      device_->script(refusal);
    }
    if (row.fault == Fault::Late) sim_->pause();
    if (row.fault == Fault::CloudDown) stopCloud();

    if (row.change == Change::Power) {
      ASSERT_TRUE(tap(*panel_->headerView(0)->connectBtn()));
    } else if (row.change == Change::Usb) {
      ASSERT_TRUE(panel_->openCard());
      ASSERT_TRUE(tap(*panel_->openCard()->usbSwitchImage()));
    } else {
      rename("Study");
    }
    if (row.fault == Fault::Late) {
      advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
      settle();
      listen();
      sim_->resume();
      if (row.change == Change::Usb) {
        // The socket reports the switch it took: heard before the clock
        // moves on (what is said then stays until it is looked at).
        ASSERT_TRUE(loop().runUntil([&] { return shownSocket()->_usb == (device_->state().usb != 0); }, kWaitMs));
        settle();
        listen();
      }
    }
    // Heard from: the socket's heartbeats (the panel's watch reconnects a
    // socket it marked unreachable), each heard and what it started answered
    // before the clock moves on.
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(beatHeard(4000 + i)) << "heartbeat " << i << " went unheard";
      listen();
      advance(2.5);
      listen();
    }
    until([&] {
      const int32_t state = shownSocket()->_connectState;
      return state == socketpanel::kPowerOn || state == socketpanel::kPowerOff;
    });
    listen();
    const SimSocketState held = device_->state();
    EXPECT_EQ(testing::PrintToString(said), testing::PrintToString(row.said));
    EXPECT_EQ(shownSocket()->_power, held.power != 0) << "power";
    EXPECT_EQ(panel_->headerView(0)->socketPower(), held.power != 0) << "the header's power";
    EXPECT_EQ(shownSocket()->_usb, held.usb != 0) << "USB";
    if (panel_->openCard()) { EXPECT_EQ(cardShowsUsb(), std::optional<bool>(held.usb != 0)) << "the card's USB"; }
    EXPECT_EQ(shownName(), held.name) << "the name";
    EXPECT_EQ(cloud->shown(), held.name) << "the cloud's name";
    if (row.fault == Fault::Refused) {
      EXPECT_EQ(held.power, 1);
      EXPECT_EQ(held.usb, 0);
      EXPECT_EQ(held.name, "Desk");
    }

    // The next row starts from the same socket, switched on, named "Desk".
    closePanelAndResetSocket();
  }
}

// A second copy of the application (another phone) switches USB and repeat
// over the broker: the socket reports each change at once, and on its beat,
// and this panel's card follows without a refresh.
TEST_F(SocketRenamePeerTest, ASecondCopysSwitchesShowOnTheCard) {
  openPanel();
  ASSERT_TRUE(panel_->openCard());
  ASSERT_EQ(cardShowsUsb(), std::optional<bool>(false));
  platform::MqttSettings settings;
  settings.clientId = "second-copy-" + MVNetUtil::newStringId();
  settings.host = broker_->host();
  settings.port = broker_->port();
  settings.cleanSession = true;
  auto other = platform::mqttClientFactory()->makeClient(settings);
  std::atomic<bool> connected{false};
  // The client's events come on its own thread: each wakes the main queue
  // the test waits on.
  other->setConnectionHandler([&connected](int result) {
    connected = result == 0;
    platform::sharedMainQueue()->async([] {});
  });
  other->connect();
  ASSERT_TRUE(loop().runUntil([&] { return connected.load(); }, kWaitMs));
  const MVWiFiSocketOutletPayloadUtil theirs(std::string("other-user"));
  auto send = [&](int32_t stream, int32_t value) {
    const std::string payload = theirs.setSwicth(stream, value);
    other->publish("v1/feeds/" + token_ + "/request/" + MVNetUtil::newStringId(),
                   Bytes(payload.begin(), payload.end()), 1, false);
  };
  send(1301, 1);
  EXPECT_TRUE(until([&] { return cardShowsUsb() == std::optional<bool>(true); }, 1.0)) << "USB switched elsewhere";
  send(1303, 1);
  EXPECT_TRUE(until([&] { return shownSocket()->_repeat; }, 1.0)) << "repeat switched elsewhere";
  EXPECT_EQ(device_->state().repeat, 1);
  // Changed behind the broker's back (the socket's own button): its beat says so.
  device_->edit([](SimSocketState& s) { s.usb = 0; });
  sim_->publishSwitches(5000);
  EXPECT_TRUE(until([&] { return cardShowsUsb() == std::optional<bool>(false); }, 1.0)) << "USB from the beat";
  other->disconnect();
}

// Two renames in a row, the first one's answers late: the socket, the cloud
// and the title end on the second name, and the socket is asked for its
// name a bounded number of times however often it is heard from.
TEST_F(SocketRenamePeerTest, TwoRenamesInARowEndOnTheSecondName) {
  enum class First { PausedThroughBoth, CloudRefusesAndThePutBackIsLate };
  for (First first : {First::PausedThroughBoth, First::CloudRefusesAndThePutBackIsLate}) {
    SCOPED_TRACE(first == First::PausedThroughBoth ? "the socket paused through both renames"
                                                   : "the cloud refuses the first, whose put-back is late");
    auto cloud = keepCloud();
    openPanel();
    if (first == First::PausedThroughBoth) {
      sim_->pause();
      rename("One");
      advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
      settle();
    } else {
      {
        std::lock_guard<std::mutex> lock(cloud->mutex);
        cloud->accepts = false;
      }
      rename("One");
      // The socket takes "One" and pauses; the cloud refuses the name, and
      // the socket's former name given back waits.
      ASSERT_TRUE(loop().runUntil([&] { return device_->state().name == "One"; }, kWaitMs));
      sim_->pause();
      ASSERT_TRUE(until([&] { return !renameToasts().empty(); }, 1.0));
      advance(1);
      std::lock_guard<std::mutex> lock(cloud->mutex);
      cloud->accepts = true;
    }
    ASSERT_FALSE(renameToasts().empty());
    // Paused through both, the first is unanswered; else the cloud refused it.
    EXPECT_EQ(renameToasts().back(), first == First::PausedThroughBoth ? unanswered(peer_actions::PeerAction::SocketRename)
                                                                       : "插座名称设置失败");
    advance(5);
    rename("Two");
    // Still paused: the second rename's answer is late too.
    advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
    settle();
    const size_t readsBefore = deviceInfoReads();
    sim_->resume();
    for (int i = 0; i < 30; ++i) {
      sim_->publishSwitches(6000 + i);
      loop().runUntil([&] { return device_->state().name == "Two" && cloud->shown() == "Two"; }, 100);
      advance(5);
    }
    until([&] { return shownName() == "Two"; }, 1.0);
    EXPECT_EQ(device_->state().name, "Two") << "the socket";
    EXPECT_EQ(cloud->shown(), "Two") << "the cloud";
    EXPECT_EQ(shownName(), "Two") << "the panel";
    EXPECT_EQ(storedName(), "Two");
    EXPECT_LE(deviceInfoReads() - readsBefore, static_cast<size_t>(SocketViewController::kRenameTries))
        << "device-info reads over thirty heartbeats";

    closePanelAndResetSocket();
  }
}

// The socket's own name is what a failed rename gives back: a socket that
// calls itself "MorVek Socket" (shown as the product's name) gets "MorVek
// Socket" back, not the name the panel shows for it; and a socket that,
// unanswered, turns out to hold yet another name is asked no more.
TEST_F(SocketRenamePeerTest, AFailedRenameGivesTheSocketItsOwnFormerName) {
  device_->edit([](SimSocketState& s) { s.name = "MorVek Socket"; });
  storeSocket(token_, "MorVek Socket");
  auto cloud = keepCloud();
  {
    std::lock_guard<std::mutex> lock(cloud->mutex);
    cloud->name = "";
  }
  openPanel();
  ASSERT_EQ(shownName(), MVWiFiSocketOutletResponseUtil::kProductName);
  stopCloud();
  rename("Study");
  ASSERT_TRUE(until([&] { return !renameToasts().empty(); }, 1.0));
  EXPECT_EQ(renameToasts(), std::vector<std::string>{"插座名称设置失败"});
  EXPECT_TRUE(until([&] { return device_->state().name != "Study"; }, 1.0));
  EXPECT_EQ(device_->state().name, "MorVek Socket") << "the socket's own name, as it sent it";
  EXPECT_EQ(shownName(), MVWiFiSocketOutletResponseUtil::kProductName);
  closePanelAndResetSocket();

  // Unanswered, then heard from holding a third name (another phone renamed
  // it): nothing of the rename landed, and heartbeats ask no more.
  openPanel();
  sim_->pause();
  rename("Study");
  advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
  settle();
  sim_->resume();
  // The socket takes the rename late, before another phone names it.
  ASSERT_TRUE(loop().runUntil([&] { return device_->state().name == "Study"; }, kWaitMs));
  device_->edit([](SimSocketState& s) { s.name = "Elsewhere"; });
  const size_t readsBefore = deviceInfoReads();
  beats(20);
  EXPECT_LE(deviceInfoReads() - readsBefore, static_cast<size_t>(SocketViewController::kRenameTries));
  EXPECT_EQ(device_->state().name, "Elsewhere") << "the socket was given a name it did not ask for";
}

// A panel action whose order the socket comes to only after it answered a
// read of the state before it (the order queued behind the read, as after
// a pause or a restart): the panel keeps listening, and once the socket
// took the change it shows it and says it.
TEST_F(SocketRenamePeerTest, AnOrderThatComesAfterAReadOfTheFormerStateIsStillSaid) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  struct Row {
    PeerAction action;
    int32_t stream;  // what the order writes
  };
  for (const Row& row :
       std::vector<Row>{{PeerAction::SocketUsb, 1301}, {PeerAction::SocketRepeat, 1303}, {PeerAction::SocketRename, 201}}) {
    SCOPED_TRACE(peer_actions::peerAction(row.action).name);
    markByUsb_ = row.action == PeerAction::SocketRepeat;
    const std::set<std::string> words = {peer_actions::said(row.action, Said::Succeeded),
                                         peer_actions::said(row.action, Said::Failed), unanswered(row.action),
                                         peer_actions::said(row.action, Said::MadeLate)};
    auto cloud = keepCloud();
    openPanel();
    waitForSwitchRead();
    const SimSocketState before = device_->state();
    std::vector<std::string> said;
    auto listen = [&] { collectToasts(words, said); };
    const int readBacksBefore = readBackSubscriptions();
    sim_->holdWrites(row.stream);
    changeAndOutwait(row.action);
    if (HasFatalFailure()) return;
    // The order crosses the broker on its own time: it is held once there.
    ASSERT_TRUE(loop().runUntil([&] { return sim_->heldWrites() > 0; }, kWaitMs)) << "the order was not sent";
    listen();
    // Heard from: the socket answers with what it held.
    ASSERT_TRUE(beatHeard(6000)) << "the heartbeat before the order went unheard";
    listen();
    EXPECT_EQ(shownName(), before.name);
    EXPECT_TRUE(showsAsIn(row.action, before)) << "the panel shows a change the socket has not taken";
    // It comes to the order.
    ASSERT_EQ(sim_->heldWrites(), 1u);
    sim_->releaseWrites();
    ASSERT_TRUE(loop().runUntil(
        [&] {
          return tookChange(row.action, before, device_->state());
        },
        kWaitMs));
    ASSERT_TRUE(readBackListens(readBacksBefore)) << "the change's read-back does not hear the socket";
    ASSERT_TRUE(beatHeard(6100)) << "the heartbeat after the order went unheard";
    // The change's read-back hears the heartbeat on a connection of its own
    // and reads the socket then: until it has ended.
    until([&] {
      listen();
      return quiet() && SocketReadBack::running() == 0;
    });
    // The late outcome takes its turn after the answer showing has shown for
    // its time.
    until([&] {
      listen();
      return said.size() >= 2;
    });
    listen();
    const SimSocketState held = device_->state();
    EXPECT_EQ(testing::PrintToString(said),
              testing::PrintToString(std::vector<std::string>{unanswered(row.action),
                                                              peer_actions::said(row.action, Said::MadeLate)}));
    expectShows(held);
    EXPECT_EQ(cloud->shown(), held.name) << "the cloud's name";
    closePanelAndResetSocket();
  }
}

// The panel's actions of the list of peer actions, with the socket paused
// while the change is sent and resumed after the panel gave up, and with the
// socket stopped and started again: once the socket is heard from, the panel
// shows what the socket holds, and says what the socket did (the late
// answer's words when it took the change).
TEST_F(SocketRenamePeerTest, EveryPanelActionEndsOnWhatTheSocketHoldsAndSaysWhatItDid) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  enum class Outage { PausedThenResumed, StoppedThenRestarted };
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    if (!onThePanel(action)) continue;
    const auto& row = peer_actions::peerAction(action);
    const std::set<std::string> words = {peer_actions::said(action, Said::Succeeded),
                                         peer_actions::said(action, Said::Failed), unanswered(action),
                                         peer_actions::said(action, Said::MadeLate)};
    for (Outage outage : {Outage::PausedThenResumed, Outage::StoppedThenRestarted}) {
      const bool paused = outage == Outage::PausedThenResumed;
      SCOPED_TRACE(std::string(row.name) + (paused ? "; paused, then resumed" : "; stopped, then started again"));
      markByUsb_ = action == PeerAction::SocketRepeat;
      auto cloud = keepCloud();
      openPanel();
      waitForSwitchRead();
      const SimSocketState before = device_->state();
      std::vector<std::string> said;
      auto listen = [&] { collectToasts(words, said); };
      if (paused) {
        sim_->pause();
      } else {
        // What reaches it before its connection has gone is lost with it.
        sim_->pause();
        sim_->close();
        settle();
        sim_.reset();
      }
      changeAndOutwait(action);
      if (HasFatalFailure()) return;
      listen();
      if (paused) {
        sim_->resume();
      } else {
        sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
        ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the socket did not start again";
      }
      if (paused && action != PeerAction::SocketRename) {
        // The socket reports the switch it took: heard before the clock
        // moves on (what is said then stays until it is looked at).
        ASSERT_TRUE(loop().runUntil(
            [&] {
              const SimSocketState now = device_->state();
              return shownSocket()->_usb == (now.usb != 0) && shownSocket()->_repeat == (now.repeat != 0);
            },
            kWaitMs));
        settle();
        listen();
      }
      for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(beatHeard(5000 + i)) << "heartbeat " << i << " went unheard";
        listen();
        advance(2.5);
        listen();
      }
      until([&] {
        const int32_t state = shownSocket()->_connectState;
        return state == socketpanel::kPowerOn || state == socketpanel::kPowerOff;
      });
      listen();
      const SimSocketState held = device_->state();
      const bool took = tookChange(action, before, held);
      // A stopped socket mostly never hears of the change; one the broker
      // still handed it as it went is said as the socket's, as it should be.
      if (paused) { EXPECT_TRUE(took) << "the socket did not take the change late"; }
      // Published to the broker either way, and not answered: the socket may
      // still take it.
      std::vector<std::string> expected = {unanswered(action)};
      if (took) expected.push_back(peer_actions::said(action, Said::MadeLate));
      EXPECT_EQ(testing::PrintToString(said), testing::PrintToString(expected));
      expectShows(held);
      EXPECT_EQ(cloud->shown(), held.name) << "the cloud's name";
      closePanelAndResetSocket();
      ++ran;
    }
  }
  EXPECT_EQ(ran, 6) << "the panel's actions, twice each";
}

// Every panel action, the socket paused while it is sent and the user gone
// back from the panel to the screen under it before the socket resumes and
// takes the change: the late words are said on that screen, within the
// read-back's lifetime, and the panel opened again shows what the socket
// holds (the rename's name on the cloud too).
TEST_F(SocketRenamePeerTest, ALateAnswerIsSaidWhereTheUserWentBackTo) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    if (!onThePanel(action)) continue;
    // A late rename also comes to a phone whose disk has filled meanwhile:
    // the phone's list keeps the former name, and that is said with it.
    for (const bool diskFull : {false, true}) {
      if (diskFull && action != PeerAction::SocketRename) continue;
      SCOPED_TRACE(std::string(peer_actions::peerAction(action).name) + (diskFull ? "; the disk full" : ""));
      std::string late = peer_actions::said(action, Said::MadeLate);
      if (diskFull) late += "\n" + storeWriteFaultText(StoreWriteFault::full);
      const std::set<std::string> words = {peer_actions::said(action, Said::Succeeded),
                                           peer_actions::said(action, Said::Failed), unanswered(action), late};
      auto cloud = keepCloud();
      openPanel();
      waitForSwitchRead();
      const SimSocketState before = device_->state();
      const int readBacksBefore = readBackSubscriptions();
      sim_->pause();
      changeAndOutwait(action);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(readBackListens(readBacksBefore)) << "the change's read-back does not hear the socket";
      std::vector<std::string> saidOnPanel;
      collectToasts(words, saidOnPanel);
      EXPECT_EQ(saidOnPanel, std::vector<std::string>{unanswered(action)});

      // Back to the screen under the panel; the panel is gone.
      nav_->popToRoot(false);
      settle();
      const auto under = nav_->topViewController();
      ASSERT_TRUE(under);
      std::weak_ptr<SocketViewController> panel = panel_;
      panel_.reset();
      settle();
      EXPECT_TRUE(panel.expired()) << "the panel outlived its closing";

      // The socket runs again and takes what waited; it is heard from.
      std::optional<testing_support::ScopedFileSizeLimit> full;
      if (diskFull) full.emplace(1);
      sim_->resume();
      std::vector<std::string> said;
      for (int i = 0; i < 8 && said.empty(); ++i) {
        sim_->publishSwitches(6000 + i);
        loop().runUntil(
            [&] {
              collectToasts(*under->view(), words, said);
              return !said.empty();
            },
            1000);
        advance(2.5);
      }
      const SimSocketState held = device_->state();
      EXPECT_TRUE(tookChange(action, before, held)) << "the socket did not take the change late";
      EXPECT_EQ(said, std::vector<std::string>{late}) << "the late answer is not said where the user is";
      // Settled: nothing is left running after it.
      EXPECT_TRUE(until([] { return SocketReadBack::running() == 0; })) << "a read-back runs on";
      full.reset();
      if (action == PeerAction::SocketRename) {
        EXPECT_EQ(storedName(), diskFull ? before.name : held.name) << "the phone's list";
      }

      // Opened again, the panel shows what the socket holds.
      openPanel();
      if (HasFatalFailure()) return;
      waitForSwitchRead();
      ASSERT_TRUE(panel_->openCard());
      expectShows(held);
      EXPECT_EQ(cloud->shown(), held.name) << "the cloud's name";
      closePanelAndResetSocket();
      ++ran;
    }
  }
  EXPECT_EQ(ran, 4) << "the panel's actions, the rename also on a full disk";
}

}  // namespace
}  // namespace socket_screens
