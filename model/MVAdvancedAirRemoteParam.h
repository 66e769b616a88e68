// SPDX-License-Identifier: GPL-3.0-or-later
// What a smart-socket task wants the air conditioner to do.
#pragma once

#include <cstdint>

#include "model/MVModel.h"

class MVAdvancedAirRemoteParam : public MVModel {
 public:
  int32_t _power = 1;  // 0 off, 1 on
  int32_t _mode = 0;   // 0 auto, 1 fan, 2 dry, 3 heat, 4 cool
  int32_t _temp = 0;
  int32_t _wind_amount = 0;  // 0 level 1, 1 level 2, 2 level 3, 4 auto

  MV_MODEL(MVAdvancedAirRemoteParam, MVModel)
};
