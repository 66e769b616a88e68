// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletSwitchStatus.
#include "socket/MVWiFiSocketOutletSwitchStatus.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletSwitchStatus, std::nullopt, MV_FIELD(_light), MV_FIELD(_power), MV_FIELD(_usb),
                MV_FIELD(_repeat), MV_FIELD(_wifi))
