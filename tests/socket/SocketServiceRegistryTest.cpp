// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's socket services: which transport a socket gets, one service
// per socket and transport kept until closed, the connected service of a
// socket, and closing them all (scripted services through the factory; real
// services over scripted MQTT and CoAP clients for what closing ends).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeCoapClient.h"
#include "fakes/FakeMqttClient.h"
#include "fakes/FakeSocketService.h"
#include "platform/CoapClient.h"
#include "platform/ManualRunLoop.h"
#include "platform/MqttClient.h"
#include "platform/UserDefaults.h"
#include "platform/WifiInfo.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/MVWiFiSocketOutletStreamsService.h"
#include "socket/SocketEndpoints.h"
#include "support/TempDir.h"

namespace socket_service_registry_test {

using Transport = MVWiFiSocketOutletHelper::Transport;
using fakes::FakeSocketService;

// The token is the key under which the registry files a socket's services and its recorded
// network, so it is required here while the address may be absent.
std::shared_ptr<MVWiFiSocketOutlet> socketRecord(const std::string& token, std::optional<std::string> ip) {
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_token = token;
  socket->_ip = std::move(ip);
  return socket;
}

// Puts a new shared registry on a hand-driven main queue and a settable Wi-Fi name. Posted work
// runs only when a test runs or advances loop_. Tests that want scripted services install factory_
// themselves; without that the registry makes real ones, which the derived fixture relies on.
class SocketServiceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setWifiInfo(wifi_);
    MVWiFiSocketOutletHelper::resetForTesting();
    // Taken after the reset, so registry_ is the new shared instance and not one left by an
    // earlier test.
    registry_ = MVWiFiSocketOutletHelper::sharedInstance();
  }
  void TearDown() override {
    // The order matters: both references to the registry go first, so its services end while the
    // queue and the Wi-Fi source are still installed. Work they post on the way out is then
    // drained, and only after that are the globals cleared.
    registry_.reset();
    MVWiFiSocketOutletHelper::resetForTesting();
    factory_.uninstall();
    loop_->runUntilIdle();
    platform::setWifiInfo(nullptr);
    platform::setMainQueue(nullptr);
  }

  // The cast to a reference throws std::bad_cast when the service is a real one, so a test that
  // forgot factory_.install() fails here instead of reading wrong memory.
  static FakeSocketService& fake(const std::shared_ptr<MVWiFiSocketOutletService>& service) {
    return dynamic_cast<FakeSocketService&>(*service);
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<platform::SettableWifiInfo> wifi_ = std::make_shared<platform::SettableWifiInfo>();
  std::shared_ptr<MVWiFiSocketOutletHelper> registry_;
  fakes::FakeSocketServiceFactory factory_;
};

// CoAP needs three things together: a non-empty address, a network recorded for the socket, and
// the phone on a network of exactly that name. Any one of them failing leads to MQTT.
TEST_F(SocketServiceRegistryTest, TheLocalPathOnlyOnTheRecordedNetworkExactly) {
  factory_.install();
  struct Case {
    const char* name;
    std::optional<std::string> ip;
    std::optional<std::string> recorded;  // the network recorded for the socket
    std::optional<std::string> phone;     // the phone's Wi-Fi
    Transport expected;
  };
  const std::vector<Case> cases = {
      {"no address", std::nullopt, "Home", "Home", Transport::MQTT},
      {"empty address", "", "Home", "Home", Transport::MQTT},
      {"no recorded network, phone on the same one", "192.168.1.20", std::nullopt, "Home", Transport::MQTT},
      {"recorded network and phone on it", "192.168.1.20", "Home", "Home", Transport::CoAP},
      {"phone on the name in other letter case", "192.168.1.20", "Home", "home", Transport::MQTT},
      {"phone on another network", "192.168.1.20", "Home", "Office", Transport::MQTT},
      {"phone on no Wi-Fi", "192.168.1.20", "Home", std::nullopt, Transport::MQTT},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own token, dev-0, dev-1 and so on. A reused token would return the service
    // of an earlier row and could still have that row's recorded network.
    const std::string token = "dev-" + std::to_string(n++);
    // A row without a recorded name leaves the map untouched, since an absent name is ignored.
    registry_->updateDeviceWiFi(token, c.recorded);
    wifi_->setCurrentSSID(c.phone);
    auto service = registry_->connect(std::string("user-1"), socketRecord(token, c.ip));
    ASSERT_TRUE(service);
    EXPECT_EQ(fake(service).transport(), c.expected);
    // The service must also be filed under its token in the map of its own transport, because
    // later lookups and close() work from these maps.
    const auto& map = c.expected == Transport::CoAP ? registry_->coapClients() : registry_->mqttClients();
    ASSERT_EQ(map.count(token), 1u);
    EXPECT_EQ(map.at(token), service);
  }
}

