// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the screen tests: Qt on its offscreen platform unless the
// caller chose another, so discovery and runs need no display. A test during
// which a writer asked for a file of the data folder that the list of kept
// files does not hold fails, whether or not its writer said the refusal; so
// does one during which a client tried the default broker port.
#include <QApplication>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/DataFolderDoor.h"
#include "platform/qt/QtImageDecoder.h"
#include "support/DefaultBrokerGuard.h"

namespace {

class UnlistedWritesCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { platform::forgetUnlistedWritesForTesting(); }
  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& name : platform::unlistedWrites())
      ADD_FAILURE() << "a file of the data folder that the list of kept files does not hold was written: " << name;
    platform::forgetUnlistedWritesForTesting();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new UnlistedWritesCheck);
  testing_support::guardTheDefaultBrokerPort();
  QApplication app(argc, argv);
  // Pictures decode as in the application.
  platform::setImageDecoder(std::make_shared<platform::QtImageDecoder>());
  return RUN_ALL_TESTS();
}
