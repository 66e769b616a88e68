// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVIrData.h"

// Names every data member, so keep it in step with the header.
MV_MODEL_FIELDS(MVIrData, std::nullopt, MV_FIELD(_freq), MV_FIELD(_quality), MV_FIELD(_data))