TEST_F(SocketServiceRegistryTest, OneServicePerSocketAndTransportUntilItIsClosed) {
  factory_.install();
  const auto socket = socketRecord("dev-a", "192.168.1.20");
  // The socket has an address but no network is recorded for dev-a yet, so this first choice is
  // MQTT.
  auto first = registry_->connect(std::string("user-1"), socket);

  // Another user token and another record of the same socket: the same service, unchanged.
  auto again = registry_->connect(std::string("user-2"), socketRecord("dev-a", "192.168.1.21"));
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->userToken(), "user-1");
  // The record passed first stays the service's device; the later one with another address does
  // not replace it.
  EXPECT_EQ(first->currentDevice(), socket);
  EXPECT_EQ(factory_.made().size(), 1u);

  // The choice is made again at each call: the socket may have both services at once.
  registry_->updateDeviceWiFi("dev-a", "Home");
  wifi_->setCurrentSSID("Home");
  auto local = registry_->connect(std::string("user-1"), socket);
  EXPECT_EQ(fake(local).transport(), Transport::CoAP);
  // connectMQTT skips the choice of transport, so it still finds the MQTT service although the
  // socket now qualifies for CoAP.
  EXPECT_EQ(registry_->connectMQTT(std::string("user-1"), socket), first);
  EXPECT_EQ(registry_->coapClients().size(), 1u);
  EXPECT_EQ(registry_->mqttClients().size(), 1u);

  // After the registry's close, new ones.
  registry_->close();
  auto afterClose = registry_->connectMQTT(std::string("user-1"), socket);
  // The test still holds first, so its memory cannot have been reused and different pointers
  // really mean different services.
  EXPECT_NE(afterClose, first);

  // A service's own close takes it out of its map, and only it.
  afterClose->close();
  EXPECT_EQ(registry_->mqttClients().count("dev-a"), 0u);
  auto fresh = registry_->connectMQTT(std::string("user-1"), socket);
  EXPECT_NE(fresh, afterClose);
  // Removal has to compare the service and not just the token. Both old services were filed under
  // dev-a, and erasing by token alone would throw out the newer one, leaving it open but unknown
  // to the registry.
  first->close();  // closing an older service again leaves the newer one in place
  afterClose->close();
  ASSERT_EQ(registry_->mqttClients().count("dev-a"), 1u);
  EXPECT_EQ(registry_->mqttClients().at("dev-a"), fresh);
  EXPECT_EQ(registry_->connectMQTT(std::string("user-1"), socket), fresh);
}

// The lookup finds existing services and does not create any: it gives null before the first
// connect, for an unknown token and for no token. A service found unconnected is told to connect
// and is returned straight away.
TEST_F(SocketServiceRegistryTest, TheConnectedServiceOfASocketPrefersTheLocalOne) {
  factory_.install();
  const auto socket = socketRecord("dev-a", "192.168.1.20");
  EXPECT_EQ(registry_->getConnectServiceClient("dev-a"), nullptr);

  auto mqtt = registry_->connectMQTT(std::string("user-1"), socket);
  // Making a service does not connect it, so the scripted state is set by hand to reach the branch
  // that leaves a connected service alone.
  fake(mqtt).setConnected(true);
  EXPECT_EQ(registry_->getConnectServiceClient("dev-a"), mqtt);
  EXPECT_TRUE(fake(mqtt).callsOf("connect").empty()) << "a connected service is left alone";

  auto coap = registry_->connectCoAP(std::string("user-1"), socket);
  // The CoAP service wins although it is not connected and the MQTT one is. Being connected does
  // not influence the preference, only whether connect is called.
  EXPECT_EQ(registry_->getConnectServiceClient("dev-a"), coap);
  EXPECT_EQ(fake(coap).operations(), std::vector<std::string>{"connect"}) << "told to connect, no completion";
  EXPECT_EQ(registry_->getConnectServiceClient("dev-b"), nullptr);
  EXPECT_EQ(registry_->getConnectServiceClient(std::nullopt), nullptr);
}

