// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the emitter tests: a ManualRunLoop as the main queue and the
// clock, the simulated audio platform installed before the dongle is made, a
// fresh user-defaults file and a fresh notification centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrDevice.h"
#include "irengine/IrCodeBlob.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/SimAudio.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace emitters_test {

// What a completion reported, and when.
struct Completion {
  std::shared_ptr<MVIrData> data;
  int code = 0;
  Date at;
  bool onMainThread = false;
};

class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop_ = std::make_shared<platform::ManualRunLoop>();
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    platform::NotificationCenter::resetForTesting();
    platform::UserDefaults::resetForTesting(dir_.str());
    audio_ = std::make_shared<platform::SimAudio>();
    platform::setAudioPlatform(audio_);
    MVAudioIrDevice::resetForTesting();
  }

  void TearDown() override {
    MVAudioIrDevice::resetForTesting();
    loop_->runUntilIdle();
    platform::setAudioPlatform(nullptr);
    platform::NotificationCenter::resetForTesting();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  platform::SimAudioSession& session() { return *audio_->simSession(); }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // Plugs a headset-type port in (before the dongle is made, or followed by
  // a route change).
  void plugIn(const std::string& port = "Headphones") { session().setOutputPorts({port}); }

  // A completion that appends to `log`.
  MVIrCompletion recordInto(std::vector<Completion>& log) {
    auto loop = loop_;
    return [&log, loop](std::shared_ptr<MVIrData> data, int code) {
      log.push_back({std::move(data), code, loop->now(), loop->isMainThread()});
    };
  }

  Date now() const { return loop_->now(); }
  int64_t msSince(Date start) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(loop_->now() - start).count();
  }

  // A code blob enciphered by the engine's instance (another owner than the
  // player and the recorder).
  static Bytes blobOf(const Bytes& runLengthBytes) {
    return ir::engineCipher().blobEncrypt(runLengthBytes).value_or(Bytes());
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_;
  std::shared_ptr<platform::SimAudio> audio_;
};

}  // namespace emitters_test
