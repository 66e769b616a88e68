// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVIrKey.h"

#include <algorithm>

#include "model/KeyNames.h"
#include "model/MVKeyInfo.h"
#include "model/MVRecordLookup.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

// Loads the codes and the position of a key on first read, decides whether the key can send, and
// works out key names for the screen. Loaded lists stay in the object until a setter replaces
// them, and an empty answer from the store is not kept. RemoteKeyNames names the keys of one
// remote together through localeNamesApart, remembers what the names were made from, and lets a
// caller test with holds whether they still apply. The JSON methods exchange the key type under
// its own name and leave the other fields to the base class.
MVIrKey::Infrareds MVIrKey::infrareds() {
  if (!infrareds_ && _id) {
    auto loaded = mvlookup::getKeyInfraredsByKeyID(*_id);
    if (!loaded.empty()) infrareds_ = std::move(loaded);
  }
  return infrareds_;
}

MVIrKey::Positions MVIrKey::positions() {
  if (!positions_ && _id) {
    if (auto position = mvlookup::getKeyPositionByKeyID(*_id)) {
      positions_ = std::vector<std::shared_ptr<MVKeyPosition>>{std::move(position)};
    }
  }
  return positions_;
}

std::shared_ptr<MVKeyPosition> MVIrKey::position() {
  // The list is a copy, but its elements are shared pointers, so changing the returned position
  // changes the one this key holds.
  const Positions list = positions();
  if (!list || list->empty()) return nullptr;
  return list->front();
}

void MVIrKey::setPosition(std::shared_ptr<MVKeyPosition> position) {
  if (!position) {
    positions_.reset();
    return;
  }
  positions_ = std::vector<std::shared_ptr<MVKeyPosition>>{std::move(position)};
}

bool MVIrKey::isLayoutKey(int32_t keyType) { return (keyType >= 2001 && keyType <= 2003) || keyType == -90; }

bool MVIrKey::isCustomKey(int32_t keyType) { return keyType < 0 && keyType != -90; }

// These types also pass isCustomKey: -101 is in both groups, -95 only in the custom one.
bool MVIrKey::isCodeDataNamedKey(int32_t keyType) { return keyType <= -101; }

bool MVIrKey::needEnable() {
  // A list whose codes were all removed sends nothing, as no list does.
  const Infrareds codes = infrareds();
  // The list may hold null entries, so a list that is not empty does not by itself mean there is a
  // code to send.
  if (codes && std::any_of(codes->begin(), codes->end(), [](const auto& code) { return code != nullptr; }))
    return true;
  return _protocol > 0;
}

std::string MVIrKey::localeName() const {
  // The display text counts only for negative key types. For other types it is ignored and the
  // name of the key type is looked up.
  if (_keyType < 0 && _displayText) {
    std::string text = mvstring::trim(*_displayText);
    // The code data's English names read in the user's language; a name
    // the user gave shows as written.
    if (!text.empty()) return isCodeDataNamedKey() ? mvkeynames::shownName(text) : text;
  }
  if (auto info = mvlookup::getKeyInfo(_keyType)) {
    if (info->_keyname) {
      const std::string keyname = mvstring::trim(*info->_keyname);
      if (!keyname.empty()) return platform::localized(keyname);
    }
  }
  return _name ? mvstring::trim(*_name) : std::string();
}

std::vector<std::string> mvkeynames::localeNamesApart(const std::vector<std::shared_ptr<MVIrKey>>& keys) {
  std::vector<KeyText> texts;
  texts.reserve(keys.size());
  for (const auto& key : keys) {
    // A null key still takes a slot, because the names are matched to the keys by index.
    if (!key) {
      texts.emplace_back();
      continue;
    }
    // Repeats the condition under which localeName would use a name of the code data. Such a text
    // is passed on unread and flagged, so that shownNamesApart can read it beside the others; the
    // remaining keys enter with their finished name.
    const bool read = key->_keyType < 0 && key->isCodeDataNamedKey() && key->_displayText &&
                      !mvstring::trim(*key->_displayText).empty();
    texts.push_back({read ? *key->_displayText : key->localeName(), read});
  }
  return shownNamesApart(texts);
}

