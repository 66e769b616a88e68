// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVRoomConfigSetting.h"

// Converts "settings" between a list of records in memory and a JSON text inside the outer JSON.
// Reading accepts the text or a plain list; writing lets the base class build the list, then
// replaces it with its encoded text.
void MVRoomConfigSetting::setObject(const Json& value, const std::string& key) {
  if (key != "settings") {
    MVIntIdModel::setObject(value, key);
    return;
  }
  // Cleared first, so a value that does not decode to a list leaves no earlier settings behind.
  _settings.reset();
  std::optional<Json> list;
  if (value.is_string()) {
    list = jsonDecode(value.get_ref<const std::string&>());
  } else {
    list = value;
  }
  if (!list || !list->is_array()) return;
  _settings = MVRoomConfig::objectsWithDictionaryArray(*list);
}

Json MVRoomConfigSetting::toJsonObject(unsigned options) const {
  Json json = MVIntIdModel::toJsonObject(options);
  auto it = json.find("settings");
  if (it == json.end() || !it->is_array()) return json;
  // Pretty printing is switched off for the inner text only; the other options still apply.
  const std::optional<std::string> text = jsonEncode(*it, options & ~static_cast<unsigned>(MVJsonPretty));
  if (text) {
    *it = *text;
  } else {
    json.erase(it);
  }
  return json;
}

MV_MODEL_FIELDS(MVRoomConfigSetting, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_app_version), MV_FIELD(_settings))
