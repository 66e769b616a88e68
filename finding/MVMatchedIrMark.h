// SPDX-License-Identifier: GPL-3.0-or-later
// One tested code: the key type and the mark of the code sent for it.
#pragma once

#include <cstdint>

#include "model/MVModel.h"

class MVMatchedIrMark : public MVModel {
 public:
  int32_t _key_type = 0;
  int32_t _ir_mark = 0;

  // Equal to another mark with the same key type and the same code mark.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVMatchedIrMark, MVModel)
};
