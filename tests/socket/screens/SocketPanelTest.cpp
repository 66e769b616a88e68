// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel driven as a user meets it: stored sockets connecting at
// creation, the temperature from the sensor history and the firmware upgrade,
// power, USB and repeat switches, heartbeats, the refresh from the cloud, the
// could-not-connect pop-up, rename, the card's entries and the guide. The
// sockets are scripted services made by the registry; the cloud is a
// loopback server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketViewController.h"
#include "socket/screens/TimerTaskViewController.h"
#include "socket/screens/SocketScreenFixture.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"

namespace socket_panel_test {

using namespace socket_screens;
using fakes::FakeSocketService;
using Transport = MVWiFiSocketOutletHelper::Transport;
using Answer = FakeSocketService::Answer;
using Timing = FakeSocketService::Timing;

std::shared_ptr<MVWiFiSocketOutletDeviceInfo> infoOf(const std::string& token, const std::string& version) {
  auto info = std::make_shared<MVWiFiSocketOutletDeviceInfo>();
  info->_token = token;
  info->_name = "Socket " + token;
  info->_ip = "127.0.0.9";
  info->_mac = "AA:BB:CC:00:00:" + token.substr(token.size() - 2);
  info->_version = version;
  return info;
}

std::shared_ptr<MVWiFiSocketOutletHeartBeatData> beat(int32_t id, int32_t value) {
  auto data = std::make_shared<MVWiFiSocketOutletHeartBeatData>();
  data->_id = id;
  data->_value = value;
  return data;
}

class SocketPanelTest : public SocketScreenTest {
 protected:
  // Every socket answers the device information at once with its own record.
  void answerAllConnected(const std::string& version = "MV_SOCKET_V30") {
    prepare = [version](FakeSocketService& service) {
      auto token = service.currentDevice()->_token.value_or("");
      Answer info;
      info.timing = Timing::Deferred;
      info.deviceInfo = infoOf(token, version);
      service.setAnswer("getDeviceInfo", info);
      service.setConnected(true);
    };
  }

  void open() {
    panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
    ASSERT_TRUE(panel_);
    showOnStack(panel_);
  }
  // Opens the panel and lets the deferred connections finish.
  void openConnected() {
    open();
    advance(0.01);
    runUntilIdle();
  }

  int32_t state(size_t section) const { return panel_->socketList().at(section)->_connectState; }
  // The section of a socket (the stored order follows creation times).
  int64_t sec(const std::string& token) const {
    for (size_t i = 0; i < panel_->socketList().size(); ++i)
      if (panel_->socketList()[i]->_token == token) return static_cast<int64_t>(i);
    ADD_FAILURE() << "no section for " << token;
    return 0;
  }
  int32_t stateOf(const std::string& token) const { return state(static_cast<size_t>(sec(token))); }
  std::shared_ptr<SocketHeaderView> header(int64_t section) { return panel_->headerView(section); }
  std::vector<std::string> panelToasts() { return toasts(*panel_->view()); }
  ui::JSPopupView* popupShown() { return ui::test::find<ui::JSPopupView>(window(), "connectFailedPopup"); }
  void heartbeat(const std::string& token, std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>> data) {
    auto it = panel_->listenerMap().find(token);
    ASSERT_NE(it, panel_->listenerMap().end()) << "no listener for " << token;
    it->second->onReceiveData(data);
  }
  size_t callsOf(const std::string& token, const std::string& operation, Transport transport = Transport::MQTT) {
    size_t n = 0;
    for (const auto& s : servicesOf(token, transport)) n += s->callsOf(operation).size();
    return n;
  }

  // A downloaded remote (source type 1) linked to the current scene.
  std::shared_ptr<MVRemote> downloadedRemote(const std::string& id, int32_t machineType) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = "remote " + id;
    remote->_machine_id = "machine-" + id;
    remote->_ctr_source_type = 1;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = machineType;
    machine->_serialnumber = "KF-" + id;
    remote->setMachine(machine);
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
    EXPECT_TRUE(store().saveCompletedRemote(remote));
    EXPECT_TRUE(store().addRemoteToScene(remote, store().curScene()));
    return remote;
  }

  // The panel's only socket, served by `service`, is gone everywhere: the
  // phone's lists, what waits for it, its listener, the emitter in use, and
  // the bar, told to name what is in use now.
  void expectGone(const std::shared_ptr<FakeSocketService>& service) {
    EXPECT_TRUE(panel_->socketList().empty());
    EXPECT_TRUE(store().getLocalWiFiSocketList().empty());
    EXPECT_TRUE(store().getLocalWiFiSocketDeviceList().empty());
    EXPECT_EQ(socket_screens::SocketReadBack::running(), 0u);
    EXPECT_TRUE(panel_->listenerMap().empty());
    EXPECT_NE(store().device(), service);
    const auto titles = posted("updateTitleNotification");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("type")), "emitter");
  }

  std::shared_ptr<SocketViewController> panel_;
};

// ---------------------------------------------------------------- creation and connection

