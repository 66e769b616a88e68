// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the screen tests: Qt on its offscreen platform unless the
// caller chose another, so discovery and runs need no display.
#include <QApplication>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/qt/QtImageDecoder.h"

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // Pictures decode as in the application.
  platform::setImageDecoder(std::make_shared<platform::QtImageDecoder>());
  return RUN_ALL_TESTS();
}
