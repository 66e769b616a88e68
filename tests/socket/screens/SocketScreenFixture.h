// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the socket screen tests: the shipped databases, the
// application's screens, a logged-in user, scripted socket services made by
// the registry, one loopback server standing in for the socket cloud and the
// user service, the broker endpoints on a closed loopback port (so heartbeat
// listeners never reach a broker of the machine), and recorded analytics.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/screens/ShellScreens.h"
#include "fakes/FakeSocketService.h"
#include "fakes/FakeWebServer.h"
#include "net/MVWebService.h"
#include "net/ServiceEndpoints.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/SocketEndpoints.h"
#include "socket/SocketPanelRules.h"
#include "store/MVDataManager.h"
#include "support/Loopback.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/testing/AppHarness.h"

namespace socket_screens {

inline constexpr int64_t kWaitMs = 10000;
inline const std::string kCloud = "/smarthome/shmv/airplug/";

inline fakes::ScriptedReply v2(int errcode, Json data = Json()) {
  Json body = {{"errcode", errcode}};
  if (!data.is_null()) body["data"] = std::move(data);
  return fakes::ScriptedReply::v2(body);
}

class SocketScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    // Stored sockets are ordered by the time they were added: that time is
    // the run loop's, so the order does not depend on the wall clock.
    platform::setCurrentClock(loop().clock());
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    platform::setAnalytics(analytics_);
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ASSERT_TRUE(server_.start());
    const ServiceEndpoints at = ServiceEndpoints::allAt(server_.baseUrl());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(
        "ServiceEndpoints", Json{{"user", at.user}, {"remote", at.remote}, {"airplug", at.airplug}}));
    testing_support::pointSocketsAtClosedLoopback();
    resetClients();
    socketpanel::Firmware::resetForTesting();
    factory_.prepare = [this](fakes::FakeSocketService& service) {
      if (prepare) prepare(service);
    };
    factory_.install();
    logIn();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    factory_.uninstall();
    resetClients();
    platform::setHttpClient(nullptr);
    server_.stop();
    SocketEndpoints::resetForTesting();
    socketpanel::Firmware::resetForTesting();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
    platform::setCurrentClock(nullptr);
  }
  static void resetClients() {
    MVWebService::resetForTesting();
    MVWiFiSocketOutletNetClient::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
  }

  MVDataManager& store() { return *MVDataManager::sharedManager(); }

  void logIn() {
    auto user = std::make_shared<MVUser>();
    user->_id = "42";
    user->_email = "ann@example.org";
    user->_nickName = "Ann";
    user->_token = "user-token";
    EXPECT_TRUE(store().login(user));
  }

  // A socket stored in the user's list (oldest first as stored).
  std::shared_ptr<MVWiFiSocketOutlet> storeSocket(const std::string& token, const std::string& name, int group = 1,
                                                  float temp = 21.0f) {
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = token;
    socket->_name = name;
    socket->_mac = "AA:BB:CC:00:00:" + token.substr(token.size() - 2);
    socket->_version = "MV_SOCKET_V30";
    socket->_group = group;
    socket->_deviceTemp = temp;
    socket->_power = true;
    EXPECT_TRUE(store().addWifiSocket(socket));
    loop().advance(1000);  // distinct creation times
    return socket;
  }

  // The services the registry made for a socket, of one transport.
  std::vector<std::shared_ptr<fakes::FakeSocketService>> servicesOf(const std::string& token,
                                                                    MVWiFiSocketOutletHelper::Transport transport) {
    std::vector<std::shared_ptr<fakes::FakeSocketService>> out;
    for (const auto& s : factory_.made())
      if (s->transport() == transport && s->currentDevice() && s->currentDevice()->_token == token) out.push_back(s);
    return out;
  }
  std::shared_ptr<fakes::FakeSocketService> mqttOf(const std::string& token) {
    auto all = servicesOf(token, MVWiFiSocketOutletHelper::Transport::MQTT);
    return all.empty() ? nullptr : all.back();
  }

  // Over `beneath` (a plain screen when none).
  void showOnStack(const ui::ViewControllerPtr& screen, ui::ViewControllerPtr beneath = nullptr) {
    nav_ = ui::make<ui::NavigationController>(beneath ? beneath : ui::make<ui::ViewController>());
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }

  std::vector<Json> sentTo(const std::string& operation) const {
    std::vector<Json> out;
    for (const auto& r : server_.requests())
      if (r.path == kCloud + operation && r.v2Params) out.push_back(*r.v2Params);
    return out;
  }
  size_t requestsTo(const std::string& operation) const {
    size_t n = 0;
    for (const auto& r : server_.requests())
      if (r.path == kCloud + operation) ++n;
    return n;
  }
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = loop().runUntil(done, kWaitMs);
    runUntilIdle();
    return ok;
  }
  bool spinnerShown(ui::View& view) {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) return true;
    return false;
  }
  std::vector<std::string> eventIds() const {
    std::vector<std::string> ids;
    for (const auto& e : analytics_->events()) ids.push_back(e.eventId);
    return ids;
  }

  // Two sockets stored, "Desk" then "Lamp": the older cannot be reached,
  // the other answers its device information and connects.
  void storeAnUnreachableSocketAndAConnectedOne() {
    storeSocket("tok-01", "Desk");
    storeSocket("tok-02", "Lamp");
    const std::string first = store().getLocalWiFiSocketList().front()->_token.value_or("");
    prepare = [first](fakes::FakeSocketService& service) {
      const auto token = service.currentDevice()->_token.value_or("");
      fakes::FakeSocketService::Answer answer;
      if (token == first) {
        answer.code = -1;
      } else {
        auto info = std::make_shared<MVWiFiSocketOutletDeviceInfo>();
        info->_token = token;
        info->_name = "Lamp";
        info->_version = "MV_SOCKET_V30";
        answer.deviceInfo = info;
      }
      service.setAnswer("getDeviceInfo", answer);
    };
  }

  std::function<void(fakes::FakeSocketService&)> prepare;
  fakes::FakeSocketServiceFactory factory_;
  fakes::FakeWebServer server_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
};

}  // namespace socket_screens
