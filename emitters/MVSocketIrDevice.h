// SPDX-License-Identifier: GPL-3.0-or-later
// An emitter that sends through a smart socket (device type 4) and names the
// socket it sends through.
#pragma once

#include <memory>

#include "emitters/MVIrDevice.h"

class MVWiFiSocketOutlet;

class MVSocketIrDevice : public MVIrDevice {
 public:
  int64_t deviceType() const override { return 4; }
  // The socket the codes go through; nullptr when none is chosen.
  virtual std::shared_ptr<MVWiFiSocketOutlet> currentDevice() const = 0;
};
