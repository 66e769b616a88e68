// SPDX-License-Identifier: GPL-3.0-or-later
// The first window: a phone-sized client area that says the application is starting.
#pragma once

#include <QWidget>

class QLabel;

class StartWindow : public QWidget {
 public:
  static constexpr int kWidth = 375;
  static constexpr int kHeight = 667;

  explicit StartWindow(QWidget* parent = nullptr);

  QString message() const;

 private:
  QLabel* label_ = nullptr;
};
