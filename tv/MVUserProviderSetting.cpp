// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVUserProviderSetting.
#include "tv/MVUserProviderSetting.h"

MV_MODEL_FIELDS(MVUserProviderSetting, std::nullopt, MV_FIELD(_city_id), MV_FIELD(_provider_id), MV_FIELD(_remote_id),
                MV_FIELD(_name), MV_FIELD(_imei), MV_FIELD(_machine_type), MV_FIELD(_nums))
