// SPDX-License-Identifier: GPL-3.0-or-later
// The field table and the equality of MVProvince.
#include "tv/MVProvince.h"

bool MVProvince::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVProvince*>(&other);
  return o != nullptr && _province_id == o->_province_id;
}

size_t MVProvince::hash() const { return std::hash<int64_t>()(_province_id); }

MV_MODEL_FIELDS(MVProvince, "tb_province", MV_FIELD(_province_id), MV_FIELD(_province_name))