TEST_F(SocketPanelTest, StoredSocketsAllConnectAndTheFirstAnswerOpensItsCard) {
  storeSocket("tok-01", "Desk");
  storeSocket("tok-02", "Heater");
  storeSocket("tok-03", "Lamp");
  prepare = [](FakeSocketService& service) {
    const auto token = service.currentDevice()->_token.value_or("");
    Answer a;
    a.timing = Timing::Delayed;
    if (token == "tok-01") a.delayMs = 300, a.deviceInfo = infoOf(token, "MV_SOCKET_V30");
    if (token == "tok-02") a.delayMs = 100, a.deviceInfo = infoOf(token, "MV_SOCKET_V30");
    if (token == "tok-03") a.delayMs = 50, a.code = -1;
    service.setAnswer("getDeviceInfo", a);
    service.setConnected(true);
  };
  open();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(state(i), socketpanel::kConnecting) << i;
  ASSERT_TRUE(header(0));
  EXPECT_TRUE(header(0)->ringView());
  EXPECT_EQ(header(0)->connectBtn()->allControlEvents(), 0);
  const int64_t desk = sec("tok-01"), heater = sec("tok-02"), lamp = sec("tok-03");

  advance(0.005);
  for (const auto& token : {"tok-01", "tok-02", "tok-03"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(callsOf(token, "getDeviceInfo"), 1u);
    EXPECT_EQ(callsOf(token, "getDeviceInfo", Transport::CoAP), 0u);
  }

  advance(0.05);  // the third fails
  EXPECT_EQ(state(lamp), socketpanel::kUnreachable);
  EXPECT_EQ(header(lamp)->connectBtn()->currentTitle(), "连接");
  EXPECT_EQ(eventIds(), std::vector<std::string>{"socket_connect_failed"});

  advance(0.05);  // the second connects first and opens its card
  EXPECT_EQ(state(heater), socketpanel::kPowerOn);
  EXPECT_EQ(panel_->openSection(), heater);
  ASSERT_TRUE(panel_->openCard());
  EXPECT_EQ(store().device(), mqttOf("tok-02"));
  EXPECT_EQ(header(heater)->plugNameLabel()->text(), "Socket tok-02");
  EXPECT_EQ(header(heater)->ipAddressLabel()->text(), "127.0.0.9");

  advance(0.2);  // the first connects later: the card stays, the connected emitter stays
  EXPECT_EQ(state(desk), socketpanel::kPowerOn);
  EXPECT_EQ(panel_->openSection(), heater);
  EXPECT_EQ(store().device(), mqttOf("tok-02"));
  saveSnapshot("socket-panel.png");
  // The connection stored the socket with what it reported, keeping the state shown.
  auto stored = store().getLocalWiFiSocketList();
  ASSERT_EQ(stored.size(), 3u);
  for (const auto& socket : stored)
    if (socket->_token == "tok-01") { EXPECT_EQ(socket->_name, "Socket tok-01"); }
  EXPECT_EQ(state(desk), socketpanel::kPowerOn);
  // Listeners for the connected two only.
  EXPECT_EQ(panel_->listenerMap().size(), 2u);
  // "Connect" on the failed one connects again.
  touchDown(*header(lamp)->connectBtn());
  touchUp();
  EXPECT_EQ(state(lamp), socketpanel::kConnecting);
  EXPECT_EQ(callsOf("tok-03", "getDeviceInfo"), 2u);
}

TEST_F(SocketPanelTest, TemperatureFromTheSensorHistoryAndTheFirmwareUpgrade) {
  storeSocket("tok-01", "Desk", 1, 0.0f);
  server_.enqueue(kCloud + "loadSensorData",
                  v2(10000, Json::array({{{"type", 1}, {"value", 220}, {"at", "2026-12-12 10:00:00"}},
                                         {{"type", 1}, {"value", 235}, {"at", "2026-12-12 10:05:00"}},
                                         {{"type", 2}, {"value", 990}, {"at", "2026-12-12 10:09:00"}}})));
  answerAllConnected("MV_SOCKET_V29");
  prepare = [old = prepare](FakeSocketService& service) {
    old(service);
    Answer upgrade;
    upgrade.timing = Timing::Delayed;
    upgrade.delayMs = 1000;
    service.setAnswer("upgradeFirmware", upgrade);
  };
  open();
  advance(0.01);
  ASSERT_TRUE(waitFor([&] { return state(0) == socketpanel::kPowerOn; }));
  const auto sent = sentTo("loadSensorData");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["device_token"], "tok-01");
  EXPECT_EQ(sent[0]["period"], 10);
  EXPECT_FLOAT_EQ(panel_->socketList()[0]->_deviceTemp, 23.5f);
  ASSERT_TRUE(panel_->openCard());
  EXPECT_EQ(panel_->openCard()->tempLabel()->text(), "23.5℃");

  // Version 29 with 30 the newest: upgraded at once, under a labelled spinner.
  auto service = mqttOf("tok-01");
  ASSERT_EQ(service->callsOf("upgradeFirmware").size(), 1u);
  EXPECT_EQ(service->callsOf("upgradeFirmware")[0].arguments["version"], "30");
  EXPECT_EQ(service->callsOf("upgradeFirmware")[0].arguments["url"],
            "http://127.0.0.1:8080/smarthome/firmware/socket-30.bin");
  bool labelled = false;
  for (const auto& hud : ui::ProgressHUD::allHUDsForView(panel_->view().get()))
    labelled = labelled || hud->labelText() == "正在升级插座固件...";
  EXPECT_TRUE(labelled);
  service->setAnswer("getDeviceInfo", Answer{0, Timing::Deferred, 0, infoOf("tok-01", "MV_SOCKET_V30")});
  advance(1.0);
  runUntilIdle();
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"固件升级成功"});
  EXPECT_EQ(service->callsOf("getDeviceInfo").size(), 2u);
  EXPECT_EQ(store().getLocalWiFiSocketList()[0]->_version, "MV_SOCKET_V30");
}

TEST_F(SocketPanelTest, UpToDateOrUnknownFirmwareIsLeftAlone) {
  for (const auto* version : {"MV_SOCKET_V30", "unknown"}) {
    SCOPED_TRACE(version);
    EXPECT_TRUE(store().removeWifiSocket(storeSocket("tok-01", "Desk")));
    storeSocket("tok-01", "Desk");
    answerAllConnected(version);
    openConnected();
    EXPECT_EQ(state(0), socketpanel::kPowerOn);
    EXPECT_EQ(callsOf("tok-01", "upgradeFirmware"), 0u);
    factory_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    factory_.install();
  }
}

// ---------------------------------------------------------------- switches and heartbeats

