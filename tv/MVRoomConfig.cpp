// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVRoomConfig.
#include "tv/MVRoomConfig.h"

MV_MODEL_FIELDS(MVRoomConfig, "tb_room_config", MV_FIELD(_config_name), MV_FIELD(_province_id), MV_FIELD(_city_id),
                MV_FIELD(_provider_id), MV_FIELD(_remote_id), MV_FIELD(_enable), MV_FIELD(_channelNums),
                MV_FIELD(_provider), MV_FIELD(_remote))
