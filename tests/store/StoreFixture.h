// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the central store tests: a pinned time zone, a fresh
// Documents folder (with copies of the shipped databases unless told
// otherwise), a user-defaults file in it, a ManualRunLoop whose virtual clock
// is "now", default device facts, and a fresh audio dongle. The store itself
// is made by the test through sharedManager().
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrDevice.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/TextToast.h"
#include "platform/UserDefaults.h"
#include "platform/WifiInfo.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"

namespace store_test {

// An emitter that records what it is asked and completes on command.
class FakeEmitter : public MVIrDevice {
 public:
  struct Sent {
    int32_t freq;
    Bytes blob;
    Date at;
  };

  bool connected = true;
  int64_t type = 0;
  int closeCount = 0;
  std::vector<Sent> sent;
  std::vector<MVIrCompletion> pending;

  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override {
    sent.push_back({freq, blob, platform::currentClock()->now()});
    pending.push_back(std::move(completion));
    return kOk;
  }
  int learnIR(int32_t, MVIrCompletion) override { return kNoDevice; }
  void cancel() override {}
  void close() override {
    ++closeCount;
    connected = false;
  }
  int64_t deviceType() const override { return type; }
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return connected; }

  // Completes the oldest send still open.
  void completeNext(int code = 0) {
    if (pending.empty()) return;
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    if (done) done(nullptr, code);
  }
};

class StoreTest : public ::testing::Test {
 protected:
  // Whether SetUp copies the shipped databases into Documents.
  virtual bool withShippedDatabases() const { return true; }

  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    MVDataManager::resetForTesting();
    MVAirRemoteStateManager::resetForTesting();
    loop_ = std::make_shared<platform::ManualRunLoop>();
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    platform::setDeviceFacts(nullptr);
    platform::setWifiInfo(nullptr);
    platform::setTextToast(nullptr);
    platform::NotificationCenter::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    platform::UserDefaults::resetForTesting(documents_.path().string());
    if (withShippedDatabases()) {
      ASSERT_TRUE(documents_.copyShippedDatabases());
    }
  }

  void TearDown() override {
    MVDataManager::resetForTesting();
    MVAirRemoteStateManager::resetForTesting();
    platform::NotificationCenter::resetForTesting();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
    platform::setDeviceFacts(nullptr);
    platform::setWifiInfo(nullptr);
    platform::setTextToast(nullptr);
  }

  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
  // Drops the store and the unsynchronised defaults, as a restart would.
  void restart() {
    MVDataManager::resetForTesting();
    platform::UserDefaults::resetForTesting(documents_.path().string());
  }

  testing_support::DocumentsFolder documents_;
  std::shared_ptr<platform::ManualRunLoop> loop_;
};

}  // namespace store_test