TEST_F(SocketPanelTest, PowerTogglesAskTheOppositeAndFailuresCloseTheCard) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  ASSERT_EQ(panel_->openSection(), 0);
  auto service = mqttOf("tok-01");
  // The card opened on its own; the rename button shows for the open header.
  EXPECT_FALSE(header(0)->editNameBtn()->isHidden());

  // On: the toggle asks for off, through the registry's choice (the broker here).
  service->setAnswer("setSwicth", Answer{0, Timing::Never});
  touchDown(*header(0)->connectBtn());
  touchUp();
  EXPECT_EQ(state(0), socketpanel::kSwitching);
  touchDown(*header(0)->connectBtn());  // ignored while switching
  touchUp();
  ASSERT_EQ(service->callsOf("setSwicth").size(), 1u);
  EXPECT_EQ(service->callsOf("setSwicth")[0].arguments["streamId"], 1302);
  EXPECT_EQ(service->callsOf("setSwicth")[0].arguments["operation"], 0);
  // A header tap in state 3 changes nothing.
  tap(*header(0)->ipAddressLabel());
  EXPECT_EQ(panel_->openSection(), 0);

  // Success on the next attempt.
  panel_->socketList()[0]->_connectState = socketpanel::kPowerOn;
  panel_->updateSocket(panel_->socketList()[0], 0, socketpanel::kMaskHeader);
  service->setAnswer("setSwicth", Answer{0, Timing::Deferred});
  touchDown(*header(0)->connectBtn());
  touchUp();
  runUntilIdle();
  EXPECT_EQ(state(0), socketpanel::kPowerOff);
  EXPECT_FALSE(panel_->socketList()[0]->_power);
  EXPECT_EQ(header(0)->connectBtn()->currentTitle(), "");

  // Failure: unreachable, card closed, "Connect", no toast.
  service->setAnswer("setSwicth", Answer{-1, Timing::Deferred});
  touchDown(*header(0)->connectBtn());
  touchUp();
  runUntilIdle();
  EXPECT_EQ(state(0), socketpanel::kUnreachable);
  EXPECT_EQ(panel_->openSection(), SocketViewController::kNoSection);
  EXPECT_FALSE(panel_->openCard());
  EXPECT_EQ(header(0)->connectBtn()->currentTitle(), "连接");
  EXPECT_TRUE(panelToasts().empty());
}

// "Connect" tapped on a socket shown unreachable: the row shows connecting
// at once, also when the answer fails before the call returns (no broker),
// and then says that the socket cannot be reached.
TEST_F(SocketPanelTest, ConnectOnAnUnreachableSocketShowsConnectingThenSaysItFailed) {
  struct Row {
    const char* name;
    Timing timing;
    int64_t delayMs;
  };
  storeSocket("tok-01", "Desk");
  for (const Row& row : {Row{"no broker: at once", Timing::AtOnce, 0}, Row{"no answer", Timing::Delayed, 20000}}) {
    SCOPED_TRACE(row.name);
    prepare = [](FakeSocketService& service) {
      Answer a;
      a.code = -1;
      service.setAnswer("getDeviceInfo", a);
      service.setConnected(true);
    };
    openConnected();
    ASSERT_EQ(state(0), socketpanel::kUnreachable);
    ASSERT_EQ(header(0)->connectBtn()->currentTitle(), "连接");
    mqttOf("tok-01")->setAnswer("getDeviceInfo", Answer{-1, row.timing, row.delayMs});

    touchDown(*header(0)->connectBtn());
    touchUp();
    runUntilIdle();
    EXPECT_EQ(state(0), socketpanel::kConnecting) << "the tap shows nothing";
    EXPECT_TRUE(header(0)->ringView());
    EXPECT_TRUE(panelToasts().empty());
    advance(0.5);
    EXPECT_EQ(state(0), socketpanel::kConnecting);
    advance(std::max<int64_t>(row.delayMs, SocketViewController::kConnectingShownMs) / 1000.0);
    runUntilIdle();
    EXPECT_EQ(state(0), socketpanel::kUnreachable);
    EXPECT_EQ(header(0)->connectBtn()->currentTitle(), "连接");
    EXPECT_EQ(panelToasts(), std::vector<std::string>{"未能连接插座"});

    window().setRootViewController(nullptr);
    panel_.reset();
    advance(3);
    runUntilIdle();
  }
}

TEST_F(SocketPanelTest, ADroppedConnectionGreysTheSocketAndItComesBackByItself) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  ASSERT_EQ(state(0), socketpanel::kPowerOn);
  ASSERT_TRUE(panel_->openCard());
  auto service = mqttOf("tok-01");
  const size_t asked = callsOf("tok-01", "getDeviceInfo");

  // The broker connection drops: at the next look (within 10 s) the socket
  // reads as unreachable, greyed with its text, and its card closes.
  service->setConnected(false);
  advance(SocketViewController::kWatchMs / 1000.0);
  runUntilIdle();
  EXPECT_EQ(state(0), socketpanel::kUnreachable);
  EXPECT_FALSE(panel_->openCard());
  EXPECT_EQ(header(0)->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
  EXPECT_EQ(header(0)->backgroundColor(), ui::Color::fromWhite(0.92));
  EXPECT_EQ(header(0)->connectBtn()->currentTitle(), "连接");
  saveSnapshot("socket-unreachable.png");
  // Nothing is asked while the connection is down.
  advance(10);
  runUntilIdle();
  EXPECT_EQ(callsOf("tok-01", "getDeviceInfo"), asked);

  // Back: the socket is asked once, quietly, and shows connected again.
  service->setConnected(true);
  advance(SocketViewController::kWatchMs / 1000.0);
  runUntilIdle();
  EXPECT_EQ(callsOf("tok-01", "getDeviceInfo"), asked + 1);
  EXPECT_EQ(state(0), socketpanel::kPowerOn);
  EXPECT_TRUE(panel_->openCard());
  EXPECT_EQ(header(0)->ipAddressLabel()->text(), "127.0.0.9");
  EXPECT_EQ(header(0)->backgroundColor(), ui::Color::whiteColor());
}

