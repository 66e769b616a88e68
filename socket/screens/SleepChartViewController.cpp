// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SleepChartViewController.h"

SleepChartViewController::SleepChartViewController() : ui::SkeletonViewController("SleepChartViewController") {
  setDetail("The sleep curve of one smart socket.");
}

void SleepChartViewController::setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) {
  socket_ = std::move(socket);
  record("setSocket", socket_ ? Json(socket_->_token.value_or(std::string())) : Json());
}
