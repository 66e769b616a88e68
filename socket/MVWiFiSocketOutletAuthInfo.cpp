// SPDX-License-Identifier: GPL-3.0-or-later
// The field tables of the socket cloud's access records.
#include "socket/MVWiFiSocketOutletAuthInfo.h"

// Names the members of the four access records to the model base, one table per record. Each table
// repeats the members its class declares in the header, so a member added there needs an entry
// here as well.
MV_MODEL_FIELDS(MVWiFiSocketOutletAuthInfo, std::nullopt, MV_FIELD(_group), MV_FIELD(_device_token),
                MV_FIELD(_user_name), MV_FIELD(_user_token), MV_FIELD(_wifi_name), MV_FIELD(_wifi_pw))

MV_MODEL_FIELDS(MVWiFiSocketOutletAuthDevice, std::nullopt, MV_FIELD(_group), MV_FIELD(_device_token),
                MV_FIELD(_device_name), MV_FIELD(_remote_id), MV_FIELD(_wifi_name))

MV_MODEL_FIELDS(MVWiFiSocketOutletUserToken, std::nullopt, MV_FIELD(_group), MV_FIELD(_user_token),
                MV_FIELD(_user_name))

MV_MODEL_FIELDS(MVWiFiSocketOutletAuthCode, std::nullopt, MV_FIELD(_device_token), MV_FIELD(_code),
                MV_FIELD(_remote_id), MV_FIELD(_wifi_name))
