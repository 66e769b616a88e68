// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVProvince.
#include "tv/MVProvince.h"

MV_MODEL_FIELDS(MVProvince, "tb_province", MV_FIELD(_province_id), MV_FIELD(_province_name))
