// SPDX-License-Identifier: GPL-3.0-or-later
// A city of the programme guide (tb_city); `providers` lives in memory only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "tv/MVTvProvider.h"

class MVCity : public MVIntIdModel {
 public:
  int32_t _city_id = 0;
  std::optional<std::string> _city_name;
  int32_t _province_id = 0;
  std::optional<std::vector<std::shared_ptr<MVTvProvider>>> _providers;

  // Equal to a record of this class (or a subclass) with the same `city_id`.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVCity, MVIntIdModel)
};
