// SPDX-License-Identifier: GPL-3.0-or-later
// The provisioning steps over a scripted network: the whole flow, the races
// of finding the socket again on the home network, the access-point search
// loop with its pause, its 180-s check and its end, and the socket read from
// the broker's join message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ManualRunLoop.h"
#include "socket/ScriptedProvisioning.h"
#include "socket/SocketProvisioning.h"

namespace socket_provisioning_test {

using namespace scripted_provisioning;
using Search = ScriptedEnvironment::Search;
using Listen = ScriptedEnvironment::Listen;

// Drives the provisioning flow on a manual clock, with a scripted environment standing in for
// searches, broker, socket service and cloud. The flow finds the socket on its access point, hands
// it the home network, waits, looks for it again by LAN and broker at once, then binds it and
// registers it with the cloud. Time passes only through advance(), so limits can be checked to the
// millisecond. The callbacks record steps, successes and failures in the fixture, and these carry
// over when a test starts a second flow.
class SocketProvisioningTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setMainQueue(loop_); }
  // The flow is stopped and the loop drained while the queue is still installed, because pending
  // callbacks capture this fixture and must not outlive it. One test starts no flow, hence the
  // null check.
  void TearDown() override {
    if (flow_) flow_->stop();
    flow_.reset();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
  }

  // The environment is handed over here, so a test must script env_ before calling. The callbacks
  // are set before start(), and the loop then runs whatever is due without moving the clock.
  void startFlow() {
    flow_ = std::make_shared<SocketProvisioning>(env_, SocketProvisioning::Account{"user-token", "Ann"}, "home",
                                                 "secret pw");
    flow_->onStepDone = [this](int step) { steps_.push_back(step); };
    flow_->onFinished = [this] { ++finished_; };
    flow_->onFailed = [this] { ++failed_; };
    flow_->start();
    loop_->runUntilIdle();
  }
  void advance(int64_t ms) { loop_->advance(ms); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<ScriptedEnvironment> env_ = std::make_shared<ScriptedEnvironment>();
  std::shared_ptr<SocketProvisioning> flow_;
  std::vector<int> steps_;
  int finished_ = 0;
  int failed_ = 0;
};

