// SPDX-License-Identifier: GPL-3.0-or-later
// The broker crashing (SIGKILL) under a connected socket service and coming
// back on the same port without memory of its sessions: the service reads as
// disconnected at once and answers at once meanwhile, connects again by
// itself once the broker is back, and every request completes exactly once.
// A service made while no broker listens connects by itself once one does.
#include <memory>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/MVWiFiSocketOutletServiceMQTT.h"
#include "socket/peer/SocketMqttPeerFixture.h"

namespace socket_tests {
namespace {

class MqttBrokerOutageTest : public SocketMqttPeerTest {
 protected:
  // Real time allowed to notice that the broker is gone: the wait ends as
  // soon as both sides have seen it, so the bound only matters when they
  // never do; it is generous for a loaded machine.
  static constexpr int64_t kNoticeMs = 10'000;

  void TearDown() override {
    if (!broker_->running()) { EXPECT_EQ(broker_->start(), ""); }
    SocketMqttPeerTest::TearDown();
  }

  std::shared_ptr<MVWiFiSocketOutletServiceMQTT> makeService() {
    return MVWiFiSocketOutletServiceMQTT::initWithUser(std::string("user-token"), outlet());
  }
  // Kills the broker and runs the main queue until the service and the
  // simulated socket have both seen it go (bounded, real time).
  bool killBroker(const MVWiFiSocketOutletServiceMQTT& service) {
    broker_->kill();
    return loop_->runUntil([&] { return !service.isConnected() && !sim_->ready(); }, kNoticeMs);
  }
  // Once the broker is back: runs the main queue, moving virtual time on so
  // that the service's own attempts come due, until the service is connected
  // again and the simulated socket listens again (bounded, real time).
  bool waitForReconnection(const MVWiFiSocketOutletServiceMQTT& service) {
    for (const int64_t step : {1'000, 2'000, 30'000, 30'000}) {
      loop_->advance(step);
      if (loop_->runUntil([&] { return service.isConnected() && sim_->ready(); }, 3'000)) return true;
    }
    return false;
  }
  // Asks the socket for its information; the code is appended to `codes`.
  static void ask(MVWiFiSocketOutletServiceMQTT& service, std::vector<int32_t>& codes) {
    service.getDeviceInfo([&codes](int32_t code, const auto&) { codes.push_back(code); });
  }
  // One request through the service succeeds (bounded, real time).
  void expectAnswered(MVWiFiSocketOutletServiceMQTT& service) {
    std::vector<int32_t> codes;
    ask(service, codes);
    ASSERT_TRUE(waitFor([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int32_t>{0});
  }
};

TEST_F(MqttBrokerOutageTest, AKilledBrokerReadsAsLostAtOnceAndTheServiceIsBackWithIt) {
  startSocket();
  auto service = makeService();
  ASSERT_TRUE(waitFor([&] { return service->isConnected(); }));

  ASSERT_TRUE(killBroker(*service)) << "still connected " << kNoticeMs << " ms after the broker died";
  std::vector<int32_t> during;
  ask(*service, during);
  EXPECT_EQ(during, std::vector<int32_t>{-1}) << "answered before the call returned";

  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(waitForReconnection(*service));
  expectAnswered(*service);
}

TEST_F(MqttBrokerOutageTest, FiftyRequestsWithAKillInTheMiddleEachCompleteOnce) {
  startSocket();
  auto service = makeService();
  ASSERT_TRUE(waitFor([&] { return service->isConnected(); }));
  std::vector<std::vector<int32_t>> codes(50);
  for (size_t i = 0; i < 25; ++i) ask(*service, codes[i]);
  // At least ten answered before the kill, so that some succeed whatever the timing.
  auto answered = [&] {
    size_t n = 0;
    for (size_t i = 0; i < 25; ++i) n += codes[i] == std::vector<int32_t>{0} ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return answered() >= 10; }));
  ASSERT_TRUE(killBroker(*service));
  for (size_t i = 25; i < 50; ++i) {
    ask(*service, codes[i]);
    EXPECT_EQ(codes[i], std::vector<int32_t>{-1}) << i;
  }

  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(waitForReconnection(*service));
  // Whatever still waits ends at its time-out; a round trip afterwards lets
  // any late reply arrive (and be ignored).
  loop_->advance(60'000);
  expectAnswered(*service);

  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(codes[i].size(), 1u);
    EXPECT_TRUE(codes[i][0] == 0 || codes[i][0] == -1) << codes[i][0];
  }
}

TEST_F(MqttBrokerOutageTest, AServiceMadeWithoutABrokerConnectsOnceOneListens) {
  startSocket();
  broker_->kill();
  ASSERT_TRUE(loop_->runUntil([&] { return !sim_->ready(); }, kNoticeMs));
  auto service = makeService();
  ASSERT_TRUE(waitFor([&] { return service->mqtt().connectionState() == 0; })) << "the first attempt fails";
  std::vector<int32_t> meanwhile;
  ask(*service, meanwhile);
  EXPECT_EQ(meanwhile, std::vector<int32_t>{-1});

  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(waitForReconnection(*service));
  expectAnswered(*service);
}

}  // namespace
}  // namespace socket_tests
