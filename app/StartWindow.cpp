// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ProjectConstants.h"

// Builds a fixed-size window holding one centred, translated label with the application's name
// filled in; message() reads the text back from that label.
StartWindow::StartWindow(QWidget* parent) : QWidget(parent) {
  // The length is passed explicitly, so the conversion needs no terminating zero.
  const QString appName = QString::fromUtf8(project::kApplicationName.data(),
                                            static_cast<qsizetype>(project::kApplicationName.size()));
  setWindowTitle(appName);
  setFixedSize(kWidth, kHeight);
  label_ = new QLabel(tr("%1 is starting…").arg(appName), this);
  label_->setObjectName("startMessage");
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

QString StartWindow::message() const { return label_->text(); }
