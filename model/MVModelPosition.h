// SPDX-License-Identifier: GPL-3.0-or-later
// One key type of one layout template placed at one screen factor
// (tb_model_position).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVModelPosition : public MVStringIdModel {
 public:
  std::optional<std::string> _model_id;
  int32_t _keyType = 0;
  int32_t _row = 0;
  int32_t _column = 0;
  int32_t _irow = 0;
  int32_t _icol = 0;
  int32_t _screenNum = 0;
  int32_t _verOrHoz = 0;
  int32_t _size = 0;
  std::optional<std::string> _resolution;  // screen factor "w:h"
  std::optional<std::string> _remarks;

  MV_MODEL(MVModelPosition, MVStringIdModel)
};
