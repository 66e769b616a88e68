// SPDX-License-Identifier: GPL-3.0-or-later
// A province of the programme guide (tb_province).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVProvince : public MVIntIdModel {
 public:
  int32_t _province_id = 0;
  std::optional<std::string> _province_name;

  // Equal to a record of this class (or a subclass) with the same `province_id`.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVProvince, MVIntIdModel)
};
