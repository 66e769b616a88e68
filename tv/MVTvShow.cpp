// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvShow.
#include "tv/MVTvShow.h"

MV_MODEL_FIELDS(MVTvShow, std::nullopt, MV_FIELD(_title), MV_FIELD(_keywords), MV_FIELD(_brief_content),
                MV_FIELD(_content), MV_FIELD(_director), MV_FIELD(_js), MV_FIELD(_presenter), MV_FIELD(_previews))