TEST_F(SocketProvisioningTest, WholeFlowBindsAtTheHomeAddress) {
  auto onAccessPoint = socketAt("127.0.0.50");
  auto atHome = socketAt("127.0.0.60");
  // A search is scripted as its delay in milliseconds, a result code and the sockets found; a
  // listen as its delay and the message, or none for a failure.
  env_->accessPointSearches = {Search{0, 0, {onAccessPoint}}};
  env_->homeSearches = {Search{2000, 0, {atHome}}};
  env_->listens = {Listen{3000, joinMessage(atHome)}};  // the broker a moment later
  env_->ssid = "home";
  startFlow();

  EXPECT_EQ(steps_, std::vector<int>{1});
  ASSERT_EQ(env_->services.size(), 1u);
  const auto join = env_->services[0]->callsOf("joinNetwork");
  ASSERT_EQ(join.size(), 1u);
  EXPECT_EQ(join[0].arguments["ssid"], "home");
  EXPECT_EQ(join[0].arguments["password"], "secret pw");
  EXPECT_TRUE(join[0].arguments["bssid"].is_null() || join[0].arguments["bssid"] == "");
  EXPECT_EQ(env_->services[0]->currentDevice()->_ip, "127.0.0.50");

  // The wait after the hand-over lasts exactly 10 seconds: one millisecond short of it, step 2 is
  // still open.
  advance(9999);
  EXPECT_EQ(steps_, std::vector<int>{1});
  advance(1);
  EXPECT_EQ(steps_, (std::vector<int>{1, 2}));
  EXPECT_EQ(env_->searchedMacs.back(), std::optional<std::string>("AC:CF:23:00:11:22"));
  EXPECT_EQ(env_->listenedMacs, std::vector<std::string>{"AC:CF:23:00:11:22"});

  // The LAN answers at 2000 ms and the broker at 3000 ms, within the second advance. The late
  // answer must not repeat steps 3 and 4 or bind again.
  advance(2000);  // the LAN search finds it first
  advance(2000);  // the broker's answer comes too late to count
  loop_->runUntilIdle();
  EXPECT_EQ(steps_, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(failed_, 0);
  // The access-point service was closed; the bind went once, to the home address.
  EXPECT_FALSE(env_->services[0]->callsOf("close").empty());
  EXPECT_EQ(env_->addressesOf("setMainAccount"), std::vector<std::string>{"127.0.0.60"});
  EXPECT_EQ(env_->services.back()->callsOf("setMainAccount")[0].arguments["userToken"], "user-token");
  ASSERT_EQ(env_->auths.size(), 1u);
  const auto& auth = *env_->auths[0];
  EXPECT_EQ(auth._group, 1);
  EXPECT_EQ(auth._device_token, "dev-token");
  EXPECT_EQ(auth._user_name, "Ann");
  EXPECT_EQ(auth._user_token, "user-token");
  EXPECT_EQ(auth._wifi_name, "home");
  EXPECT_EQ(auth._wifi_pw, "secret pw");
  ASSERT_EQ(env_->bound.size(), 1u);
  EXPECT_EQ(env_->bound[0].first, flow_->socket());
  EXPECT_EQ(env_->bound[0].first->_group, 1);
  EXPECT_EQ(env_->bound[0].second, "home");
}

TEST_F(SocketProvisioningTest, FindingTheSocketAgainOnTheHomeNetwork) {
  struct Case {
    const char* name;
    std::optional<std::string> ssid;  // the phone's network during step 3
    std::deque<Search> home;
    std::deque<Listen> broker;
    int32_t auth;
    int64_t waitMs;
    bool bound;
    std::string boundAt;
  };
  auto atHome = socketAt("127.0.0.60");
  auto viaBroker = socketAt("127.0.0.70");
  const std::vector<Case> cases{
      {"broker fails first, the LAN then finds it", "home", {Search{5000, 0, {atHome}}}, {Listen{1000, std::nullopt}},
       10000, 10000, true, "127.0.0.60"},
      {"the LAN fails first, the broker then finds it", "home", {Search{1000, 100, {}}},
       {Listen{5000, joinMessage(viaBroker)}}, 10000, 10000, true, "127.0.0.70"},
      {"broker alone finds it", "office", {}, {Listen{4000, joinMessage(viaBroker)}}, 10000, 10000, true,
       "127.0.0.70"},
      {"broker alone fails at 90 s", "office", {}, {}, 10000, 90000, false, ""},
      {"both fail", "home", {Search{1000, 100, {}}}, {Listen{2000, std::nullopt}}, 10000, 10000, false, ""},
      {"a join message without a record", "office", {}, {Listen{1000, MVWiFiSocketOutletStreamList{}}}, 10000, 10000,
       false, ""},
      {"the cloud refuses the binding", "home", {Search{1000, 0, {atHome}}}, {}, 10003, 10000, false, "127.0.0.60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env_ = std::make_shared<ScriptedEnvironment>();
    steps_.clear();
    finished_ = failed_ = 0;
    env_->accessPointSearches = {Search{0, 0, {socketAt("127.0.0.50")}}};
    env_->homeSearches = c.home;
    env_->listens = c.broker;
    env_->authCode = c.auth;
    env_->ssid = c.ssid;
    startFlow();
    advance(SocketProvisioning::kJoinWaitMs);
    // The case is picked by its name to check both sides of the 90-second limit. If it is renamed
    // here or in the table alone, it falls into the plain wait and the check at 89999 ms is lost.
    if (c.name == std::string("broker alone fails at 90 s")) {
      advance(89999);
      EXPECT_EQ(failed_, 0);
      advance(1);
    } else {
      advance(c.waitMs);
    }
    loop_->runUntilIdle();
    EXPECT_EQ(finished_, c.bound ? 1 : 0);
    EXPECT_EQ(failed_, c.bound ? 0 : 1);
    // The first search is the one for the access point; a second is made only on the home network.
    EXPECT_EQ(env_->searchedMacs.size(), c.ssid == std::optional<std::string>("home") ? 2u : 1u);
    const auto bindAt = env_->addressesOf("setMainAccount");
    if (c.boundAt.empty()) {
      EXPECT_TRUE(bindAt.empty());
    } else {
      EXPECT_EQ(bindAt, std::vector<std::string>{c.boundAt});
    }
    flow_->stop();
    loop_->runUntilIdle();
  }
}

TEST_F(SocketProvisioningTest, BindFailuresEndInTheFailure) {
  env_->accessPointSearches = {Search{0, 0, {socketAt("127.0.0.50")}}};
  env_->homeSearches = {Search{0, 0, {socketAt("127.0.0.60")}}};
  env_->ssid = "home";
  env_->prepare = [](fakes::FakeSocketService& service) {
    if (service.currentDevice()->_ip == "127.0.0.60")
      service.setAnswer("setMainAccount", fakes::FakeSocketService::Answer{-1});
  };
  startFlow();
  advance(SocketProvisioning::kJoinWaitMs);
  loop_->runUntilIdle();
  EXPECT_EQ(failed_, 1);
  EXPECT_TRUE(env_->auths.empty());

  // The hand-over refused by the socket fails at once.
  env_ = std::make_shared<ScriptedEnvironment>();
  failed_ = 0;
  env_->accessPointSearches = {Search{0, 0, {socketAt("127.0.0.50")}}};
  env_->prepare = [](fakes::FakeSocketService& service) {
    service.setAnswer("joinNetwork", fakes::FakeSocketService::Answer{-1});
  };
  startFlow();
  EXPECT_EQ(failed_, 1);
  // The list still holds the first flow's steps, which went beyond 1, so a last entry of 1 comes
  // from the second flow. Step 1 counts as done once the socket is found, even if the hand-over is
  // then refused.
  EXPECT_EQ(steps_.back(), 1);
}

TEST_F(SocketProvisioningTest, AccessPointSearchPausesGoesOnBehindTheFailureAndStops) {
  // Failures for three and a half minutes, then the socket answers.
  for (int i = 0; i < 200; ++i) env_->accessPointSearches.push_back(Search{0, 100, {}});
  startFlow();
  EXPECT_EQ(env_->searchedMacs.size(), 1u);
  advance(2999);
  EXPECT_EQ(env_->searchedMacs.size(), 1u);
  advance(1);
  EXPECT_EQ(env_->searchedMacs.size(), 2u);
  // With the 3000 ms already passed, this brings the clock to 179999 ms, just before the check.
  advance(180000 - 3000 - 1);
  EXPECT_EQ(failed_, 0);
  advance(1);
  EXPECT_EQ(failed_, 1);  // the check, once
  const size_t searched = env_->searchedMacs.size();
  // Searches start every 3 seconds from 0 to 180000 ms, with both ends counted: 180000 / 3000 + 1
  // = 61. The 30 seconds that follow add 10 more, since the reported failure does not end the
  // loop.
  EXPECT_EQ(searched, 61u);
  advance(30000);
  EXPECT_EQ(failed_, 1);
  EXPECT_EQ(env_->searchedMacs.size(), searched + 10);

  // A socket answering now still continues the flow.
  env_->accessPointSearches.clear();
  env_->accessPointSearches.push_back(Search{0, 0, {socketAt("127.0.0.50")}});
  advance(3000);
  EXPECT_EQ(steps_, std::vector<int>{1});
  EXPECT_EQ(env_->services.size(), 1u);

  // Stopping ends the loop and the pending steps.
  flow_->stop();
  EXPECT_EQ(env_->stopSearches, 1);
  // Well past the join wait, so step 2 would have been reported by now if stop() had left its
  // timer alive.
  advance(SocketProvisioning::kJoinWaitMs + 60000);
  EXPECT_EQ(steps_, std::vector<int>{1});
}

TEST_F(SocketProvisioningTest, TheCheckIsNotArmedOnceASocketIsFoundAndAStoppedLoopSearchesNoMore) {
  env_->accessPointSearches = {Search{0, 100, {}}, Search{0, 0, {socketAt("127.0.0.50")}}};
  // The hand-over never answers, which holds the flow right after the find. A failure could then
  // come only from the 180-second check, and none may come.
  env_->prepare = [](fakes::FakeSocketService& service) {
    service.setAnswer("joinNetwork", fakes::FakeSocketService::Answer{0, fakes::FakeSocketService::Timing::Never});
  };
  startFlow();
  advance(3000);
  EXPECT_TRUE(flow_->connectSocketFlag());
  advance(200000);
  EXPECT_EQ(failed_, 0);

  // Another flow stopped while it waits between searches.
  env_ = std::make_shared<ScriptedEnvironment>();
  startFlow();
  EXPECT_EQ(env_->searchedMacs.size(), 1u);
  flow_->stop();
  advance(200000);
  EXPECT_EQ(env_->searchedMacs.size(), 1u);
  EXPECT_EQ(failed_, 0);
}

TEST_F(SocketProvisioningTest, JoinMessagesCarryAnObjectOrTextHoldingOne) {
  // Wraps a value in a list of one stream, the shape a join message arrives in. A Json made from a
  // string stays a text value, so the function under test has to parse it itself.
  auto stream = [](Json value) {
    auto s = std::make_shared<MVWiFiSocketOutletStream>();
    s->_value = std::move(value);
    return MVWiFiSocketOutletStreamList{s};
  };
  auto asObject = SocketProvisioning::socketFromJoinMessage(stream(Json{{"ip", "127.0.0.60"}, {"token", "t"}}));
  ASSERT_TRUE(asObject);
  EXPECT_EQ(asObject->_ip, "127.0.0.60");
  auto asText = SocketProvisioning::socketFromJoinMessage(stream(Json(R"({"ip":"127.0.0.61"})")));
  ASSERT_TRUE(asText);
  EXPECT_EQ(asText->_ip, "127.0.0.61");
  // Numbers, text that is not JSON, text holding an array, an empty list and no list at all must
  // each give null rather than a socket without data.
  EXPECT_FALSE(SocketProvisioning::socketFromJoinMessage(stream(Json(5))));
  EXPECT_FALSE(SocketProvisioning::socketFromJoinMessage(stream(Json("not json"))));
  EXPECT_FALSE(SocketProvisioning::socketFromJoinMessage(stream(Json("[1,2]"))));
  EXPECT_FALSE(SocketProvisioning::socketFromJoinMessage(MVWiFiSocketOutletStreamList{}));
  EXPECT_FALSE(SocketProvisioning::socketFromJoinMessage(std::nullopt));
}

}  // namespace socket_provisioning_test
