// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVDoVavSdk.h"

#include <array>
#include <mutex>
#include <string_view>

#include "net/MVNetUtil.h"
#include "platform/Bundle.h"
#include "platform/DeviceFacts.h"
#include "platform/UserDefaults.h"

namespace {

// Gathers facts about the app and device once, and turns the device language into a number. That
// number is the position in this table: fetchCurrentLang() hands it out and languageCode() turns
// it back into a code. Entries must therefore keep their places, because a stored "Language"
// setting is used as such a number too.
constexpr std::array<std::string_view, 21> kLanguageCodes = {
    "zh-Hans", "zh-Hant", "en", "ko", "ja", "it", "de", "fr", "ru", "tr", "pt",
    "es",      "pl",      "ro", "id", "hi", "vi", "th", "ms", "nl", "uk"};

}  // namespace

const Json& MVDoVavSdk::getApkInfo() {
  static std::once_flag once;
  static Json* facts = nullptr;
  // Concurrent first callers wait here until the facts are ready. The object is never deleted, so
  // the returned reference stays valid.
  std::call_once(once, [] {
    auto* made = new Json(Json::object());
    try {
      const auto& bundle = platform::Bundle::main();
      auto device = platform::deviceFacts();
      const std::string bundleId = bundle.bundleIdentifier();
      (*made)["device"] = MVNetUtil::getUserDeviceUUID();
      (*made)["model"] = device->model();
      (*made)["sys_ver"] = device->systemVersion();
      (*made)["bundle"] = bundleId;
      (*made)["bundle_id"] = bundleId;
      (*made)["apk_ver"] = bundle.shortVersion();
      (*made)["build"] = bundle.buildVersion();
    } catch (...) {
    }
    // Set even after an exception, so the facts collected before it are kept and the pointer is
    // not null.
    facts = made;
  });
  return *facts;
}

std::string MVDoVavSdk::getDeviceId() { return getApkInfo().value("device", std::string()); }

std::string MVDoVavSdk::getBundleId() { return getApkInfo().value("bundle_id", std::string()); }

// Tries the first "AppleLanguages" entry, then the device's preferred list, then "en"; an entry
// that is not text falls through.
std::string MVDoVavSdk::deviceLanguage() {
  try {
    auto list = platform::UserDefaults::standard().arrayForKey("AppleLanguages");
    if (list && list->is_array() && !list->empty()) {
      const Json& first = list->front();
      if (first.is_string()) return first.get<std::string>();
    }
    const auto languages = platform::deviceFacts()->preferredLanguages();
    if (!languages.empty()) return languages.front();
  } catch (...) {
  }
  return "en";
}

int32_t MVDoVavSdk::fetchCurrentLang() {
  const std::string language = deviceLanguage();
  // Matches by prefix: "en-US" gives 2 and "zh-Hans-CN" gives 0. A bare "zh" matches no entry and
  // is caught below; an unlisted language gives -1.
  for (size_t i = 0; i < kLanguageCodes.size(); ++i)
    if (std::string_view(language).substr(0, kLanguageCodes[i].size()) == kLanguageCodes[i])
      return static_cast<int32_t>(i);
  if (language.rfind("zh", 0) == 0) return 0;
  return -1;
}

int32_t MVDoVavSdk::getCurrentLang() {
  try {
    auto& defaults = platform::UserDefaults::standard();
    // A stored choice wins over the device language and is not range-checked here; languageCode()
    // answers an empty text for an index outside the table, -1 included.
    if (defaults.objectForKey("Language")) return static_cast<int32_t>(defaults.integerForKey("Language"));
  } catch (...) {
  }
  return fetchCurrentLang();
}

std::string MVDoVavSdk::languageCode(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kLanguageCodes.size())) return {};
  return std::string(kLanguageCodes[static_cast<size_t>(index)]);
}
