// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVCity.
#include "tv/MVCity.h"

MV_MODEL_FIELDS(MVCity, "tb_city", MV_FIELD(_city_id), MV_FIELD(_city_name), MV_FIELD(_province_id),
                MV_FIELD(_providers))