TEST_F(SocketPanelTest, ARequestWithoutAnswerShowsTheSocketUnreachableUntilItAnswersAgain) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  auto service = mqttOf("tok-01");
  // The socket stops answering; the broker stays.
  service->setAnswer("setSwicth", Answer{-1, Timing::Deferred});
  service->setAnswer("getDeviceInfo", Answer{-1, Timing::Deferred});
  tap(*panel_->openCard()->usbSwitchImage());
  runUntilIdle();
  EXPECT_EQ(state(0), socketpanel::kUnreachable);
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"设置失败"});
  EXPECT_EQ(header(0)->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
  // Asked again at each look while it stays silent, one question at a time.
  const size_t asked = callsOf("tok-01", "getDeviceInfo");
  advance(3 * SocketViewController::kWatchMs / 1000.0);
  runUntilIdle();
  EXPECT_EQ(callsOf("tok-01", "getDeviceInfo"), asked + 3);
  EXPECT_EQ(state(0), socketpanel::kUnreachable);
  // It answers again.
  Answer info;
  info.timing = Timing::Deferred;
  info.deviceInfo = infoOf("tok-01", "MV_SOCKET_V30");
  service->setAnswer("getDeviceInfo", info);
  advance(SocketViewController::kWatchMs / 1000.0);
  runUntilIdle();
  EXPECT_EQ(state(0), socketpanel::kPowerOn);
}

// A socket shown unreachable, its "could not connect" pop-up (which offers
// to delete it) open, is heard again, with its power as before or changed:
// within a second of that first heartbeat, long before the panel's next
// look at its connections, the panel shows it connected with the power it
// reports, the pop-up and its delete are gone, and the emitter the drawer
// and the air remote use is the socket, connected.
TEST_F(SocketPanelTest, ASocketHeardAgainShowsConnectedAtOnceAndOffersNoDelete) {
  struct Row {
    const char* name;
    int32_t power;  // what its first heartbeat reports
  };
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  auto service = mqttOf("tok-01");
  // Each row starts from the socket connected, its card open.
  for (const Row& row : {Row{"its power as before", 1}, Row{"its power changed meanwhile", 0}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(panel_->openCard());
    service->setAnswer("setSwicth", Answer{-1, Timing::Deferred});
    service->setAnswer("getDeviceInfo", Answer{-1, Timing::Deferred});
    tap(*panel_->openCard()->usbSwitchImage());
    runUntilIdle();
    ASSERT_EQ(state(0), socketpanel::kUnreachable);
    EXPECT_EQ(header(0)->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
    advance(3);
    tap(*header(0)->plugNameLabel());
    ASSERT_TRUE(popupShown()) << "no pop-up over the unreachable socket";

    // It answers again, and its heartbeat comes.
    Answer info;
    info.timing = Timing::Deferred;
    info.deviceInfo = infoOf("tok-01", "MV_SOCKET_V30");
    service->setAnswer("getDeviceInfo", info);
    heartbeat("tok-01", {beat(1302, row.power)});
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(state(0) == socketpanel::kPowerOn || state(0) == socketpanel::kPowerOff) << state(0);
    EXPECT_EQ(panel_->socketList()[0]->_power, row.power != 0);
    EXPECT_EQ(header(0)->socketPower(), row.power != 0);
    EXPECT_NE(header(0)->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
    EXPECT_FALSE(popupShown()) << "a delete is offered over a socket that is back";
    ASSERT_TRUE(store().device());
    EXPECT_EQ(store().device(), service);
    EXPECT_TRUE(store().device()->isConnected());
    // Its card is open again, with no pop-up.
    EXPECT_TRUE(panel_->openCard());
    advance(3);
  }
}

TEST_F(SocketPanelTest, UsbAndRepeatSwitchesWithTheirFailureToast) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  auto card = panel_->openCard();
  ASSERT_TRUE(card);
  auto service = mqttOf("tok-01");

  service->setAnswer("setSwicth", Answer{0, Timing::Delayed, 500});
  tap(*card->usbSwitchImage());
  EXPECT_TRUE(card->usbSwitchImage()->isAnimating());
  advance(0.5);
  EXPECT_FALSE(card->usbSwitchImage()->isAnimating());
  EXPECT_TRUE(panel_->socketList()[0]->_usb);

  service->setAnswer("setSwicth", Answer{-1, Timing::Deferred});
  tap(*card->repeatSwitchImage());
  runUntilIdle();
  EXPECT_FALSE(panel_->socketList()[0]->_repeat);
  EXPECT_FALSE(card->repeatSwitchImage()->isAnimating());
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"设置失败"});
  const auto calls = service->callsOf("setSwicth");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments["streamId"], 1301);
  EXPECT_EQ(calls[0].arguments["operation"], 1);
  EXPECT_EQ(calls[1].arguments["streamId"], 1303);
  EXPECT_EQ(calls[1].arguments["operation"], 1);
}

TEST_F(SocketPanelTest, HeartbeatsChangeOnlyWhatDiffers) {
  storeSocket("tok-01", "Desk", 1, 23.6f);
  answerAllConnected();
  openConnected();
  ASSERT_EQ(state(0), socketpanel::kPowerOn);
  auto card = panel_->openCard();
  ASSERT_TRUE(card);
  const auto tempText = card->tempLabel()->text();

  heartbeat("tok-01", {beat(1302, 0)});
  EXPECT_EQ(state(0), socketpanel::kPowerOff);
  EXPECT_FALSE(header(0)->socketPower());
  heartbeat("tok-01", {beat(1302, 0), beat(1300, 1), beat(1304, 0), beat(301, 5)});
  EXPECT_EQ(state(0), socketpanel::kPowerOff);

  heartbeat("tok-01", {beat(300, 236)});
  EXPECT_EQ(card->tempLabel()->text(), tempText);
  heartbeat("tok-01", {beat(300, 240)});
  EXPECT_EQ(card->tempLabel()->text(), "24.0℃");
  EXPECT_EQ(state(0), socketpanel::kPowerOff);
  EXPECT_FLOAT_EQ(store().getLocalWiFiSocketList()[0]->_deviceTemp, 24.0f);
  saveSnapshot("socket-panel.png");

  // Listeners close when the panel leaves the screen and start again when it returns.
  auto listener = panel_->listenerMap().at("tok-01");
  nav_->push(ui::make<ui::ViewController>(), false);
  settle();
  EXPECT_FALSE(listener->started());
  nav_->pop(false);
  settle();
  EXPECT_TRUE(listener->started());
}

// ---------------------------------------------------------------- refresh from the cloud

