// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the login and sign-up screen tests: the shipped databases,
// the application's screens, and one loopback server that stands in for the
// user, task, family and socket cloud services.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/screens/ShellScreens.h"
#include "family/MVFamilyClient.h"
#include "fakes/FakeWebServer.h"
#include "net/MVDoVavClient.h"
#include "net/MVWebService.h"
#include "net/ServiceEndpoints.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/testing/AppHarness.h"

namespace account_screens {

// Prepares the application for screen tests: it opens the store on the shipped databases,
// registers the screens, and points the service addresses in user defaults at one local web
// server. Tests queue replies built by the small helpers, show a screen on a navigation stack, run
// the loop until a condition holds, and then read back what the server recorded. The network
// clients are shared objects, so they are reset once the addresses are stored and again on the way
// out.
inline constexpr int64_t kWaitMs = 10000;
inline const std::string kUserBase = "/iquendar/services/";
inline const std::string kLoginPath = kUserBase + "users/login";
inline const std::string kRegisterPath = kUserBase + "users/register";
inline const std::string kRetrievePath = kUserBase + "users/retrieve_password";
inline const std::string kDownloadPath = kUserBase + "remote/download_remote";
inline const std::string kMapPath = "/mqir/mvtt/user/loadUserByOldId";
inline const std::string kCompletePath = "/mqir/mvtt/task/complete_task";
inline const std::string kPushPath = "/mqir/mvtt/user/setPushToken";
inline const std::string kSocketsPath = "/smarthome/shmv/airplug/loadAuthedDevices";

// The older servers' reply with a result type and, when given, its record.
inline fakes::ScriptedReply result(int resultType, Json record = Json()) {
  // A null record leaves out "concernObj" altogether: result(0) carries {"resultType": 0} as its
  // data.
  Json data = {{"resultType", resultType}};
  if (!record.is_null()) data["concernObj"] = std::move(record);
  return fakes::ScriptedReply::v1(Json{{"responseType", 0}, {"data", data}});
}
inline fakes::ScriptedReply v2(int errcode, Json data = Json()) {
  Json body = {{"errcode", errcode}};
  // As above, v2(10000) sends only the errcode, with no "data" key, which is how tests express an
  // answer without a record.
  if (!data.is_null()) body["data"] = std::move(data);
  return fakes::ScriptedReply::v2(body);
}

class AccountScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ASSERT_TRUE(server_.start());
    const ServiceEndpoints at = ServiceEndpoints::allAt(server_.baseUrl());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(
        "ServiceEndpoints",
        Json{{"user", at.user}, {"task", at.task}, {"family", at.family}, {"airplug", at.airplug}}));
    // The reset comes after the addresses are stored, so that clients used from here on start from
    // the loopback server.
    resetClients();
    // Well under kWaitMs, so a post left without an answer times out while waitFor is still
    // waiting. It is set after the reset, on the service the test will use.
    MVWebService::sharedWebService().setPostTimeoutMs(3000);
  }
  void TearDown() override {
    // The screens go first and the loop is drained while the clients and the server still exist,
    // so work the screens left queued does not run against objects already torn down.
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    resetClients();
    platform::setHttpClient(nullptr);  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVDataManager::resetForTesting();
  }
  static void resetClients() {
    MVWebService::resetForTesting();
    MVFamilyClient::resetForTesting();
    MVDoVavClient::resetForTesting();
    MVWiFiSocketOutletNetClient::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
  }

  MVDataManager& store() { return *MVDataManager::sharedManager(); }

  // A navigation stack with a plain root screen and `screen` pushed on it.
  void showOnStack(const ui::ViewControllerPtr& screen) {
    // The plain root gives the pushed screen something to pop back to. Each call builds a new
    // stack, so a test may show several screens in turn.
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }

  std::vector<fakes::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<fakes::RecordedRequest> out;
    for (const auto& r : server_.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // The "data" of the enveloped posts to `path`.
  std::vector<Json> sentTo(const std::string& path) const {
    std::vector<Json> out;
    // Posts without a decoded envelope are skipped, so the result can be shorter than requestsTo
    // for the same path.
    for (const auto& r : requestsTo(path))
      if (r.envelopeRequest) out.push_back((*r.envelopeRequest)["data"]);
    return out;
  }
  bool waitFor(const std::function<bool()>& done) {
    // The result tells whether the condition was met in time. The loop is then drained, so
    // follow-up work is done before the caller checks the screen, but the condition is not tested
    // again.
    const bool ok = loop().runUntil(done, kWaitMs);
    runUntilIdle();
    return ok;
  }
  bool spinnerShown(ui::View& view) {
    // Other HUD modes do not count, and neither does a spinner already on its way out.
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) return true;
    return false;
  }
  // The server's record of an account.
  static Json account(const std::string& id, const std::string& email) {
    return Json{{"id", id}, {"email", email}, {"nickName", "Ann"}, {"token", "tok-" + id}};
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace account_screens
