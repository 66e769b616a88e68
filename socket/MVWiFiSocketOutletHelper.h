// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of the smart-socket services (CoAP and MQTT). It holds no
// service yet; closing it empties it.
#pragma once

#include <memory>

class MVWiFiSocketOutletHelper {
 public:
  static std::shared_ptr<MVWiFiSocketOutletHelper> sharedInstance();
  static void resetForTesting();
  // Closes every socket service and empties the registry; harmless when empty.
  void close();
  // How often close() was called (tests).
  int closeCount() const { return closes_; }

 private:
  int closes_ = 0;
};