TEST_F(SocketPanelTest, ARefusedRefreshKeepsTheUsersSockets) {
  storeSocket("tok-09", "Old");
  answerAllConnected();
  openConnected();
  ASSERT_EQ(panel_->socketList().size(), 1u);
  // Refused, or no cloud at all: the list stays, and the panel says so.
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "refused" : "no cloud");
    if (reachable) {
      server_.enqueue(kCloud + "loadAuthedDevices", v2(10001));
    } else {
      const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort());
      EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"airplug", closed}}));
      MVWiFiSocketOutletNetClient::resetForTesting();
    }
    panel_->showMenuHandler();
    EXPECT_TRUE(spinnerShown(*panel_->view()));
    ASSERT_TRUE(waitFor([&] { return !spinnerShown(*panel_->view()); }));
    EXPECT_EQ(panel_->socketList().size(), 1u);
    EXPECT_EQ(store().getLocalWiFiSocketList().size(), 1u);
    EXPECT_TRUE(panel_->headerView(0));
    EXPECT_EQ(panelToasts(), std::vector<std::string>{"无法连接插座云端，插座列表未改变"});
    advance(3);
  }
  const ServiceEndpoints at = ServiceEndpoints::allAt(server_.baseUrl());
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"user", at.user}, {"airplug", at.airplug}}));
  MVWiFiSocketOutletNetClient::resetForTesting();

  // An answer replaces the list, on the panel and on the phone.
  server_.enqueue(kCloud + "loadAuthedDevices",
                  v2(10000, Json::array({{{"device_token", "tok-02"}, {"device_name", "Lamp"}, {"group", 2}}})));
  panel_->showMenuHandler();
  ASSERT_TRUE(waitFor([&] { return panel_->socketList().size() == 1 && panel_->socketList()[0]->_token == "tok-02"; }));
  const auto stored = store().getLocalWiFiSocketList();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->_token, "tok-02");
  EXPECT_EQ(panel_->openSection(), SocketViewController::kNoSection);
  const auto sent = sentTo("loadAuthedDevices");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0]["user_token"], "user-token");
}

TEST_F(SocketPanelTest, RefreshListsTheCloudsSocketsUnconnected) {
  // Without sockets the guide shows.
  open();
  ASSERT_TRUE(panel_->blankView());
  EXPECT_TRUE(panel_->tableView()->isHidden());

  const std::string remoteId = "u-7f3a9c2e1b4d4e8f9a0b1c2d3e4f5a6b";
  server_.enqueue(kCloud + "loadAuthedDevices",
                  v2(10000, Json::array({{{"device_token", "tok-01"},
                                          {"device_name", ""},
                                          {"remote_id", remoteId},
                                          {"group", 1},
                                          {"wifi_name", "home"}},
                                         {{"device_token", "tok-02"}, {"device_name", "Lamp"}, {"group", 2}, {"wifi_name", "flat"}},
                                         {{"device_name", "no token"}}})));
  panel_->showMenuHandler();
  ASSERT_TRUE(waitFor([&] { return panel_->socketList().size() == 2; }));
  EXPECT_EQ(panel_->socketList()[0]->_name, "Morvek智能遥控插座");
  EXPECT_EQ(panel_->socketList()[0]->_id, remoteId);
  EXPECT_EQ(panel_->socketList()[1]->_name, "Lamp");
  EXPECT_EQ(state(0), socketpanel::kNotConnected);
  EXPECT_EQ(state(1), socketpanel::kNotConnected);
  EXPECT_FALSE(panel_->blankView());
  EXPECT_FALSE(panel_->tableView()->isHidden());
  const auto& map = MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap();
  EXPECT_EQ(map.at("tok-01"), "home");
  EXPECT_EQ(map.at("tok-02"), "flat");
  auto downloads = [&] {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path.find("remote/download_remote") != std::string::npos;
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return downloads() == 1; }));
  EXPECT_EQ(store().getLocalWiFiSocketList().size(), 2u);
  EXPECT_EQ(callsOf("tok-01", "getDeviceInfo"), 0u);
  // The failed download is told (the server knows no such remote).
  ASSERT_TRUE(waitFor([&] { return !panelToasts().empty(); }));
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"下载遥控器失败"});
  advance(3);
  // A tap on a socket in state 0 offers the could-not-connect pop-up.
  tap(*header(1)->plugNameLabel());
  auto popup = popupShown();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->customTitle(), "未能连接插座");
  saveSnapshot("socket-refreshed.png");
}

// ---------------------------------------------------------------- deleting a socket

TEST_F(SocketPanelTest, DeletingAnEarlierSocketKeepsTheOpenCardAndTheLastBringsTheGuide) {
  storeSocket("tok-01", "Desk");
  storeSocket("tok-02", "Lamp");
  // The user's older socket, listed first, cannot be reached.
  const std::string first = store().getLocalWiFiSocketList().front()->_token.value_or("");
  const std::string second = first == "tok-01" ? "tok-02" : "tok-01";
  prepare = [first](FakeSocketService& service) {
    const auto token = service.currentDevice()->_token.value_or("");
    Answer a;
    if (token == first) a.code = -1;
    else a.deviceInfo = infoOf(token, "MV_SOCKET_V30");
    service.setAnswer("getDeviceInfo", a);
    // Both on the broker; the first socket does not answer.
    service.setConnected(true);
  };
  openConnected();
  ASSERT_EQ(state(0), socketpanel::kUnreachable);
  ASSERT_EQ(panel_->openSection(), 1);

  // Refused: the socket stays.
  server_.enqueue(kCloud + "deleteUser", v2(10003));
  tap(*header(0)->plugNameLabel());
  auto popup = popupShown();
  ASSERT_TRUE(popup);
  ASSERT_EQ(popup->buttons().size(), 2u);
  tap(*popup->buttons()[0]);
  ASSERT_TRUE(waitFor([&] { return !panelToasts().empty(); }));
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座删除失败"});
  EXPECT_EQ(panel_->socketList().size(), 2u);
  settle();
  advance(3);

  // "Already done" counts as done.
  server_.enqueue(kCloud + "deleteUser", v2(10010));
  tap(*header(0)->plugNameLabel());
  popup = popupShown();
  ASSERT_TRUE(popup);
  tap(*popup->buttons()[0]);
  ASSERT_TRUE(waitFor([&] { return panel_->socketList().size() == 1; }));
  const auto sent = sentTo("deleteUser");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["device_token"], first);
  EXPECT_EQ(sent[1]["user_token"], "user-token");
  EXPECT_EQ(store().getLocalWiFiSocketList().size(), 1u);
  EXPECT_EQ(panel_->openSection(), 0);
  ASSERT_TRUE(panel_->openCard());
  EXPECT_EQ(panel_->socketList()[0]->_token, second);
  settle();
  advance(3);

  // The last socket: the guide again (power it off first so its card can be tapped closed).
  panel_->socketList()[0]->_connectState = socketpanel::kUnreachable;
  server_.enqueue(kCloud + "deleteUser", v2(10000));
  panel_->toggleOpenSection(0);
  popup = popupShown();
  ASSERT_TRUE(popup);
  tap(*popup->buttons()[0]);
  ASSERT_TRUE(waitFor([&] { return panel_->socketList().empty(); }));
  EXPECT_TRUE(panel_->blankView());
  EXPECT_EQ(panel_->openSection(), SocketViewController::kNoSection);
  EXPECT_TRUE(store().getLocalWiFiSocketList().empty());
}

