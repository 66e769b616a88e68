// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerTaskViewController.h"

TimerTaskViewController::TimerTaskViewController() : ui::SkeletonViewController("TimerTaskViewController") {
  setDetail("The timed tasks of one smart socket.");
}

void TimerTaskViewController::setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) {
  socket_ = std::move(socket);
  record("setSocket", socket_ ? Json(socket_->_token.value_or(std::string())) : Json());
}
