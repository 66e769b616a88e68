// SPDX-License-Identifier: GPL-3.0-or-later
// The base of a test suite that shares one real mosquitto broker: started
// before the suite's first test, stopped after its last; every test of the
// suite fails at once, saying why, when it could not start.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/MosquittoBroker.h"

namespace testing_support {

// One broker for the suite of any fixture `Base`; the fixture's SetUp
// checks startError_.
template <class Base>
class WithSharedBroker : public Base {
 protected:
  static void SetUpTestSuite() {
    broker_ = new MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }

  static inline MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
};

class SharedBrokerTest : public WithSharedBroker<::testing::Test> {
 protected:
  void SetUp() override { ASSERT_EQ(startError_, "") << startError_; }
};

}  // namespace testing_support
