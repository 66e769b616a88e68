// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketViewController.h"

SocketViewController::SocketViewController() : ui::SkeletonViewController("SocketViewController") {
  setDetail("The smart-socket panel.");
}

void SocketViewController::showMenuHandler() { record("showMenuHandler"); }
