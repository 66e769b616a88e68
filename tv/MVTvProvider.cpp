// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvProvider.
#include "tv/MVTvProvider.h"

MV_MODEL_FIELDS(MVTvProvider, "tb_tv_provider", MV_FIELD(_name), MV_FIELD(_custom))
