// SPDX-License-Identifier: GPL-3.0-or-later
// The field tables of the sensor-history records.
#include "socket/MVWiFiSocketOutletSensorData.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletSensorData, std::nullopt, MV_FIELD(_type), MV_FIELD(_value),
                MV_FIELD(_device_token), MV_FIELD(_at))

MV_MODEL_FIELDS(MVWiFiSocketOutletSensorDataPageInfo, std::nullopt, MV_FIELD(_period), MV_FIELD(_device_token),
                MV_FIELD(_start), MV_FIELD(_end))
