// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up shared by the built-in database tests: the test cipher key, a
// simulated network and the fixture tables installed for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../CipherTestUtil.h"
#include "irengine/CodeCipher.h"
#include "irengine/IrCodeBlob.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "platform/Reachability.h"
#include "support/IrDbFixture.h"

namespace irdbtest {

class IrDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ir::resetEngineCipherForTesting(irtest::kTestKey, irtest::kTestReadings);
    net_ = std::make_shared<platform::SimReachability>(false);
    platform::setReachability(net_);
    scope_ = std::make_unique<ir::ScopedIrDbTables>(makeTables());
    db_ = std::make_unique<MVLocalIrDb>();
  }
  void TearDown() override {
    db_.reset();
    scope_.reset();
    platform::setReachability(nullptr);
  }
  // Override to change the fixture before it is installed.
  virtual ir::IrDbTables makeTables() { return fixtureTables(); }

  const ir::IrDbTables& tables() const { return scope_->tables(); }
  void setOnline(bool online) { net_->setReachable(online); }

  // The timings a blob decodes to (empty when it does not decode).
  static std::vector<int32_t> timingsOf(const std::optional<Bytes>& blob) {
    if (!blob) return {};
    ir::IrTimingArray a;
    int n = ir::ir_blob_to_timings(*blob, a);
    if (n <= 0) return {};
    return std::vector<int32_t>(a.entries.begin(), a.entries.begin() + n);
  }

  std::shared_ptr<platform::SimReachability> net_;
  std::unique_ptr<ir::ScopedIrDbTables> scope_;
  std::unique_ptr<MVLocalIrDb> db_;
};

}  // namespace irdbtest
