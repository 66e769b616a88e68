// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the hub's logic tests: fresh user defaults with the user's
// messaging account "me", a ManualRunLoop as main queue and clock, "im.db"
// in a temporary Documents folder, the loopback messaging service in manual
// delivery with the facade logged in, and a simulated hub logged in as
// "hub-owner".
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "fakes/HubPeer.h"
#include "hub/MVManager.h"
#include "platform/Clock.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/MessagingDevice.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace hub_testing {

inline constexpr const char* kMe = "me";
inline constexpr const char* kHubOwner = "hub-owner";

class HubLogicTest : public ::testing::Test {
 protected:
  using Service = platform::LoopbackMessagingService;

  void SetUp() override {
    platform::UserDefaults::resetForTesting(defaults_.str());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json(kMe)));
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    MVIMDataManager::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    MVDataManager::resetForTesting();
    service_ = Service::create(Service::Delivery::Manual, (documents_ / "Caches" / "loopback-media").string());
    mine_ = service_->makeClient();
    auto& device = platform::MessagingDevice::shared();
    device.resetForTesting();
    device.setClient(mine_);
    facade_ = MVYuntxIMHelper::sharedInstance();
    device.setDelegate(facade_);
    int32_t code = 99;
    facade_->login(kMe, "", [&code](int32_t c) { code = c; });
    hub_ = fakes::HubPeer::create(service_, kHubOwner, (documents_ / "hub").string());
    settle();
    ASSERT_EQ(code, 0);
  }

  void TearDown() override {
    settle();
    platform::MessagingDevice::shared().resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    facade_.reset();
    hub_.reset();
    mine_.reset();
    service_.reset();
    MVDataManager::resetForTesting();
    MVIMDataManager::resetForTesting();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Runs the service's and the main queue's ready work until both rest.
  void settle() {
    for (int round = 0; round < 100; ++round) {
      size_t ran = service_->runPending();
      ran += loop_->runUntilIdle();
      if (ran == 0) return;
    }
    ADD_FAILURE() << "the queues did not come to rest";
  }

  // A connected hub whose orders go to the simulated hub.
  std::shared_ptr<MVManager> connectedHub() {
    auto hub = std::make_shared<MVManager>();
    hub->_name = "客厅";
    hub->_type = 1;
    hub->_owner = kHubOwner;
    hub->setConnected(true);
    MVDataManager::sharedManager()->irSender()->setDevice(hub);
    return hub;
  }

  int64_t nowSeconds() const { return platform::millisecondsSinceEpoch(loop_->clock()->now()) / 1000; }

  testing_support::DocumentsFolder documents_;
  testing_support::TempDir defaults_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<Service> service_;
  std::shared_ptr<platform::LoopbackMessagingClient> mine_;
  std::shared_ptr<MVYuntxIMHelper> facade_;
  std::shared_ptr<fakes::HubPeer> hub_;
};

}  // namespace hub_testing