// A USB change sent to a socket that then cannot be reached, and the
// socket deleted from its "could not connect" pop-up: whenever the socket's
// answer comes (after the delete, while the delete is out, or before it,
// the change said unanswered and its read-back waiting), nothing is said
// about the socket but the delete, nothing waits for the socket any more,
// it is no longer the emitter and the bar no longer names it. A delete the
// cloud refuses is said first, and what the socket answered meanwhile
// after it.
TEST_F(SocketPanelTest, ADeletedSocketHasNothingMoreSaidAboutItButTheDelete) {
  using socket_screens::SocketReadBack;
  const std::string mayStill = "插座没有应答，可能稍后仍会完成更改";
  struct Row {
    const char* name;
    int64_t answerMs;  // when the socket answers the change, -1: at once
    int cloudStallMs;  // how long the cloud takes over the delete (real time)
    int cloudCode;
    std::vector<std::string> said;  // from the tap on Delete on
  };
  const Row rows[] = {
      {"answered after the delete", 60'000, 0, 10000, {"插座删除成功"}},
      {"answered while the delete is out", 8'000, 1'500, 10000, {"插座删除成功"}},
      {"answered before the delete, its read-back waiting", -1, 0, 10000, {"插座删除成功"}},
      {"answered while a refused delete is out", 8'000, 1'500, 10003, {"插座删除失败", mayStill}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string token = "tok-1" + std::to_string(n++);
    storeSocket(token, "Desk");
    answerAllConnected();
    openConnected();
    ASSERT_TRUE(panel_->openCard());
    auto service = mqttOf(token);
    ASSERT_TRUE(service);
    ASSERT_EQ(store().device(), service);
    service->setAnswer("getDeviceInfo", Answer{-1, Timing::Deferred});
    service->setAnswer("setSwicth", row.answerMs < 0
                                        ? Answer{MVWiFiSocketOutletResponseUtil::kUnanswered, Timing::Deferred}
                                        : Answer{MVWiFiSocketOutletResponseUtil::kUnanswered, Timing::Delayed,
                                                 row.answerMs});
    tap(*panel_->openCard()->usbSwitchImage());
    runUntilIdle();
    if (row.answerMs >= 0) {
      // The broker connection drops: the next look shows it unreachable.
      service->setConnected(false);
      advance(SocketViewController::kWatchMs / 1000.0 + 0.1);
    } else {
      EXPECT_EQ(SocketReadBack::running(), 1u);
    }
    ASSERT_EQ(stateOf(token), socketpanel::kUnreachable);
    advance(3);

    // Everything said from here on, in order.
    std::vector<std::string> said;
    const auto watch = [&](double seconds) {
      for (double t = 0; t < seconds; t += 0.25) {
        advance(0.25);
        for (const auto& text : toastsShown())
          if (said.empty() || said.back() != text) said.push_back(text);
      }
    };
    fakes::ScriptedReply reply = v2(row.cloudCode);
    reply.stallMs = row.cloudStallMs;
    server_.enqueue(kCloud + "deleteUser", reply);
    tap(*header(sec(token))->plugNameLabel());
    auto popup = popupShown();
    ASSERT_TRUE(popup);
    tap(*popup->buttons()[0]);
    const bool deleted = row.cloudCode == 10000;
    // Out until the socket has answered (the watch above took 5 s of it).
    if (row.cloudStallMs > 0) watch(row.answerMs / 1000.0 - 4);
    ASSERT_TRUE(waitFor([&] { return deleted ? panel_->socketList().empty() : !toastsShown().empty(); }));
    watch(row.answerMs < 0 ? 10 : row.answerMs / 1000.0 + 10);
    EXPECT_EQ(said, row.said);
    if (!deleted) {
      EXPECT_EQ(panel_->socketList().size(), 1u);
      // Ends the row as the others: the socket deleted.
      panel_->deleteSocket(panel_->socketList()[0]);
      continue;
    }
    expectGone(service);
  }
}

// Another copy of the application deleted the socket: this one lets it go
// as soon as it reads the user's sockets from the cloud (a refresh), or an
// action on the socket fails and the cloud, asked, no longer names it. It
// goes everywhere as a delete of its own: the list, the phone's list, what
// waits for it, its listener, the emitter and the bar's name.
TEST_F(SocketPanelTest, ASocketAnotherCopyDeletedGoesAtTheNextListOrFailedAction) {
  using socket_screens::SocketReadBack;
  const Json noSockets = Json::array();
  int n = 0;
  for (const bool refreshed : {true, false}) {
    SCOPED_TRACE(refreshed ? "the list refreshed" : "an action failed");
    const std::string token = "tok-2" + std::to_string(n++);
    storeSocket(token, "Desk");
    answerAllConnected();
    openConnected();
    auto service = mqttOf(token);
    ASSERT_TRUE(service);
    ASSERT_EQ(store().device(), service);
    // The cloud no longer names it (asked once the change fails, or at the
    // refresh).
    if (!refreshed) server_.enqueue(kCloud + "loadAuthedDevices", v2(10000, noSockets));
    service->setAnswer("setSwicth", Answer{MVWiFiSocketOutletResponseUtil::kUnanswered, Timing::Deferred});
    tap(*panel_->openCard()->usbSwitchImage());
    runUntilIdle();
    if (refreshed) {
      ASSERT_TRUE(waitFor([&] { return sentTo("loadAuthedDevices").size() == 1; }));
      advance(3);
      ASSERT_EQ(panel_->socketList().size(), 1u) << "a cloud that gave no list does not drop the socket";
      EXPECT_EQ(SocketReadBack::running(), 1u);
      server_.enqueue(kCloud + "loadAuthedDevices", v2(10000, noSockets));
      panel_->showMenuHandler();
    }
    ASSERT_TRUE(waitFor([&] { return panel_->socketList().empty(); }));
    runUntilIdle();
    expectGone(service);
    advance(3);
  }
}

// ---------------------------------------------------------------- rename

TEST_F(SocketPanelTest, RenameOnTheSocketThenTheCloud) {
  storeSocket("tok-01", "Desk");
  // Chosen in the drawer: the home's bar names the socket once it connects.
  store().setCurRemote(store().getLocalWiFiSocketList()[0]);
  answerAllConnected();
  openConnected();
  auto service = mqttOf("tok-01");

  // An entry of spaces is no name.
  tap(*header(0)->editNameBtn());
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), SocketViewController::kRenameAlertTag);
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "Socket tok-01");
  alert->textFieldAtIndex(0)->setText("   ");
  answerAlert(1);
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"未输入插座名称!"});
  EXPECT_TRUE(service->callsOf("setDeviceName").empty());
  advance(3);

  // Cancel clears the edited section.
  tap(*header(0)->editNameBtn());
  EXPECT_EQ(panel_->editSection(), 0);
  answerAlert(0);
  EXPECT_EQ(panel_->editSection(), SocketViewController::kNoSection);

  // The cloud refuses after the socket took it: the rename failed, said so,
  // and the phone keeps the name the cloud holds.
  server_.enqueue(kCloud + "modifyDeviceName", v2(10002));
  tap(*header(0)->editNameBtn());
  frontAlert()->textFieldAtIndex(0)->setText("  Study \n");
  answerAlert(1);
  ASSERT_TRUE(waitFor([&] { return !panelToasts().empty(); }));
  // The socket took the name and is given the cloud's back (the cloud,
  // which does not list the socket here, is asked for it first).
  ASSERT_TRUE(waitFor([&] { return service->callsOf("setDeviceName").size() == 2u; }));
  EXPECT_EQ(service->callsOf("setDeviceName")[0].arguments["name"], "Study");
  EXPECT_EQ(service->callsOf("setDeviceName")[1].arguments["name"], "Socket tok-01");
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置失败"});
  EXPECT_EQ(panel_->socketList()[0]->_name, "Socket tok-01");
  EXPECT_EQ(store().getLocalWiFiSocketList()[0]->_name, "Socket tok-01");
  EXPECT_EQ(header(0)->plugNameLabel()->text(), "Socket tok-01");
  EXPECT_EQ(state(0), socketpanel::kPowerOn);
  EXPECT_EQ(service->currentDevice()->_name, "Socket tok-01");
  ASSERT_FALSE(posted("updateTitleNotification").empty());
  EXPECT_EQ(std::any_cast<std::string>(posted("updateTitleNotification").back().userInfo.at("title")), "Socket tok-01");
  advance(3);

  // The cloud takes it: renamed everywhere, the emitter serving this socket too.
  server_.enqueue(kCloud + "modifyDeviceName", v2(10000));
  tap(*header(0)->editNameBtn());
  frontAlert()->textFieldAtIndex(0)->setText("Study");
  answerAlert(1);
  ASSERT_TRUE(waitFor([&] { return !panelToasts().empty(); }));
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置成功"});
  EXPECT_EQ(panel_->socketList()[0]->_name, "Study");
  EXPECT_EQ(store().getLocalWiFiSocketList()[0]->_name, "Study");
  EXPECT_EQ(header(0)->plugNameLabel()->text(), "Study");
  EXPECT_EQ(service->currentDevice()->_name, "Study");
  // The home's bar, which names the socket the emitter serves, too.
  const auto titles = posted("updateTitleNotification");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("title")), "Study");
}

