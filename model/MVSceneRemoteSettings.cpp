// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVSceneRemoteSettings.h"

// Converts the scene list between objects and the JSON text held under "settings". Reading decodes
// the text and builds scenes from the array; writing takes the array the base class made, strips
// it and encodes it. Other keys are left to the base class.
void MVSceneRemoteSettings::setObject(const Json& value, const std::string& key) {
  if (key != "settings") {
    MVModel::setObject(value, key);
    return;
  }
  // Cleared first, so a value that fails to decode leaves no scenes from an earlier one.
  _settings.reset();
  if (!value.is_string()) return;
  const std::optional<Json> list = jsonDecode(value.get_ref<const std::string&>());
  if (!list || !list->is_array()) return;
  _settings = MVScene::objectsWithDictionaryArray(*list);
}

Json MVSceneRemoteSettings::toJsonObject(unsigned options) const {
  Json json = MVModel::toJsonObject(options);
  auto it = json.find("settings");
  if (it == json.end()) return json;
  if (!it->is_array()) {
    json.erase(it);
    return json;
  }
  for (Json& scene : *it) {
    if (!scene.is_object()) continue;
    auto remotes = scene.find("remotes");
    if (remotes == scene.end() || !remotes->is_array()) continue;
    for (Json& remote : *remotes) {
      if (remote.is_object()) remote.erase("keys");
    }
  }
  // The pretty flag is masked out for the nested text; the other options still apply.
  const std::optional<std::string> text = jsonEncode(*it, options & ~static_cast<unsigned>(MVJsonPretty));
  if (text) {
    *it = *text;
  } else {
    json.erase(it);
  }
  return json;
}

MV_MODEL_FIELDS(MVSceneRemoteSettings, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_settings), MV_FIELD(_app_version))
