// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the logic and peer tests.
#include <gtest/gtest.h>

#include "support/DefaultBrokerGuard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::guardTheDefaultBrokerPort();
  return RUN_ALL_TESTS();
}