// ---------------------------------------------------------------- card entries and the guide

TEST_F(SocketPanelTest, CardEntriesOpenTheirScreensOrOfferToAddARemote) {
  storeSocket("tok-01", "Desk", 2);
  answerAllConnected();
  openConnected();
  auto card = panel_->openCard();
  ASSERT_TRUE(card);
  // A shared user may not manage rights.
  EXPECT_FALSE(card->authorizeBtn()->isEnabled());

  tap(*card->timerBtn());
  settle();
  auto timers = std::dynamic_pointer_cast<TimerTaskViewController>(topViewController());
  ASSERT_TRUE(timers);
  EXPECT_EQ(timers->socket(), panel_->socketList()[0]);
  nav_->pop(false);
  settle();

  // No remote downloaded: the sheet, whose destructive button adds one.
  tap(*card->remoteBtn());
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "未发现遥控器");
  EXPECT_EQ(sheet->tag(), SocketViewController::kRemoteSheetTag);
  chooseSheet(sheet->destructiveButtonIndex());
  settle();
  EXPECT_EQ(stack().back(), "deviceTypeList");
  nav_->pop(false);
  settle();

  // No air-conditioner remote: the other sheet leads to the brand list for type 2.
  tap(*card->constantBtn());
  sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "未发现空调遥控器");
  EXPECT_EQ(sheet->tag(), SocketViewController::kAirSheetTag);
  chooseSheet(sheet->cancelButtonIndex());
  EXPECT_EQ(stack().back(), "SocketViewController");
  tap(*card->sleepBtn());
  chooseSheet(frontActionSheet()->destructiveButtonIndex());
  settle();
  EXPECT_EQ(store().machineType, 2);
  EXPECT_EQ(stack().back(), "BrandTableList");
}

