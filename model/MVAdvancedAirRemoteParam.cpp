// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVAdvancedAirRemoteParam.
#include "model/MVAdvancedAirRemoteParam.h"

MV_MODEL_FIELDS(MVAdvancedAirRemoteParam, std::nullopt, MV_FIELD(_power), MV_FIELD(_mode), MV_FIELD(_temp),
                MV_FIELD(_wind_amount))
