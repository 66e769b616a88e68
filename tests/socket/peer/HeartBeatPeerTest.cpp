// SPDX-License-Identifier: GPL-3.0-or-later
// The heartbeat listener through a real broker: which of the simulated
// socket's messages reach the delegate, and how start follows the connection.
#include <memory>
#include <string>
#include <vector>

#include "platform/MosquittoClient.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/MqttChannelRecorder.h"
#include "socket/peer/SocketMqttPeerFixture.h"
#include "support/Loopback.h"

namespace socket_tests {
namespace {

class Readings : public MVWiFiSocketOutletHeartBeatDataListenerDelegate {
 public:
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    for (const auto& d : data) {
      tokens.push_back(device && device->_token ? *device->_token : "");
      ids.push_back(d->_id);
      values.push_back(d->_value);
    }
  }
  std::vector<std::string> tokens;
  std::vector<int32_t> ids;
  std::vector<int32_t> values;
};

class HeartBeatPeerTest : public SocketMqttPeerTest {
 protected:
  // A listener started on the simulated socket, its subscription confirmed.
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> startedListener(const std::shared_ptr<Readings>& readings) {
    auto listener = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(outlet());
    listener->setDelegate(readings);
    MqttChannelRecorder started;
    listener->start(started.codes());  // while connecting: state 2
    EXPECT_EQ(started.codeResults, std::vector<int32_t>{0});
    EXPECT_TRUE(listener->started());
    EXPECT_TRUE(waitForSubscriptions(listener->clientId()));
    return listener;
  }
};

TEST_F(HeartBeatPeerTest, ReadingStreamsOnTheSocketsOwnTopicsReachTheDelegate) {
  startSocket();
  auto readings = std::make_shared<Readings>();
  auto listener = startedListener(readings);

  const std::string base = "v1/feeds/" + device_->token() + "/streams/";
  const std::string someReading = SimSocketDevice::heartBeatPayload(1302, 1, 100);
  // Ignored, in this order: an unknown stream, a deeper topic, another
  // socket, an empty list, a payload that is not JSON.
  sim_->publishHeartBeat(1305, 1, 100);
  sim_->publish(base + "1302/x", someReading);
  sim_->publish("v1/feeds/" + MVNetUtil::newStringId() + "/streams/1302", someReading);
  sim_->publish(base + "1302", "{\"streams\":[]}");
  sim_->publish(base + "1302", "not json");
  const std::vector<int32_t> accepted = {1300, 1301, 1302, 1303, 1304, 300, 301};
  for (size_t i = 0; i < accepted.size(); ++i) {
    sim_->publishHeartBeat(accepted[i], static_cast<int32_t>(i), 100);
  }
  ASSERT_TRUE(waitFor([&] { return readings->ids.size() >= accepted.size(); }));
  EXPECT_EQ(readings->ids, accepted);
  EXPECT_EQ(readings->values, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(readings->tokens.front(), device_->token());
}

TEST_F(HeartBeatPeerTest, NothingReachesTheDelegateAfterClose) {
  startSocket();
  auto readings = std::make_shared<Readings>();
  auto listener = startedListener(readings);
  sim_->publishHeartBeat(1302, 1, 100);
  ASSERT_TRUE(waitFor([&] { return readings->ids.size() == 1; }));

  listener->close();
  EXPECT_FALSE(listener->started());
  EXPECT_EQ(listener->delegate(), nullptr);
  // An observer of the socket's topics shows when the next reading has
  // passed the broker.
  bool observed = false;
  platform::MqttSettings settings;
  settings.clientId = "observer-" + device_->token();
  settings.host = broker_->host();
  settings.port = broker_->port();
  auto observer = watch_->makeClient(settings);
  observer->setConnectionHandler([&](int) {
    observer->subscribe("v1/feeds/" + device_->token() + "/streams/#", 1);
  });
  observer->setMessageHandler([&](const std::string&, const Bytes&) {
    platform::sharedMainQueue()->async([&] { observed = true; });
  });
  observer->connect();
  ASSERT_TRUE(waitForSubscriptions(settings.clientId));
  sim_->publishHeartBeat(1301, 1, 101);
  ASSERT_TRUE(waitFor([&] { return observed; }));
  loop_->runUntilIdle();
  EXPECT_EQ(readings->ids, std::vector<int32_t>{1302});
  observer->setMessageHandler({});
  observer->disconnect();
}

TEST_F(HeartBeatPeerTest, StartWithoutAReachableBrokerCompletes100AndStaysStopped) {
  pointAtBroker(testing_support::unusedLoopbackPort());
  device_ = std::make_shared<SimSocketDevice>(MVNetUtil::newStringId());
  auto listener = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(outlet());
  ASSERT_TRUE(waitFor([&] { return listener->connectionState() == 0; }));
  MqttChannelRecorder started;
  listener->start(started.codes());
  EXPECT_EQ(started.codeResults, std::vector<int32_t>{100});
  EXPECT_FALSE(listener->started());
}

// The broker stops answering under a started listener and its connection
// drops (the keep-alive goes unanswered); the socket is deleted (its listener
// closed) while the connection is down, and the application ends. Once the
// broker runs again it holds no session for the listener's client id: nothing
// of the run is left subscribed, nor queueing the socket's heartbeats.
TEST_F(HeartBeatPeerTest, ADroppedListenerOfADeletedSocketLeavesNoSessionOnTheBroker) {
  // The shortest keep-alive libmosquitto takes, so that the drop is seen soon.
  SocketEndpoints endpoints = SocketEndpoints::current();
  endpoints.keepAliveSeconds = 5;
  SocketEndpoints::setCurrent(endpoints);
  startSocket();
  auto listener = startedListener(std::make_shared<Readings>());
  const std::string clientId = listener->clientId();

  broker_->pause();
  // Bounded, real time: a few keep-alive periods.
  const bool dropped = loop_->runUntil([&] { return listener->connectionState() == 0; }, 4 * kWaitMs);
  listener->close();  // the socket deleted
  listener.reset();
  sim_.reset();
  MVWiFiSocketOutletHelper::resetForTesting();  // the application ends
  loop_->runUntilIdle();
  broker_->resume();

  ASSERT_TRUE(dropped) << "the listener never saw its connection drop";
  EXPECT_FALSE(broker_->keepsSession(clientId));
}

}  // namespace
}  // namespace socket_tests
