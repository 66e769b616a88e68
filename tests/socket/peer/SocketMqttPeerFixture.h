// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's MQTT channels against a real mosquitto broker (one per test
// suite) and a simulated socket on it (one per test, with a fresh token: the
// phone's client ids last for the process, so a reused token would meet an
// earlier test's connection).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "platform/ManualRunLoop.h"
#include "platform/MqttClient.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriptionWatch.h"
#include "support/SharedBrokerTest.h"
#include "support/TempDir.h"

namespace socket_tests {

class SocketMqttPeerTest : public testing_support::SharedBrokerTest {
 protected:
  // Real time allowed for a network round trip.
  static constexpr int64_t kWaitMs = 10'000;

  void SetUp() override {
    SharedBrokerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(broker_->running() || broker_->start().empty());
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setMqttClientFactory(watch_);
    MVWiFiSocketOutletHelper::resetForTesting();
    pointAtBroker(broker_->port());
  }
  void TearDown() override {
    sim_.reset();
    loop_->runUntilIdle();
    platform::setMqttClientFactory(nullptr);
    SocketEndpoints::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
    platform::setMainQueue(nullptr);
  }

  static void pointAtBroker(int port) {
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = port;
    SocketEndpoints::setCurrent(endpoints);
  }

  // Starts a simulated socket with a fresh token and waits until it listens.
  SimSocketMqtt& startSocket() {
    device_ = std::make_shared<SimSocketDevice>(MVNetUtil::newStringId());
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    EXPECT_TRUE(waitFor([&] { return sim_->ready(); })) << "the simulated socket did not subscribe";
    return *sim_;
  }
  // The phone's record of the simulated socket.
  std::shared_ptr<MVWiFiSocketOutlet> outlet() const {
    auto o = std::make_shared<MVWiFiSocketOutlet>();
    o->_token = device_->token();
    return o;
  }
  MVWiFiSocketOutletPayloadUtil payloads() const { return MVWiFiSocketOutletPayloadUtil(std::string("user-token")); }

  // Runs the main queue until `done` holds (bounded, real time).
  bool waitFor(const std::function<bool()>& done) { return loop_->runUntil(done, kWaitMs); }
  // Waits until the broker has confirmed `count` subscriptions of the client.
  bool waitForSubscriptions(const std::string& clientId, int count = 1) {
    return waitFor([&] { return watch_->acknowledged(clientId) >= count; });
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<testing_support::MqttSubscriptionWatch> watch_ =
      std::make_shared<testing_support::MqttSubscriptionWatch>();
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
};

}  // namespace socket_tests