// The names are built from the member `keys_`, as the parameter has been moved from. `keys_` must
// therefore be declared before `names_` in the class, since members are initialised in that order.
mvkeynames::RemoteKeyNames::RemoteKeyNames(std::vector<std::shared_ptr<MVIrKey>> keys)
    : keys_(std::move(keys)), names_(localeNamesApart(keys_)), language_(platform::currentLanguage()) {
  // Keys are shared and can be edited in place, so the type and display text used for the names
  // are copied here for holds to compare.
  readWith_.reserve(keys_.size());
  for (const auto& key : keys_)
    readWith_.emplace_back(key ? key->_keyType : 0, key ? key->_displayText : std::optional<std::string>());
}

bool mvkeynames::RemoteKeyNames::holds(const std::vector<std::shared_ptr<MVIrKey>>& keys) const {
  if (keys.size() != keys_.size() || language_ != platform::currentLanguage()) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Compares pointers: a different object with the same content, or the same keys in another
    // order, makes the names stale.
    if (keys[i] != keys_[i]) return false;
    if (keys[i] && (keys[i]->_keyType != readWith_[i].first || keys[i]->_displayText != readWith_[i].second))
      return false;
  }
  return true;
}

std::string mvkeynames::RemoteKeyNames::nameOf(const MVIrKey* key) const {
  if (key == nullptr) return {};
  const auto storedName = [](const MVIrKey& k) {
    return k._displayText ? mvstring::trim(*k._displayText) : std::string();
  };
  // The key itself, else the stored key it is a copy of.
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i].get() == key) return names_[i];
  // Runs after the search by pointer has failed for the whole list, so a lookalike earlier in the
  // list cannot take the place of the key itself.
  for (size_t i = 0; i < keys_.size(); ++i) {
    const MVIrKey* k = keys_[i].get();
    if (k == nullptr) continue;
    const bool sameId = key->_id && k->_id && !key->_id->empty() && *key->_id == *k->_id;
    // Type and trimmed display text are compared only when at least one side has no id. Two
    // present but different ids never match, even if the rest is equal.
    const bool sameKey =
        !(key->_id && k->_id) && k->_keyType == key->_keyType && storedName(*k) == storedName(*key);
    if (sameId || sameKey) return names_[i];
  }
  return key->localeName();
}

bool MVIrKey::setKeyTypeObject(const Json& value, const std::string& key, int32_t& keyType) {
  if (key == "keyType") {
    // Text under "keyType" is ignored but still reported as handled, so the caller does not pass
    // it on to the general field lookup.
    if (value.is_number() || value.is_boolean()) mvmodel_detail::readInt32(value, keyType);
    return true;
  }
  if (key == "key_type_value") {
    mvmodel_detail::readInt32(value, keyType);
    return true;
  }
  return false;
}

void MVIrKey::setObject(const Json& value, const std::string& key) {
  if (setKeyTypeObject(value, key, _keyType)) return;
  MVStringIdModel::setObject(value, key);
}

Json MVIrKey::objectForKey(const std::string& key) const {
  if (key == "key_type_value") return Json(_keyType);
  return MVStringIdModel::objectForKey(key);
}

Json MVIrKey::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  json.erase("keyType");
  json["key_type_value"] = _keyType;
  return json;
}

MV_MODEL_FIELDS(MVIrKey, "tb_key", MV_FIELD(_controller_id), MV_FIELD(_controller_src_id), MV_FIELD(_name),
                MV_FIELD(_keyType), MV_FIELD(_displayText), MV_FIELD(_remarks), MV_FIELD(_protocol),
                MV_FIELD_ACCESSORS(_infrareds, infrareds, setInfrareds),
                MV_FIELD_ACCESSORS(_positions, positions, setPositions))
