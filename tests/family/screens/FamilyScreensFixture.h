// SPDX-License-Identifier: GPL-3.0-or-later
// The family screens' fixture: the application's screens registered, the
// family service a loopback fake web server, messaging the loopback service
// with the application's client logged in as "me" on demand, and the
// message store in the test's Documents folder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MVUser.h"
#include "app/PeerOrders.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "ui/kit/WebImageCache.h"
#include "family/MVFamilyClient.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "net/ServiceEndpoints.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace family_screens {

inline const std::string kBase = "/mqir/mvtt/";

// The same object whatever the order of its keys.
inline nlohmann::json unordered(const std::optional<Json>& value) {
  return value ? nlohmann::json::parse(value->dump()) : nlohmann::json();
}

class FamilyScreensTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    platform::setCurrentClock(loop().clock());
    MVDataManager::resetForTesting();
    MVIMDataManager::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    platform::MessagingDevice::shared().resetForTesting();
    registerShellScreens();
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                                 Json{{"family", server_.baseUrl() + kBase}}));
    MVFamilyClient::resetForTesting();
    ui::WebImageCache::resetForTesting();
    peer_orders::Ledger::shared().resetForTesting();
    startMessaging();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    peer_orders::Ledger::shared().resetForTesting();
    stopMessaging();
    ui::WebImageCache::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVFamilyClient::resetForTesting();
    MVIMDataManager::resetForTesting();
    MVDataManager::resetForTesting();
    platform::setCurrentClock(nullptr);
  }

  // The messaging service as the application makes it (its files in the
  // caches' folder): its ids go past those of the stored messages; the
  // application's client on it.
  void startMessaging() {
    messaging_ = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Worker,
                                                            mediaFolder().string());
    messaging_->setStoredMessageNumber([] { return MVIMDataManager::sharedManager()->largestMessageNumber(); });
    me_ = messaging_->makeClient();
    auto& device = platform::MessagingDevice::shared();
    device.setClient(me_);
    device.setDelegate(MVYuntxIMHelper::sharedInstance());
  }
  // Where the service keeps the files sent through it.
  static std::filesystem::path mediaFolder() { return std::filesystem::path(platform::Paths::caches()) / "loopback-media"; }
  void stopMessaging() {
    platform::MessagingDevice::shared().resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    me_.reset();
    if (messaging_) messaging_->waitIdle();
    messaging_.reset();
  }

  // A logged-in user with these family ids ("me" as messaging account).
  std::shared_ptr<MVUser> logInUser(int64_t userId, const std::optional<std::string>& imToken = "me") {
    auto user = std::make_shared<MVUser>();
    user->_id = "acc-1";
    user->_nickName = "Ann";
    user->_user_id = userId;
    user->_member_id = 7;
    user->_im_token = imToken;
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setObject("user_id", Json(std::to_string(userId))));
    EXPECT_TRUE(defaults.setObject("member_id", Json("7")));
    if (imToken) {
      EXPECT_TRUE(defaults.setObject("im_token", Json(*imToken)));
    }
    else EXPECT_TRUE(defaults.removeObjectForKey("im_token"));
    MVDataManager::sharedManager()->setCurUser(user);
    return user;
  }

  // The application's messaging client logged in as "me".
  void logInMessaging() {
    std::optional<int32_t> result;
    MVYuntxIMHelper::sharedInstance()->login("me", "Ann", [&result](int32_t c) { result = c; });
    ASSERT_TRUE(loop().runUntil([&] { return result.has_value(); }, 10000));
    ASSERT_EQ(*result, 0);
  }

  // `root` alone on a new navigation stack.
  void show(const ui::ViewControllerPtr& root) {
    nav_ = ui::make<ui::NavigationController>(root);
    setRoot(nav_);
  }

  // Runs the main queue (and the service's replies) until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = loop().runUntil(done, 10000);
    settle();
    return ok;
  }
  // Waits until the server answered `n` requests and those answers ran.
  bool waitForRequests(size_t n) {
    const bool ok = loop().runUntil([&] { return http_->handledUnder(server_.baseUrl()) >= n; }, 10000);
    settle();
    return ok;
  }
  size_t posts(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == kBase + path ? 1 : 0;
    return n;
  }
  // Requests to `path` whose answer the client has handled.
  size_t answers(const std::string& path) const {
    return static_cast<size_t>(
        std::count(http_->handled.begin(), http_->handled.end(), server_.baseUrl() + kBase + path));
  }

  static Json member(int64_t id, const std::string& imToken, const std::string& name,
                     const std::optional<std::string>& alias = std::nullopt) {
    Json m = {{"member_id", id}, {"im_token", imToken}, {"name", name}};
    if (alias) m["family_alias"] = *alias;
    return m;
  }
  static Json group(int64_t id, const std::string& name, const std::string& imToken, Json members, int type = 1) {
    Json g = {{"id", id}, {"name", name}, {"im_token", imToken}, {"type", type}};
    if (!members.is_null()) g["members"] = std::move(members);
    return g;
  }
  static fakes::ScriptedReply ok(Json data = nullptr) {
    Json body = {{"errcode", 10000}};
    if (!data.is_null()) body["data"] = std::move(data);
    return fakes::ScriptedReply::v2(body);
  }
  static fakes::ScriptedReply code(int32_t errcode) { return fakes::ScriptedReply::v2({{"errcode", errcode}}); }

  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<platform::LoopbackMessagingService> messaging_;
  std::shared_ptr<platform::LoopbackMessagingClient> me_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace family_screens
