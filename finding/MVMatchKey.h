// SPDX-License-Identifier: GPL-3.0-or-later
// One row of tb_match_key: the key tested at position `seq` for a machine type.
#pragma once

#include <cstdint>

#include "model/MVModel.h"

class MVMatchKey : public MVModel {
 public:
  int32_t _seq = 0;
  int32_t _appliance_type = 0;
  int32_t _key_type = 0;

  MV_MODEL(MVMatchKey, MVModel)
};
