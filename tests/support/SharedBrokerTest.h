// SPDX-License-Identifier: GPL-3.0-or-later
// The base of a test suite that shares one real mosquitto broker: started
// before the suite's first test, stopped after its last; every test of the
// suite fails at once, saying why, when it could not start.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/MosquittoBroker.h"

namespace testing_support {

// `Base` is the fixture the suite builds on (a screen test's stage, say);
// its SetUp runs first.
template <class Base>
class SharedBrokerOn : public Base {
 protected:
  static void SetUpTestSuite() {
    broker_ = new MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    Base::SetUp();
    ASSERT_EQ(startError_, "") << startError_;
  }

  static inline MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
};

class SharedBrokerTest : public SharedBrokerOn<::testing::Test> {};

}  // namespace testing_support
