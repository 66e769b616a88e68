// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvWatchRecord.
#include "tv/MVTvWatchRecord.h"

MV_MODEL_FIELDS(MVTvWatchRecord, std::nullopt, MV_FIELD(_imei), MV_FIELD(_device), MV_FIELD(_channel_id),
                MV_FIELD(_tvshow_id), MV_FIELD(_in_time), MV_FIELD(_out_time), MV_FIELD(_pt), MV_FIELD(_et))
