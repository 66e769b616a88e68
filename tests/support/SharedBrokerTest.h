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
    if (broker_) broker_->stop();  // what it logs is complete
    const std::string refused = broker_ ? droppedClients(broker_->log()) : std::string();
    delete broker_;
    broker_ = nullptr;
    // The broker drops a client whose packets it could not take; it names
    // that "out of memory" (also when an acknowledgement it owed found the
    // client gone). None of the application's clients may end that way.
    EXPECT_EQ(refused, "") << "the broker dropped clients";
  }
  // The broker's lines that say it dropped a client for what it sent.
  static std::string droppedClients(const std::string& log) {
    std::string lines;
    size_t start = 0;
    while (start < log.size()) {
      size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      if (line.find("disconnected due to") != std::string::npos) lines += line + "\n";
      start = end + 1;
    }
    return lines;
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
