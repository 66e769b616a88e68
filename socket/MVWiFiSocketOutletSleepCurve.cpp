// SPDX-License-Identifier: GPL-3.0-or-later
// The field tables of the sleep-curve records.
#include "socket/MVWiFiSocketOutletSleepCurve.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletSleepPoint, std::nullopt, MV_FIELD(_timestamp), MV_FIELD(_freq), MV_FIELD(_wave),
                MV_FIELD(_desc))

MV_MODEL_FIELDS(MVWiFiSocketOutletSleepCurve, std::nullopt, MV_FIELD(_enable), MV_FIELD(_timers))
