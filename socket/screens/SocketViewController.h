// SPDX-License-Identifier: GPL-3.0-or-later
// The smart-socket panel, the only tab of a socket.
#pragma once

#include "ui/widgets/SkeletonViewController.h"
#include "ui/widgets/TabOperations.h"

class SocketViewController : public ui::SkeletonViewController, public ui::ShowMenuHandler {
 public:
  SocketViewController();
  void showMenuHandler() override;
};
