// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletHeartBeatData.
#include "socket/MVWiFiSocketOutletHeartBeatData.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletHeartBeatData, std::nullopt, MV_FIELD(_id), MV_FIELD(_value), MV_FIELD(_at))
