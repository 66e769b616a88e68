// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVScene.h"

#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"

// Loads a scene's remotes on demand and picks its translated name. An empty list counts as not
// loaded, so a scene without remotes asks the store again at each call, while a non-empty list is
// returned without a lookup.
MVScene::Remotes MVScene::remotes() {
  if ((!remotes_ || remotes_->empty()) && _id) {
    auto loaded = mvlookup::getRemotesBySceneID(*_id);
    if (!loaded.empty()) remotes_ = std::move(loaded);
  }
  return remotes_;
}

std::string MVScene::localeName() const {
  std::string key = MVRemoteUtil::getSceneNameLocaleKey(_name);
  // The display text is tried only when the name gives no key; with neither, the result is empty.
  if (key.empty()) key = MVRemoteUtil::getSceneNameLocaleKey(_displayText);
  if (key.empty()) return key;
  return platform::localized(key);
}

MV_MODEL_FIELDS(MVScene, "tb_scene", MV_FIELD(_name), MV_FIELD(_displayImg_path), MV_FIELD(_displayText),
                MV_FIELD(_note), MV_FIELD(_lastUseTime), MV_FIELD(_usedTimes), MV_FIELD(_default_show),
                MV_FIELD(_isDefaultScene), MV_FIELD(_display_index), MV_FIELD(_isLocked_show),
                MV_FIELD_ACCESSORS(_remotes, remotes, setRemotes))
