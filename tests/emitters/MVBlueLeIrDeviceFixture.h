// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the accessory tests: the emitter fixture's virtual clock
// and defaults, the simulated central installed as the BLE platform, one
// simulated accessory and a fresh shared manager.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmitterFixture.h"
#include "emitters/MVBlueLeIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "platform/Ble.h"
#include "platform/SimBle.h"

namespace emitters_test {

struct DownloadResult {
  std::optional<std::string> id;
  int location = 0;
  int code = 0;
};

class BlueTest : public EmitterTest {
 public:
  // A code blob whose plain bytes hold the durations (16-us units, mark first).
  static Bytes unitsBlob(const std::vector<int>& durations) {
    Bytes plain;
    bool mark = true;
    for (int d : durations) {
      for (; d > 0; d -= 127) plain.push_back(static_cast<uint8_t>((d > 127 ? 127 : d) | (mark ? 0x80 : 0)));
      mark = !mark;
    }
    return blobOf(plain);
  }

 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    MorvekBlueStd::resetForTesting();
  }

  void TearDown() override {
    MorvekBlueStd::resetForTesting();
    loop_->runUntilIdle();
    platform::setBlePlatform(nullptr);
    EmitterTest::TearDown();
  }

  platform::SimBleCentral& central() { return *ble_->central(); }
  std::shared_ptr<MorvekBlueStd> manager() { return MorvekBlueStd::getDevice(); }
  MVBlueLeIrDevice& driver() { return *manager()->irDevice(); }

  // Adds the accessory, scans, connects and waits for the version reply.
  std::shared_ptr<platform::SimPindle> connectPindle(platform::SimPindleOptions options = {}) {
    pindle_ = platform::SimPindle::create(ble_->central(), options);
    std::shared_ptr<MVBlueDevice> found;
    EXPECT_EQ(manager()->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      if (d) found = d;
    }), 0);
    loop_->runUntilIdle();
    EXPECT_TRUE(found);
    if (!found) return pindle_;
    EXPECT_EQ(manager()->connect(found, 30, [this](std::shared_ptr<MVBlueDevice> d, int s) {
      linkReports_.push_back(s);
      record_ = d;
    }), 0);
    loop_->runUntilIdle();
    loop_->advance(600);
    return pindle_;
  }

  // The frames and packets the accessory received since `from`.
  std::vector<Bytes> receivedSince(size_t from) const {
    std::vector<Bytes> out;
    for (size_t i = from; i < pindle_->log().size(); ++i) out.push_back(pindle_->log()[i].value);
    return out;
  }

  static std::vector<int> count(const std::vector<uint8_t>& codes, uint8_t code) {
    std::vector<int> out;
    for (auto c : codes) {
      if (c == code) out.push_back(c);
    }
    return out;
  }

  // A blob whose device payload has about `bytes` bytes (raw form: distinct
  // pairs defeat the compressed form).
  static Bytes blobWithPayload(size_t bytes) {
    std::vector<int> d;
    for (size_t i = 0; d.size() + 4 < bytes; ++i) d.push_back(static_cast<int>(20 + (i * 7) % 100));
    return unitsBlob(d);
  }

  MVBlueDownloadCallback recordDownloads(std::vector<DownloadResult>& out) {
    return [&out](std::optional<std::string> id, int loc, int code) { out.push_back({std::move(id), loc, code}); };
  }

  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
  std::vector<int> linkReports_;
  std::shared_ptr<MVBlueDevice> record_;
};

}  // namespace emitters_test
