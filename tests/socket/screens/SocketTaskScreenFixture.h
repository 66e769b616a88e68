// SPDX-License-Identifier: GPL-3.0-or-later
// The stage of the socket task screen tests: the UI test kit with a settable
// clock in UTC, the shipped databases in a fresh Documents folder holding
// fixture remotes (a television, an air conditioner with a display and a
// power key, one with that layout but no power key, one without a display),
// a logged-in user, a socket whose services are scripted fakes installed
// through the registry's factory, the broker on a closed loopback port, and a
// loopback web server standing in for the socket cloud.
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeSocketService.h"
#include "fakes/FakeWebServer.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/SocketEndpoints.h"
#include "socket/SocketTaskTime.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "support/Loopback.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace socket_task_screens {

// Wednesday 2021-06-16 10:00:00 UTC.
constexpr int64_t kNow = 1623837600;
constexpr const char* kSocketToken = "dev-1";
constexpr const char* kUserToken = "tok-1";
constexpr const char* kCloudPath = "/smarthome/shmv/airplug/";

using Task = MVWiFiSocketOutletTimerTask;
using TaskPtr = std::shared_ptr<MVWiFiSocketOutletTimerTask>;
using TaskList = MVWiFiSocketOutletTimerTaskList;

inline TaskPtr task(int32_t idSeq, int32_t type, int64_t at, int32_t stream, Json value, int32_t enable = 1) {
  auto t = std::make_shared<Task>();
  t->_id_seq = idSeq;
  t->_type = type;
  t->_at = at;
  t->_enable = enable;
  t->_action = std::make_shared<MVWiFiSocketOutletStream>();
  t->_action->_id = stream;
  t->_action->_value = std::move(value);
  return t;
}

// An answer with only a code.
inline fakes::FakeSocketService::Answer codeAnswer(int32_t code) {
  fakes::FakeSocketService::Answer answer;
  answer.code = code;
  return answer;
}

inline Json infraredValue(const std::string& description) {
  return Json::array({Json{{"wave", "AAAA"}, {"description", description}}});
}

class SocketTaskScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::setCurrentClock(clock_);
    MVDataManager::resetForTesting();
    MVAirRemoteStateManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    auto user = std::make_shared<MVUser>();
    user->_id = "u-1";
    user->_token = kUserToken;
    EXPECT_TRUE(store().login(user));
    MVWiFiSocketOutletHelper::resetForTesting();
    // A page reads a socket back after a failed change over the broker: with
    // no broker of the test's own, it finds none.
    testing_support::pointSocketsAtClosedLoopback();
    sockets_.prepare = [this](fakes::FakeSocketService& service) {
      if (socketHolds) service.answerTimerTasksFrom(socketHolds);
      if (prepare) prepare(service);
    };
    sockets_.install();
    socket_ = std::make_shared<MVWiFiSocketOutlet>();
    socket_->_mac = "AA:BB:CC:DD:EE:01";
    socket_->_token = kSocketToken;
    socket_->_name = "Desk";
    socket_->_version = "MVS_PLUG_V35";
  }

  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    // The read-backs the pages left running end with the test.
    socket_screens::SocketReadBack::endAll();
    loop().runUntilIdle();
    sockets_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    if (serverStarted_) {
      MVWiFiSocketOutletNetClient::resetForTesting();
      platform::setHttpClient(nullptr);
      http_.reset();  // closes the kept-alive connections, so the server stops at once
      server_.stop();
    }
    MVAirRemoteStateManager::resetForTesting();
    MVDataManager::resetForTesting();
    SocketEndpoints::resetForTesting();
    platform::setCurrentClock(nullptr);
  }

  MVDataManager& store() { return *MVDataManager::sharedManager(); }

  // The socket cloud on a loopback server.
  void startCloud() {
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    serverStarted_ = true;
    MVWiFiSocketOutletNetClient::sharedClient().setHttp(V2Client(V2ClientConfig{server_.baseUrl() + kCloudPath}));
  }

  // A screen pushed on a navigation stack over a plain root.
  void push(const ui::ViewControllerPtr& screen) {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }

  // The single service the registry made (the screens share it).
  fakes::FakeSocketService* service() {
    return sockets_.made().empty() ? nullptr : sockets_.made().back().get();
  }
  // The task lists sent, as the service was given them.
  std::vector<TaskList> sentLists() {
    std::vector<TaskList> lists;
    for (const auto& call : service() ? service()->callsOf("addTimerTask") : std::vector<fakes::FakeSocketService::Call>{}) {
      TaskList list;
      for (const auto& item : call.arguments["tasks"]) {
        auto t = std::make_shared<Task>();
        t->initWithDictionary(item);
        list.push_back(t);
      }
      lists.push_back(list);
    }
    return lists;
  }

  static constexpr int64_t kToastWaitMs = 10'000;

  // The toasts `view` shows; for the view of a screen that has closed, the
  // screen's in front, where its words follow the user.
  std::vector<std::string> toastTexts(ui::View& view) {
    ui::View* where = &view;
    if (!view.window())
      if (ui::View* front = ui::toast_turns::frontHost()) where = front;
    std::vector<std::string> out;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(where))
      if (hud->mode() == ui::ProgressHUD::Mode::Text && !hud->isHiding()) out.push_back(hud->detailsLabelText());
    return out;
  }

  // The last toast `screen` shows after a send, `waitSeconds` of the
  // virtual clock first (a paused socket's request ends with its
  // time-out); it is let fade.
  std::string toastAfter(ui::ViewController& screen, double waitSeconds) {
    if (waitSeconds > 0) advance(waitSeconds);
    loop().runUntil([&] { return !toastTexts(*screen.view()).empty(); }, kToastWaitMs);
    settle();
    const auto texts = toastTexts(*screen.view());
    advance(3);
    return texts.empty() ? std::string() : texts.back();
  }
  // Until the screen's read of the socket has its answer (its spinners go).
  void waitForRead(ui::ViewController& screen) {
    loop().runUntil(
        [&] {
          for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
            if (!hud->isHiding()) return false;
          return true;
        },
        kToastWaitMs);
    advance(1);
    settle();
  }

  // ---- fixture remotes

  // The display name of a stored remote.
  std::string nameOf(const std::string& id) {
    auto remote = store().getRemote(id);
    return remote ? remote->localeName() : std::string();
  }

  static std::shared_ptr<MVIrKey> key(const std::string& id, int32_t keyType, const std::string& display,
                                      int32_t protocol = 0) {
    auto k = std::make_shared<MVIrKey>();
    k->_id = id;
    k->_keyType = keyType;
    k->_displayText = display;
    k->_name = display;
    k->_protocol = protocol;
    auto code = std::make_shared<MVInfrared>();
    code->_id = id + "-ir";
    code->_key_id = id;
    code->_freq = 38000;
    code->_infraredValue = Bytes{0x01, 0x02, 0x03, 0x04};
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
    return k;
  }

  std::shared_ptr<MVRemote> addRemote(const std::string& id, const std::string& name, int32_t machineType,
                                      std::optional<std::string> modelId, std::vector<std::shared_ptr<MVIrKey>> keys) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = name;
    remote->_model_id = std::move(modelId);
    remote->_ctr_source_type = 1;
    remote->_machine_id = "machine-" + id;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = machineType;
    machine->_brand_number = "BR-" + id;
    machine->_serialnumber = name;
    remote->setMachine(machine);
    for (auto& k : keys) k->_controller_id = id;
    remote->setKeys(std::move(keys));
    EXPECT_TRUE(store().saveCompletedRemote(remote)) << id;
    EXPECT_TRUE(store().addRemoteToScene(remote, store().curScene())) << id;
    return remote;
  }

  // A television whose keys are named by the user, in this order.
  std::shared_ptr<MVRemote> addTelevision() {
    return addRemote("tv-1", "Living TV", 1, std::nullopt,
                     {key("tv-k1", -1, "Zeta"), key("tv-k2", -2, "Alpha"), key("tv-k3", -3, "Mid")});
  }
  // An air conditioner with a display and a power key.
  std::shared_ptr<MVRemote> addAirWithScreen() {
    return addRemote("air-1", "Bedroom AC", 2, MVRemoteUtil::kAirWithScreenTemplateId,
                     {key("air-k0", 811, "Mode", 1), key("air-k1", 800, "Power", 1)});
  }
  std::shared_ptr<MVRemote> addAirWithoutPower() {
    return addRemote("air-2", "Hall AC", 2, MVRemoteUtil::kAirWithScreenTemplateId, {key("air2-k0", 811, "Mode", 1)});
  }
  std::shared_ptr<MVRemote> addAirWithoutScreen() {
    return addRemote("air-3", "Old AC", 2, std::string("some-layout"),
                     {key("air3-k0", 800, "Power"), key("air3-k1", 811, "Mode")});
  }

  std::function<void(fakes::FakeSocketService&)> prepare;
  // The task list the scripted socket answers a read with (as it is at the
  // read), unless a test scripts another answer.
  std::shared_ptr<TaskList> socketHolds;
  std::shared_ptr<platform::SettableClock> clock_ =
      std::make_shared<platform::SettableClock>(SocketTaskTime::dateOfSeconds(kNow));
  fakes::FakeSocketServiceFactory sockets_;
  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  bool serverStarted_ = false;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace socket_task_screens
