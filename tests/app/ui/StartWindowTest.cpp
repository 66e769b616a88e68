// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "app/StartWindow.h"

// Shows the start window and reads its state back through Qt once the queued events have run.
TEST(StartWindow, ShowsPhoneSizedWindowSayingTheApplicationStarts) {
  StartWindow window;
  window.show();
  QApplication::processEvents();

  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(StartWindow::kWidth, StartWindow::kHeight));
  EXPECT_EQ(window.windowTitle(), QString("Morvek"));
  auto* label = window.findChild<QLabel*>("startMessage");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains("starting"));
  // Needs QT_QPA_PLATFORM set to the bare plugin name; unset, it reads as an empty string and the
  // comparison fails.
  EXPECT_EQ(QGuiApplication::platformName(), QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
}
