// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory screens' stage with smart sockets of a logged-in user: a
// real mosquitto broker on loopback (one for the suite) and, for a socket
// that answers, a simulated socket on it.
#pragma once

#include "emitters/screens/AccessoryScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/MVUser.h"
#include "emitters/screens/DeviceListViewController.h"
#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MosquittoBroker.h"
#include "ui/kit/Storyboard.h"

namespace accessory_screens {

class SocketEmitterTest : public AccessoryScreenTest {
 protected:
  static void SetUpTestSuite() {
    broker_ = new testing_support::MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    AccessoryScreenTest::SetUp();
    ASSERT_EQ(startError_, "") << startError_;
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    auto user = std::make_shared<MVUser>();
    user->_id = "u-1";
    user->_token = "user-token-" + MVNetUtil::newStringId();
    EXPECT_TRUE(store()->login(user));
  }
  void TearDown() override {
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints::resetForTesting();
    AccessoryScreenTest::TearDown();
  }

  // A socket of the user; with `answering`, a simulated socket on the broker.
  std::shared_ptr<MVWiFiSocketOutlet> addSocket(const std::string& name, bool answering) {
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = "sock-" + MVNetUtil::newStringId();
    socket->_name = name;
    socket->_mac = "AA:BB:CC:" + name;
    EXPECT_TRUE(store()->addWifiSocketDevice(socket));
    if (answering) {
      device_ = std::make_shared<SimSocketDevice>(*socket->_token);
      sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
      EXPECT_TRUE(loop().runUntil([&] { return sim_->ready(); }, 10000)) << "the simulated socket did not subscribe";
    }
    return socket;
  }
  // The emitter list laid over `host` as the drawer lays it; null when the
  // storyboard does not make it.
  std::shared_ptr<DeviceListViewController> layEmitterList(ui::ViewController& host) {
    auto list = std::dynamic_pointer_cast<DeviceListViewController>(ui::Storyboard::instantiate("remote", "device_list"));
    if (!list) return nullptr;
    host.addChildViewController(list);
    list->view()->setFrame(host.view()->bounds());
    host.view()->addSubview(list->view());
    list->didMoveToParentViewController(&host);
    settle();
    return list;
  }
  // Real time for the broker round trip; virtual time for the time-outs.
  void waitUntil(const std::function<bool()>& done, double virtualSeconds) {
    for (int i = 0; i < 200 && !done(); ++i) {
      loop().runUntil(done, 50);
      advance(virtualSeconds / 200);
    }
  }

  static inline testing_support::MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
};

}  // namespace accessory_screens
