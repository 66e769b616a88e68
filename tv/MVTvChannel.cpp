// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvChannel.
#include "tv/MVTvChannel.h"

MV_MODEL_FIELDS(MVTvChannel, "tb_channel", MV_FIELD(_name), MV_FIELD(_en_name), MV_FIELD(_other_name),
                MV_FIELD(_tv_id), MV_FIELD(_logo_url), MV_FIELD(_sort_key), MV_FIELD(_enable),
                MV_FIELD(_country_codes), MV_FIELD(_priority))