TEST_F(SocketServiceRegistryTest, CloseClosesEveryServiceOfBothMapsAndEmptiesThem) {
  factory_.install();
  for (const char* token : {"dev-a", "dev-b"}) {
    registry_->connectCoAP(std::string("user-1"), socketRecord(token, "192.168.1.20"));
    registry_->connectMQTT(std::string("user-1"), socketRecord(token, "192.168.1.20"));
  }
  // Two tokens times two transports give four services, one per pair.
  ASSERT_EQ(factory_.made().size(), 4u);
  registry_->close();
  EXPECT_TRUE(registry_->coapClients().empty());
  EXPECT_TRUE(registry_->mqttClients().empty());
  // The factory keeps its own references, so the services can still be inspected after the maps
  // have let go of them. The single "close" also shows that making them triggered no connect.
  for (const auto& service : factory_.made()) {
    EXPECT_EQ(service->operations(), std::vector<std::string>{"close"});
    EXPECT_FALSE(service->isConnected());
  }
  registry_->close();  // harmless when empty
  // The count stays at 1 because the second close finds empty maps and reaches no service.
  for (const auto& service : factory_.made()) EXPECT_EQ(service->callsOf("close").size(), 1u);
}

// Real services over scripted clients: the broker accepts at once and the
// socket accepts an upgrade but answers nothing else.
class RegistryCloseTest : public SocketServiceRegistryTest {
 protected:
  void SetUp() override {
    SocketServiceRegistryTest::SetUp();
    // Fixes the endpoints for the test, so overrides in user defaults play no part.
    SocketEndpoints::setCurrent(SocketEndpoints::defaults());
    // Answers only a request whose payload contains "id":202, on the same topic with /request/
    // turned into /response/; for example a/request/b is answered on a/response/b. The 9 is the
    // length of "/request/". The match is on plain text, so it relies on the payload having no
    // space after the colon. Other requests get an empty reply list and stay pending.
    mqtt_->setResponder([](const fakes::FakeMqttClient::Published& published) {
      std::vector<std::pair<std::string, std::string>> replies;
      const auto at = published.topic.find("/request/");
      if (at != std::string::npos && published.payload.find("\"id\":202") != std::string::npos) {
        replies.emplace_back(published.topic.substr(0, at) + "/response/" + published.topic.substr(at + 9),
                             R"({"streams":[{"id":202,"errorcode":0}]})");
      }
      return replies;
    });
    platform::setMqttClientFactory(mqtt_);
    // Keeps each client it hands out, so a test can count the clients and read what they sent. The
    // lambda captures the fixture, so the factory has to be removed before the fixture is
    // destroyed.
    platform::setCoapClientFactory([this] {
      coap_.push_back(std::make_shared<fakes::FakeCoapClient>());
      return coap_.back();
    });
  }
  void TearDown() override {
    // The base goes first, so the registry and its services end while the client factories are
    // still installed.
    SocketServiceRegistryTest::TearDown();
    platform::setCoapClientFactory(nullptr);
    platform::setMqttClientFactory(nullptr);
    SocketEndpoints::resetForTesting();
  }

  std::shared_ptr<fakes::FakeMqttClientFactory> mqtt_ = std::make_shared<fakes::FakeMqttClientFactory>();
  std::vector<std::shared_ptr<fakes::FakeCoapClient>> coap_;
};

