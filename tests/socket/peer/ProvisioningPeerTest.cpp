// SPDX-License-Identifier: GPL-3.0-or-later
// The provisioning steps with their real pieces (the registry's discovery and
// CoAP services, the broker listener, the cloud client) against a simulated
// socket that starts on its access point and moves to its home address once
// it has taken the network: it ends stored, in group 1, and bound at home.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SocketMqttPeerFixture.h"
#include "fakes/FakeWebServer.h"
#include "net/ServiceEndpoints.h"
#include "platform/Analytics.h"
#include "platform/HttpClient.h"
#include "platform/WifiInfo.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/SocketEndpoints.h"
#include "socket/SocketProvisioning.h"
#include "socket/sim/SimDiscoveryResponder.h"
#include "socket/sim/SimSocketCoap.h"
#include "store/MVDataManager.h"
#include "support/Loopback.h"
#include "support/ShippedDatabases.h"

namespace provisioning_peer_test {

using socket_tests::SocketMqttPeerTest;
using Answer = SimDiscoveryResponder::Answer;

constexpr const char* kAccessPoint = "127.0.0.50";
constexpr const char* kHome = "127.0.0.60";

class ProvisioningPeerTest : public SocketMqttPeerTest {
 protected:
  void SetUp() override {
    SocketMqttPeerTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so its failure has to be
    // checked here before going on without a broker.
    if (HasFatalFailure()) return;
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents_.path()));
    auto user = std::make_shared<MVUser>();
    user->_id = "42";
    user->_email = "ann@example.org";
    user->_nickName = "Ann";
    user->_token = "user-token";
    EXPECT_TRUE(MVDataManager::sharedManager()->login(user));
    platform::setAnalytics(analytics_);
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ASSERT_TRUE(cloud_.start());
    const ServiceEndpoints at = ServiceEndpoints::allAt(cloud_.baseUrl());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"airplug", at.airplug}}));
    MVWiFiSocketOutletNetClient::resetForTesting();
    wifi_->setCurrentSSID("MorVek_Socket_1A2B");
    platform::setWifiInfo(wifi_);

    ASSERT_TRUE(responder_.start("127.0.0.1"));
    // One port serves both addresses, because the phone has a single CoAP port setting and the
    // socket's move changes only its IP.
    coapPort_ = static_cast<uint16_t>(testing_support::unusedLoopbackPort());
    // This starts from the current endpoints, not the defaults: the base SetUp has already put the
    // broker's address there.
    SocketEndpoints endpoints = SocketEndpoints::current();
    endpoints.discoveryHost = responder_.address();
    endpoints.discoveryPort = responder_.port();
    endpoints.coapPort = coapPort_;
    SocketEndpoints::setCurrent(endpoints);
  }
  void TearDown() override {
    // The flow goes first. Its callbacks hold references to local variables of the test body,
    // which are gone by now, and the queue is drained further down.
    if (flow_) flow_->stop();
    flow_.reset();
    homeCoap_.reset();
    accessPointCoap_.reset();
    responder_.stop();
    MVWiFiSocketOutletHelper::resetForTesting();
    loop_->runUntilIdle();
    MVWiFiSocketOutletNetClient::resetForTesting();
    platform::setHttpClient(nullptr);
    cloud_.stop();
    platform::setWifiInfo(nullptr);
    platform::setAnalytics(nullptr);
    MVDataManager::resetForTesting();
    // The base comes last because it takes away the main queue and the broker settings that the
    // steps above may still use.
    SocketMqttPeerTest::TearDown();
  }

  testing_support::DocumentsFolder documents_;
  fakes::FakeWebServer cloud_;
  SimDiscoveryResponder responder_;
  uint16_t coapPort_ = 0;
  std::unique_ptr<SimSocketCoap> accessPointCoap_;
  std::unique_ptr<SimSocketCoap> homeCoap_;
  std::shared_ptr<platform::SettableWifiInfo> wifi_ = std::make_shared<platform::SettableWifiInfo>();
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<SocketProvisioning> flow_;
};

