// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletTimerTask.
#include "socket/MVWiFiSocketOutletTimerTask.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletTimerTask, std::nullopt, MV_FIELD(_type), MV_FIELD(_enable), MV_FIELD(_id_seq),
                MV_FIELD(_action), MV_FIELD(_at))
