// SPDX-License-Identifier: GPL-3.0-or-later
// The field table and the equality of MVCity.
#include "tv/MVCity.h"

bool MVCity::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVCity*>(&other);
  return o != nullptr && _city_id == o->_city_id;
}

size_t MVCity::hash() const { return std::hash<int64_t>()(_city_id); }

MV_MODEL_FIELDS(MVCity, "tb_city", MV_FIELD(_city_id), MV_FIELD(_city_name), MV_FIELD(_province_id),
                MV_FIELD(_providers))