TEST_F(SocketPanelTest, TheRemoteButtonMakesTheSocketTheEmitter) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  auto tv = downloadedRemote(std::string(32, 'a'), 1);
  // Another emitter is connected: the button takes over all the same.
  auto other = mqttOf("tok-01");
  ASSERT_EQ(store().device(), other);
  EXPECT_TRUE(store().removeWifiSocketDevice(panel_->socketList()[0]));
  tap(*panel_->openCard()->remoteBtn());
  settle();
  EXPECT_EQ(store().device(), MVWiFiSocketOutletHelper::sharedInstance()->connect("user-token", panel_->socketList()[0]));
  const auto shown = posted("updateRemoteList");
  ASSERT_FALSE(shown.empty());
  auto item = std::any_cast<std::shared_ptr<MVBaseRemote>>(shown.back().userInfo.at("showRemote"));
  EXPECT_EQ(std::dynamic_pointer_cast<MVRemote>(item)->_id, tv->_id);
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
  bool listed = false;
  for (const auto& d : store().getLocalWiFiSocketDeviceList()) listed = listed || d->_token == "tok-01";
  EXPECT_TRUE(listed);
}

TEST_F(SocketPanelTest, AirTasksOfferTheAirConditionersAndBindOneFirst) {
  storeSocket("tok-01", "Desk");
  answerAllConnected();
  openConnected();
  auto air1 = downloadedRemote(std::string(32, 'b'), 2);
  auto air2 = downloadedRemote(std::string(32, 'c'), 2);
  downloadedRemote(std::string(32, 'd'), 1);  // not an air conditioner
  // Bound to a remote that is no longer downloaded.
  panel_->socketList()[0]->_id = std::string(32, 'e');

  // The cloud refuses or drops the connection: nothing opens, the binding
  // stays, and the panel says that the cloud failed.
  fakes::ScriptedReply dropped = v2(10000);
  dropped.abortMidway = true;
  struct Row {
    const char* name;
    bool thermostat;  // else the sleep curve
    fakes::ScriptedReply reply;
  };
  const std::vector<Row> rows = {{"the thermostat, refused", true, v2(10002)},
                                 {"the sleep curve, dropped", false, dropped}};
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  size_t asked = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server_.enqueue(kCloud + "saveDeviceRemote", row.reply);
    tap(row.thermostat ? *panel_->openCard()->constantBtn() : *panel_->openCard()->sleepBtn());
    ASSERT_TRUE(picker->data());
    EXPECT_EQ(picker->data()->size(), 2u);
    spin(*picker->pickerView(), 0, 1);
    tap(*ui::test::findButton(window(), "确定"));
    ++asked;
    ASSERT_TRUE(waitFor([&] { return requestsTo("saveDeviceRemote") == asked && !panelToasts().empty(); }));
    EXPECT_EQ(panelToasts(), std::vector<std::string>{socket_screens::kCloudFailed});
    advance(0.5);
    runUntilIdle();
    EXPECT_EQ(stack().back(), "SocketViewController");
    EXPECT_EQ(panel_->socketList()[0]->_id, std::string(32, 'e'));
    advance(3);
  }

  server_.enqueue(kCloud + "saveDeviceRemote", v2(10000));
  tap(*panel_->openCard()->constantBtn());
  spin(*picker->pickerView(), 0, 1);
  tap(*ui::test::findButton(window(), "确定"));
  ASSERT_TRUE(waitFor([&] { return stack().back() == "ConstantTaskViewController"; }));
  const auto sent = sentTo("saveDeviceRemote");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["device_token"], "tok-01");
  // Row 1 of the picker, whichever of the two it lists there.
  const std::string chosen = picker->data()->at(1) == air1->localeName() ? *air1->_id : *air2->_id;
  EXPECT_EQ(sent[2]["remote_id"], chosen);
  EXPECT_EQ(panel_->socketList()[0]->_id, chosen);
  // The constant-temperature entry stores the binding.
  EXPECT_EQ(store().getLocalWiFiSocketList()[0]->_id, chosen);
  nav_->popToRoot(false);
  nav_->push(panel_, false);
  settle();

  // Now bound to a downloaded remote: the sleep curve opens at once.
  tap(*panel_->openCard()->sleepBtn());
  settle();
  EXPECT_EQ(stack().back(), "SleepChartViewController");
}

TEST_F(SocketPanelTest, GuideActionsAndTheirAnalytics) {
  open();
  ASSERT_TRUE(panel_->blankView());
  auto* config = ui::test::find<ui::Button>(*panel_->view(), "guideConfig");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->currentTitle(), "配置插座");
  tap(*config);
  settle();
  EXPECT_EQ(stack().back(), "SocketConfigViewController");
  nav_->pop(false);
  settle();

  tap(*ui::test::find<ui::Button>(*panel_->view(), "guideDemo"));
  settle();
  EXPECT_EQ(stack().back(), "ADViewController");
  nav_->pop(false);
  settle();
  auto* animation = ui::test::find<ui::ImageView>(*panel_->view(), "guideAnimation");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->animationImages().size(), 80u);
  EXPECT_DOUBLE_EQ(animation->animationDuration(), 8);
  EXPECT_TRUE(animation->isAnimating());
  tap(*animation);
  settle();
  nav_->pop(false);
  settle();
  EXPECT_EQ(eventIds(),
            (std::vector<std::string>{"demo_click_sokect_mainpage_button", "demo_click_sokect_mainpage_animation"}));

  saveSnapshot("socket-guide.png");
  tap(*ui::test::find<ui::Button>(*panel_->view(), "guideScan"));
  settle();
  EXPECT_EQ(stack().back(), "ScanCodeViewController");
}

}  // namespace socket_panel_test
