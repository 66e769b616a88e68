// SPDX-License-Identifier: GPL-3.0-or-later
// The screen position of one key (tb_key_position). In JSON `column` travels
// as "clmn".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVKeyPosition : public MVStringIdModel {
 public:
  std::optional<std::string> _key_id;
  int32_t _row = 0;
  int32_t _column = 0;
  int32_t _irow = 0;
  int32_t _icol = 0;
  int32_t _screenNum = 0;
  int32_t _verOrHoz = 0;
  int32_t _size = 0;
  std::optional<std::string> _remarks;

  void setObject(const Json& value, const std::string& key) override;
  Json objectForKey(const std::string& key) const override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVKeyPosition, MVStringIdModel)
};
