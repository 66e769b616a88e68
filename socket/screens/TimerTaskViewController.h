// SPDX-License-Identifier: GPL-3.0-or-later
// The timed tasks of one smart socket (stand-in for now). The socket panel creates
// it, gives it the open socket and pushes it.
#pragma once

#include <memory>

#include "socket/MVWiFiSocketOutlet.h"
#include "ui/widgets/SkeletonViewController.h"

class TimerTaskViewController : public ui::SkeletonViewController {
 public:
  TimerTaskViewController();
  // The socket whose tasks the screen shows; recorded as "setSocket" with the
  // socket's token.
  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket);
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

 private:
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
};
