// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel over a real mosquitto broker on loopback with a simulated
// socket on it: when the broker dies (SIGKILL) the panel shows the socket
// unreachable within ten seconds, and when the broker and the socket are
// back it shows the socket connected again by itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/SocketEndpoints.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/SocketViewController.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MosquittoBroker.h"
#include "support/SharedBrokerTest.h"
#include "ui/kit/Storyboard.h"

namespace socket_panel_broker_test {
namespace {

class SocketPanelBrokerTest : public testing_support::SharedBrokerOn<socket_screens::SocketScreenTest> {
 protected:
  void SetUp() override {
    SharedBrokerOn::SetUp();
    if (HasFatalFailure()) return;
    if (!broker_->running()) { ASSERT_EQ(broker_->start(), ""); }
    // The real broker services, not the scripted ones.
    factory_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints endpoints = SocketEndpoints::current();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    panel_.reset();
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    if (!broker_->running()) { EXPECT_EQ(broker_->start(), ""); }
    socket_screens::SocketScreenTest::TearDown();
  }

  // A simulated socket of the user on the broker, up to date, listening.
  void startSocket() {
    token_ = "sock-" + MVNetUtil::newStringId();
    device_ = std::make_shared<SimSocketDevice>(token_);
    device_->edit([](SimSocketState& state) {
      state.version = "MV_SOCKET_V30";
      state.power = 1;
    });
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, socket_screens::kWaitMs))
        << "the simulated socket did not subscribe";
    storeSocket(token_, "Desk");
  }
  int32_t state() const { return panel_->socketList().at(0)->_connectState; }
  bool connected() const { return state() == socketpanel::kPowerOn || state() == socketpanel::kPowerOff; }
  // Real time for the broker and the socket (50 ms a step, bounded); virtual
  // time for the panel's looks and the connection's own attempts, at most
  // `virtualSeconds` in all.
  bool waitUntil(const std::function<bool()>& done, double virtualSeconds, int steps = 200) {
    for (int i = 0; i < steps && !done(); ++i) {
      loop().runUntil(done, 50);
      advance(virtualSeconds / steps);
    }
    runUntilIdle();
    return done();
  }

  std::string token_;
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  std::shared_ptr<SocketViewController> panel_;
};

TEST_F(SocketPanelBrokerTest, AKilledBrokerShowsTheSocketUnreachableWithinTenSecondsAndItsReturnConnectsIt) {
  startSocket();
  if (HasFatalFailure()) return;
  panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
  ASSERT_TRUE(panel_);
  showOnStack(panel_);
  ASSERT_TRUE(waitUntil([&] { return connected(); }, 1.0)) << "state " << state();
  ASSERT_TRUE(panel_->openCard());

  broker_->kill();
  ASSERT_TRUE(waitUntil([&] { return state() == socketpanel::kUnreachable; }, 10.0))
      << "still shown as state " << state() << " ten seconds after the broker died";
  auto header = panel_->headerView(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
  EXPECT_FALSE(panel_->openCard());
  saveSnapshot("socket-broker-gone.png");

  // The broker comes back (without memory of its sessions) and the socket
  // with it; nobody taps anything.
  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(waitUntil([&] { return connected(); }, 120.0, 400)) << "still state " << state();
  header = panel_->headerView(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->ipAddressLabel()->text(), device_->state().ip);
  EXPECT_TRUE(panel_->openCard());
  EXPECT_TRUE(sim_->ready());
}

}  // namespace
}  // namespace socket_panel_broker_test
