// SPDX-License-Identifier: GPL-3.0-or-later
// The field tables of the constant-temperature records.
#include "socket/MVWiFiSocketOutletConstTemp.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletInfraredDuration, std::nullopt, MV_FIELD(_freq), MV_FIELD(_duration),
                MV_FIELD(_wave), MV_FIELD(_desc))

MV_MODEL_FIELDS(MVWiFiSocketOutletConstTemp, std::nullopt, MV_FIELD(_enable), MV_FIELD(_durations))
