// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/MVManometerUser.h"

// Names the fields by which the two records are filled; neither has a table name, and the member's
// _id is left to its base class.
MV_MODEL_FIELDS(MVManometerUser, std::nullopt, MV_FIELD(_name), MV_FIELD(_nick), MV_FIELD(_device), MV_FIELD(_gender),
                MV_FIELD(_birthday), MV_FIELD(_portrait), MV_FIELD(_portrait_background), MV_FIELD(_height),
                MV_FIELD(_weight), MV_FIELD(_identity), MV_FIELD(_last_time))

MV_MODEL_FIELDS(MVManometerUserMeasureData, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_high), MV_FIELD(_low),
                MV_FIELD(_heart_beat), MV_FIELD(_vessel_age), MV_FIELD(_time))
