// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Strings.h"

#include <mutex>

namespace platform {

namespace {

struct StringTable {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> entries;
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

}  // namespace platform
