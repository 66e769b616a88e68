// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletDeviceInfo.
#include "socket/MVWiFiSocketOutletDeviceInfo.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletDeviceInfo, std::nullopt, MV_FIELD(_name), MV_FIELD(_ip), MV_FIELD(_mac),
                MV_FIELD(_sn), MV_FIELD(_version), MV_FIELD(_token))