// Sets up three waits that end differently: a local request and a broker request without an
// answer, and an upgrade that was accepted but has not finished. Closing must end the first two at
// once and leave the third to its own timer.
TEST_F(RegistryCloseTest, PendingRequestsOfRealServicesEndOnceWithMinusOne) {
  const auto socket = socketRecord("dev-a", "192.168.1.20");
  auto local = registry_->connectCoAP(std::string("user-1"), socket);
  auto broker = registry_->connectMQTT(std::string("user-1"), socket);
  // The MQTT connection completes through the queue, so the loop has to run before isConnected()
  // can be true.
  loop_->runUntilIdle();
  ASSERT_TRUE(broker->isConnected());

  // Each callback appends its code, so comparing with a one-element vector checks the code and
  // also that the callback came just once.
  std::vector<int32_t> localCodes, brokerCodes, upgradeCodes;
  local->setDeviceName(std::string("Desk"), [&](int32_t c) { localCodes.push_back(c); });
  broker->getSwicthStatus([&](int32_t c, auto) { brokerCodes.push_back(c); });
  broker->upgradeFirmware(std::string("http://127.0.0.1/fw.bin"), std::string("V13"),
                          [&](int32_t c) { upgradeCodes.push_back(c); });
  loop_->runUntilIdle();
  ASSERT_EQ(coap_.size(), 1u);
  // Proves the local request really went out and is waiting; otherwise closing would have nothing
  // to end.
  ASSERT_EQ(coap_[0]->sent().size(), 1u);
  ASSERT_TRUE(std::dynamic_pointer_cast<MVWiFiSocketOutletStreamsService>(broker)->upgradeListener())
      << "the upgrade was accepted and waits for its finish";

  registry_->close();
  loop_->runUntilIdle();
  // The two transports are checked against separate expectations: the local request ends with the
  // response util's code for unanswered local requests, the broker request with -1.
  EXPECT_EQ(localCodes, std::vector<int32_t>{MVWiFiSocketOutletResponseUtil::kUnansweredLocal});
  EXPECT_EQ(brokerCodes, std::vector<int32_t>{-1});
  EXPECT_FALSE(local->isConnected());
  EXPECT_FALSE(broker->isConnected());
  EXPECT_TRUE(upgradeCodes.empty()) << "the finish wait ends at its own time";

  // The constant is in seconds and the loop counts milliseconds. Moving this far gives the upgrade
  // its -1 even though the service is closed, and shows that timers left from the ended requests
  // do not call back a second time.
  loop_->advance(MVWiFiSocketOutletService::kUpgradeFinishTimeout * 1000);
  EXPECT_EQ(localCodes, std::vector<int32_t>{MVWiFiSocketOutletResponseUtil::kUnansweredLocal});
  EXPECT_EQ(brokerCodes, std::vector<int32_t>{-1});
  EXPECT_EQ(upgradeCodes, std::vector<int32_t>{-1});
}

// Covers a close during which the service loses its last owner: close() takes the service out of
// the map while one of its own methods is still running. The service has to stay alive until that
// call returns, and must be gone afterwards.
TEST_F(RegistryCloseTest, AServiceClosedThroughTheRegistrysOwnReferenceEndsItsRequests) {
  const auto socket = socketRecord("dev-a", "192.168.1.20");
  // A weak pointer watches the service without owning it; a shared one would hide the case under
  // test.
  std::weak_ptr<MVWiFiSocketOutletService> made = registry_->connectCoAP(std::string("user-1"), socket);
  std::vector<int32_t> codes;
  registry_->coapClients().at("dev-a")->setDeviceName(std::string("Desk"), [&](int32_t c) { codes.push_back(c); });
  loop_->runUntilIdle();
  ASSERT_EQ(coap_.size(), 1u);

  // The registry holds the only reference, and the call goes through it.
  registry_->coapClients().at("dev-a")->close();
  EXPECT_TRUE(registry_->coapClients().empty());
  EXPECT_TRUE(made.expired()) << "nothing else keeps a closed service";
  // Runs past the request timeout after the service is gone. The code must still be there just
  // once, so the timer neither repeats it nor depends on the destroyed service.
  loop_->advance(MVWiFiSocketOutletService::kRequestTimeout * 1000);
  EXPECT_EQ(codes, std::vector<int32_t>{MVWiFiSocketOutletResponseUtil::kUnansweredLocal});
}

}  // namespace socket_service_registry_test
