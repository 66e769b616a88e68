// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletStream.
#include "socket/MVWiFiSocketOutletStream.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletStream, std::nullopt, MV_FIELD(_method), MV_FIELD(_id), MV_FIELD(_errorcode),
                MV_FIELD(_value))
