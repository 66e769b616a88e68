// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVChannelNum.
#include "tv/MVChannelNum.h"

MV_MODEL_FIELDS(MVChannelNum, "tb_channel_num", MV_FIELD(_cfg_id), MV_FIELD(_channel_id), MV_FIELD(_num),
                MV_FIELD(_enable), MV_FIELD(_channel_name), MV_FIELD(_changed))
