// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/StartWindow.h"
#include "platform/ProjectConstants.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(project::kApplicationName.data(),
                                                     static_cast<qsizetype>(project::kApplicationName.size())));
  StartWindow window;
  window.show();
  return QApplication::exec();
}
