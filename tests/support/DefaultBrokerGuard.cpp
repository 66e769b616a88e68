// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DefaultBrokerGuard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/MosquittoClient.h"
#include "platform/ProjectConstants.h"

namespace testing_support {

namespace {

// Turns each refused attempt on the default broker port into a failure of the test that was
// running. The list is emptied before and after a test, so no attempt counts against another one.
// guardTheDefaultBrokerPort() starts the refusing and adds this listener.
class DefaultBrokerCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { platform::forgetRefusedMqttAttemptsForTesting(); }
  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& attempt : platform::refusedMqttAttempts())
      ADD_FAILURE() << "a client tried the machine's broker on the default port, where no test broker listens: "
                    << attempt;
    platform::forgetRefusedMqttAttemptsForTesting();
  }
};

}  // namespace

void guardTheDefaultBrokerPort() {
  platform::refuseMqttPortForTesting(project::kDefaultSocketBrokerPort);
  // GoogleTest's listener list owns the object and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new DefaultBrokerCheck);
}

}  // namespace testing_support
