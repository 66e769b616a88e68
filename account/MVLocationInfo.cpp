// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVLocationInfo.
#include "account/MVLocationInfo.h"

MV_MODEL_FIELDS(MVLocationInfo, std::nullopt, MV_FIELD(_country), MV_FIELD(_province), MV_FIELD(_city),
                MV_FIELD(_district), MV_FIELD(_county))
