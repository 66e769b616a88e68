// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVStar.
#include "tv/MVStar.h"

MV_MODEL_FIELDS(MVStar, std::nullopt, MV_FIELD(_name), MV_FIELD(_file), MV_FIELD(_photo), MV_FIELD(_sex),
                MV_FIELD(_birthday))
