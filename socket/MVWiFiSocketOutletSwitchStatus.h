// SPDX-License-Identifier: GPL-3.0-or-later
// The switches of a smart socket as one switch-status read reports them.
#pragma once

#include <cstdint>

#include "model/MVModel.h"

class MVWiFiSocketOutletSwitchStatus : public MVModel {
 public:
  int32_t _light = -1;   // never reported by the socket
  int32_t _power = -1;   // stream 1302; -1 until read, else 0 or 1
  int32_t _usb = -1;     // stream 1301
  int32_t _repeat = -1;  // stream 1303
  int32_t _wifi = 0;     // stream 1304

  MV_MODEL(MVWiFiSocketOutletSwitchStatus, MVModel)
};
