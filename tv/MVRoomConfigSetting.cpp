// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVRoomConfigSetting.
#include "tv/MVRoomConfigSetting.h"

MV_MODEL_FIELDS(MVRoomConfigSetting, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_app_version), MV_FIELD(_settings))
