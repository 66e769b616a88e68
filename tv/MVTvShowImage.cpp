// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvShowImage.
#include "tv/MVTvShowImage.h"

MV_MODEL_FIELDS(MVTvShowImage, std::nullopt, MV_FIELD(_tvshow_id), MV_FIELD(_pictype), MV_FIELD(_url),
                MV_FIELD(_url_small))
