// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/ConstantTaskViewController.h"

ConstantTaskViewController::ConstantTaskViewController() : ui::SkeletonViewController("ConstantTaskViewController") {
  setDetail("The constant-temperature task of one smart socket.");
}

void ConstantTaskViewController::setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) {
  socket_ = std::move(socket);
  record("setSocket", socket_ ? Json(socket_->_token.value_or(std::string())) : Json());
}
