// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVRoomConfig.h"

// Removes the keys from the JSON the base class has built, so the remote in memory keeps its own.
// A remote that is absent or null in the JSON is left alone.
Json MVRoomConfig::toJsonObject(unsigned options) const {
  Json json = MVLongIdModel::toJsonObject(options);
  auto remote = json.find("remote");
  if (remote != json.end() && remote->is_object()) remote->erase("keys");
  return json;
}

MV_MODEL_FIELDS(MVRoomConfig, "tb_room_config", MV_FIELD(_config_name), MV_FIELD(_province_id), MV_FIELD(_city_id),
                MV_FIELD(_provider_id), MV_FIELD(_remote_id), MV_FIELD(_enable), MV_FIELD(_channelNums),
                MV_FIELD(_provider), MV_FIELD(_remote))
