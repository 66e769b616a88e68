// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvShowPreview.
#include "tv/MVTvShowPreview.h"

MV_MODEL_FIELDS(MVTvShowPreview, std::nullopt, MV_FIELD(_tvshow_id), MV_FIELD(_js), MV_FIELD(_preview_name),
                MV_FIELD(_preview))