TEST_F(ProvisioningPeerTest, FromTheAccessPointToTheAccountAtTheHomeAddress) {
  startSocket();
  const std::string mac = "AC:CF:23:00:11:22";
  device_->edit([&](SimSocketState& s) {
    s.ip = kAccessPoint;
    s.mac = mac;
  });
  accessPointCoap_ = std::make_unique<SimSocketCoap>(*device_, kAccessPoint, coapPort_);
  ASSERT_TRUE(accessPointCoap_->ready());
  responder_.setAnswers({Answer::socket(device_->token(), kAccessPoint, mac, "MorVek Socket")});
  cloud_.enqueue("/smarthome/shmv/airplug/auth", fakes::ScriptedReply::v2(Json{{"errcode", 10000}}));

  std::vector<int> steps;
  bool finished = false, failed = false;
  flow_ = std::make_shared<SocketProvisioning>(defaultProvisioningEnvironment(),
                                               SocketProvisioning::Account{"user-token", "Ann"}, "home", "secret");
  flow_->onStepDone = [&](int step) { steps.push_back(step); };
  flow_->onFinished = [&] { finished = true; };
  flow_->onFailed = [&] { failed = true; };
  flow_->start();

  // Step 1 over the discovery, step 2 over CoAP to the access point.
  for (int i = 0; i < 80 && !device_->state().join; ++i) {
    // The turns add up to at most 80 x 250 = 20'000 ms of virtual time. Small steps matter:
    // answers need real time to cross loopback, and one big jump would run the flow's timers out
    // before an answer could arrive.
    loop_->advance(250);
    loop_->runUntil([&] { return device_->state().join.has_value(); }, 100);
  }
  ASSERT_TRUE(device_->state().join) << "the socket was not given the network";
  EXPECT_EQ(device_->state().join->ssid, "home");
  EXPECT_EQ(device_->state().join->password, "secret");
  // The socket already has the network here, but step 2 is not reported yet: that takes its answer
  // and a further 10 s of virtual time.
  EXPECT_EQ(steps, std::vector<int>{1});

  // The socket moves home; the phone is back on the home network.
  device_->edit([&](SimSocketState& s) { s.ip = kHome; });
  // The access point's CoAP server is kept running beside the new one, so that its messages can be
  // examined at the end.
  homeCoap_ = std::make_unique<SimSocketCoap>(*device_, kHome, coapPort_);
  ASSERT_TRUE(homeCoap_->ready());
  // The token and MAC stay the same and only the address changes; the flow has to recognise the
  // socket by its identity.
  responder_.setAnswers({Answer::socket(device_->token(), kHome, mac, "MorVek Socket")});
  wifi_->setCurrentSSID("home");
  // The hand-over's answer comes over the network; 10 s after it, step 3.
  for (int i = 0; i < 120 && steps.size() < 2; ++i) {
    // At most 120 x 250 = 30'000 ms, which leaves room for the 10 s pause after the answer.
    loop_->advance(250);
    loop_->runUntil([&] { return steps.size() >= 2; }, 100);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));

  for (int i = 0; i < 160 && !finished && !failed; ++i) {
    // At most 160 x 250 = 40'000 ms. The loop also stops on a failure, so a broken flow is
    // reported at once with its flag.
    loop_->advance(250);
    loop_->runUntil([&] { return finished || failed; }, 100);
  }
  ASSERT_TRUE(finished) << "failed: " << failed;
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
  // Bound at home (1100 arrived there, not on the access point).
  EXPECT_EQ(device_->state().mainAccount, "user-token");
  // Both CoAP servers front the same simulated device, so the device's state cannot tell where the
  // bind arrived. The raw messages of each server are searched instead for 1100, the stream that
  // sets the main account.
  bool bindAtHome = false, bindOnAccessPoint = false;
  for (const auto& m : homeCoap_->messages()) bindAtHome = bindAtHome || m.payload.find("1100") != std::string::npos;
  for (const auto& m : accessPointCoap_->messages())
    bindOnAccessPoint = bindOnAccessPoint || m.payload.find("1100") != std::string::npos;
  EXPECT_TRUE(bindAtHome);
  EXPECT_FALSE(bindOnAccessPoint);
  // Stored in the user's list as the main account, with its network remembered.
  const auto stored = MVDataManager::sharedManager()->getLocalWiFiSocketList();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->_token, device_->token());
  EXPECT_EQ(stored[0]->_group, 1);
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap().at(device_->token()), "home");
  ASSERT_EQ(analytics_->events().size(), 1u);
  EXPECT_EQ(analytics_->events()[0].name, "插座配置OK");
}

}  // namespace provisioning_peer_test
