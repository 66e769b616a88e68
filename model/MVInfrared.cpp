// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVInfrared.h"

#include "model/MVIrKey.h"

#include "net/MVNetUtil.h"
#include "platform/Strings.h"

namespace {

// Code points in a UTF-8 text.
size_t codePointCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the bit form 10xxxxxx. Skipping them counts one per character:
    // C3 A9 is two bytes but one code point.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string modeLabel(int32_t functionType) {
  switch (functionType) {
    case 0:
      return platform::textKey("Auto");
    case 1:
      return platform::textKey("Wind");
    case 2:
      return platform::textKey("Dry");
    case 3:
      return platform::textKey("Hot");
    case 4:
      return platform::textKey("Cool");
    default:
      return "";
  }
}

// The empty label of an unknown mode is returned as it is, without a lookup in the string table.
std::string tr(const std::string& key) { return key.empty() ? key : platform::localized(key); }

}  // namespace

std::string MVInfrared::functionDescription() const {
  std::string text;
  switch (_keyType) {
    case 800:
      if (_functionType == 0) text = platform::localized("Power On");
      if (_functionType == 1) text = platform::localized("Power Off");
      break;
    case 811:
    case 812:
      // Function type 4 with remarks "26" gives the translated "Cool" followed by " 26℃". The text
      // always holds the degree sign, so the fallback to the bare remarks below does not apply to
      // these two key types.
      text = tr(modeLabel(_functionType)) + " " + _remarks.value_or(std::string()) + "\u2103";
      break;
    case 832:
      text = tr(modeLabel(_functionType));
      break;
    case 833:
      switch (_functionType) {
        case 0:
          text = platform::localized("Level 1");
          break;
        case 1:
          text = platform::localized("Level 2");
          break;
        case 2:
          text = platform::localized("Level 3");
          break;
        case 4:
          text = platform::localized("Auto");
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Counting code points rather than bytes lets a single non-ASCII mark qualify.
  if (text.empty() && _remarks && codePointCount(*_remarks) == 1) return *_remarks;
  return text;
}

void MVInfrared::setObject(const Json& value, const std::string& key) {
  // Key type names are taken first, so the rules shared with MVIrKey apply instead of the general
  // field lookup.
  if (MVIrKey::setKeyTypeObject(value, key, _keyType)) return;
  if (key == "infraredValues") {
    // Text is decoded from Base64 and binary is copied unchanged. Other kinds, null included,
    // leave the present code alone.
    if (value.is_string()) {
      _infraredValue = MVNetUtil::base64Decode(value.get_ref<const std::string&>());
    } else if (value.is_binary()) {
      const auto& bytes = value.get_binary();
      _infraredValue = Bytes(bytes.begin(), bytes.end());
    }
    return;
  }
  MVStringIdModel::setObject(value, key);
}

Json MVInfrared::objectForKey(const std::string& key) const {
  if (key == "key_type_value") return Json(_keyType);
  // The raw bytes are handed out here, while toJsonObject gives the same key as Base64 text.
  if (key == "infraredValues") return _infraredValue ? Json::binary(*_infraredValue) : Json();
  return MVStringIdModel::objectForKey(key);
}

Json MVInfrared::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  json.erase("keyType");
  json["key_type_value"] = _keyType;
  auto it = json.find("infraredValue");
  // The text is copied before the erase below, which invalidates the iterator. A missing or null
  // code becomes the empty text, so the key is present in the output either way.
  Json code = it != json.end() && it->is_string() ? *it : Json("");
  if (it != json.end()) json.erase(it);
  json["infraredValues"] = std::move(code);
  return json;
}

MV_MODEL_FIELDS(MVInfrared, "tb_infrared", MV_FIELD(_key_id), MV_FIELD(_key_src_id), MV_FIELD(_keyType),
                MV_FIELD(_functionType), MV_FIELD(_infraredValue), MV_FIELD(_freq), MV_FIELD(_quality),
                MV_FIELD(_priority), MV_FIELD(_remarks), MV_FIELD(_note), MV_FIELD(_ir_mark))
