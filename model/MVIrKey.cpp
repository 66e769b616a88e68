// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVIrKey.h"

#include <algorithm>

#include "model/MVKeyInfo.h"
#include "model/MVRecordLookup.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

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

bool MVIrKey::needEnable() {
  // A list whose codes were all removed sends nothing, as no list does.
  const Infrareds codes = infrareds();
  if (codes && std::any_of(codes->begin(), codes->end(), [](const auto& code) { return code != nullptr; }))
    return true;
  return _protocol > 0;
}

namespace {

// A text written as a key type's English name, alone or followed by a number
// ("Input", "Input 2": how the code database names a remote's further key of
// a type), in the current language; any other text as it is.
std::string keyTypeWordsInLanguage(const std::string& text) {
  if (const auto whole = platform::keyWithEnglishText("IRKeyType_", text)) return platform::localized(*whole);
  std::string word = text;
  std::string number;
  const size_t space = text.rfind(' ');
  if (space != std::string::npos && space + 1 < text.size() &&
      std::all_of(text.begin() + static_cast<std::ptrdiff_t>(space) + 1, text.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    word = text.substr(0, space);
    number = text.substr(space + 1);
  }
  const std::optional<std::string> key = platform::keyWithEnglishText("IRKeyType_", word);
  if (!key) return text;
  const std::string name = platform::localized(*key);
  if (number.empty()) return name;
  return platform::format(platform::localized("%1$@ %2$@ (key name and its number)"), {name, number});
}

}  // namespace

std::string MVIrKey::localeName() const {
  if (_keyType < 0 && _displayText) {
    std::string text = mvstring::trim(*_displayText);
    if (!text.empty()) return keyTypeWordsInLanguage(text);
  }
  if (auto info = mvlookup::getKeyInfo(_keyType)) {
    if (info->_keyname) {
      const std::string keyname = mvstring::trim(*info->_keyname);
      if (!keyname.empty()) return platform::localized(keyname);
    }
  }
  return _name ? mvstring::trim(*_name) : std::string();
}

bool MVIrKey::setKeyTypeObject(const Json& value, const std::string& key, int32_t& keyType) {
  if (key == "keyType") {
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
