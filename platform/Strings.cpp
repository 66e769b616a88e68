// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Strings.h"

#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/Bundle.h"
#include "platform/Types.h"

namespace platform {

namespace {

struct StringTable {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> entries;
  std::string language = "en";
};

StringTable& table() {
  static StringTable* instance = new StringTable();  // lives for the whole process
  return *instance;
}

}  // namespace

std::string localized(std::string_view key) {
  try {
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(key);
    if (it != t.entries.end()) return it->second;
    return std::string(key);
  } catch (...) {
    return std::string();
  }
}

void setLocalizedString(std::string key, std::string text) {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries[std::move(key)] = std::move(text);
}

void setLocalizedStrings(std::map<std::string, std::string, std::less<>> entries) {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries = std::move(entries);
}

void clearLocalizedStrings() {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries.clear();
}

bool hasTranslation(std::string_view key) {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.entries.find(key) != t.entries.end();
}

bool setLanguage(const std::string& code) {
  std::string folder;
  try {
    folder = Bundle::main().resourcePath() + "/strings";
  } catch (...) {
  }
  return setLanguage(code, folder);
}

bool setLanguage(const std::string& code, const std::string& folder) {
  std::map<std::string, std::string, std::less<>> loaded;
  bool ok = true;
  const bool english = code.empty() || code == "en" || code.rfind("en-", 0) == 0;
  try {
    // English texts are the keys themselves; its table only names what reads
    // better than its key, so it may be absent.
    const std::string file = folder + "/" + (english ? std::string("en") : code) + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      ok = english;
    } else {
      const Json json = Json::parse(in, nullptr, false);
      if (!json.is_object()) {
        ok = false;
      } else {
        for (auto it = json.begin(); it != json.end(); ++it)
          if (it.value().is_string()) loaded[it.key()] = it.value().get<std::string>();
      }
    }
  } catch (...) {
    ok = false;
    loaded.clear();
  }
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries = std::move(loaded);
  t.language = code.empty() ? "en" : code;
  return ok;
}

std::string currentLanguage() {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.language;
}

std::vector<std::string> missingTranslations(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const std::string& key : keys)
    if (t.entries.find(key) == t.entries.end()) out.push_back(key);
  return out;
}

void reportMissingTranslations() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<std::string> keys;
    try {
      std::ifstream in(Bundle::main().resourcePath() + "/strings/keys.json", std::ios::binary);
      if (!in) return;
      const Json json = Json::parse(in, nullptr, false);
      if (!json.is_array()) return;
      for (const Json& key : json)
        if (key.is_string()) keys.push_back(key.get<std::string>());
    } catch (...) {
      return;
    }
    const std::vector<std::string> missing = missingTranslations(keys);
    if (missing.empty()) return;
    std::cerr << "strings: no " << currentLanguage() << " text for";
    for (size_t i = 0; i < missing.size(); ++i) std::cerr << (i ? ", \"" : " \"") << missing[i] << '"';
    std::cerr << "\n";
  });
}

std::string format(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  try {
    out.reserve(text.size());
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '@' && next < args.size()) {
        out += args[next++];
        ++i;
      } else {
        out.push_back(text[i]);
      }
    }
  } catch (...) {
  }
  return out;
}

}  // namespace platform
