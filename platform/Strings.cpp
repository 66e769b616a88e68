// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Strings.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <memory>
#include <optional>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "platform/Bundle.h"
#include "platform/PluralText.h"
#include "platform/Types.h"

namespace platform {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// Holds the texts of the current language and the English ones behind them, and answers lookups
// from the two. setLanguage() loads both tables from JSON files, while the other setters change
// them directly. Lookups try entries first, then english, and end with the key itself. The
// functions that use this state share one mutex, which is not recursive, so none may call another
// while holding it.
struct StringTable {
  std::mutex mutex;
  Table entries;  // the current language's own table
  Table english;  // what a text the current table lacks falls back to
  std::string language = "en";
};

// Matches "en-" only at the start, so "en-GB" is English and "eng" is not.
bool isEnglish(const std::string& code) { return code.empty() || code == "en" || code.rfind("en-", 0) == 0; }

// The flat JSON object of <folder>/<code>.json; nothing when it is missing or
// unreadable.
std::optional<Table> readTable(const std::string& folder, const std::string& code) {
  try {
    std::ifstream in(folder + "/" + code + ".json", std::ios::binary);
    if (!in) return std::nullopt;
    // With false as the last argument, a syntax error gives a discarded value instead of an
    // exception; that is no object, so the next check turns it away.
    const Json json = Json::parse(in, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    Table loaded;
    // Entries whose value is not a string are skipped, and the rest still load.
    for (auto it = json.begin(); it != json.end(); ++it)
      if (it.value().is_string()) loaded[it.key()] = it.value().get<std::string>();
    return loaded;
  } catch (...) {
    return std::nullopt;
  }
}

// Returns the table unlocked; callers take its mutex before touching a field.
StringTable& table() {
  static StringTable* instance = new StringTable();  // lives for the whole process
  return *instance;
}

}  // namespace

std::string localized(std::string_view key) {
  try {
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The table's std::less<> lets find() take a string_view without building a string.
    auto it = t.entries.find(key);
    if (it != t.entries.end()) return it->second;
    it = t.english.find(key);
    if (it != t.english.end()) return it->second;
    return std::string(key);
  } catch (...) {
    return std::string();
  }
}

namespace {

// The brand names that read in the interface's language, each an entry of
// every table: the brand list's own rows for all brands and for a maker not
// listed, which is also the data set's brand of remotes of no known maker.
// Every other brand shows by its own names.
[[maybe_unused]] constexpr const char* kTranslatedBrandNames[] = {textKey("Brand_All"), textKey("Brand_Other")};
constexpr std::string_view kBrandNamePrefix = "Brand_";

}  // namespace

std::string brandName(std::string_view english) {
  try {
    const std::string key = std::string(kBrandNamePrefix) + std::string(english);
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(key);
    // Unlike in localized(), an empty entry counts as missing here, so a brand does not show as
    // blank.
    if (it != t.entries.end() && !it->second.empty()) return it->second;
    it = t.english.find(key);
    if (it != t.english.end() && !it->second.empty()) return it->second;
  } catch (...) {
  }
  return std::string(english);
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
  // Otherwise English texts from an earlier setLanguage() would still show for keys the new table
  // lacks.
  t.english.clear();
}

// The language code stays as it was, so plural rules still follow it.
void clearLocalizedStrings() {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries.clear();
  t.english.clear();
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
  // English texts are the keys themselves; its table only names what reads
  // better than its key, so it may be absent. Every other language falls
  // back to it for what its own table lacks, or for everything without one.
  const bool english = isEnglish(code);
  std::optional<Table> englishTable = readTable(folder, "en");
  // A code such as "en-GB" uses en.json as its own table; no en-GB.json is looked for.
  std::optional<Table> own = english ? englishTable : readTable(folder, code);
  // English needs no file, but an unreadable one is still a failure.
  const bool ok = english ? own.has_value() || !std::ifstream(folder + "/en.json").good() : own.has_value();
  // Locked only after the files are read, so lookups don't wait for the disk and see both tables
  // and the code change together.
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries = own.value_or(Table{});
  t.english = englishTable.value_or(Table{});
  t.language = code.empty() ? "en" : code;
  return ok;
}

std::string englishText(std::string_view key) {
  try {
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.english.find(key);
    if (it != t.english.end()) return it->second;
    // Texts set directly land in entries and may leave english empty; under an English language
    // they are the English texts.
    if (isEnglish(t.language)) {
      it = t.entries.find(key);
      if (it != t.entries.end()) return it->second;
    }
    return std::string(key);
  } catch (...) {
    return std::string();
  }
}

std::optional<std::string> keyWithEnglishText(std::string_view prefix, std::string_view text) {
  try {
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Table& english = t.english.empty() && isEnglish(t.language) ? t.entries : t.english;
    // Keys are sorted, so those sharing the prefix stand together from lower_bound() on, and the
    // first key without it ends the search.
    for (auto it = english.lower_bound(prefix); it != english.end() && it->first.rfind(prefix, 0) == 0; ++it)
      if (it->second == text) return it->first;
  } catch (...) {
  }
  return std::nullopt;
}

std::string currentLanguage() {
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.language;
}

// Looks at the current table only: a key that would show through the English fallback still counts
// as missing.
std::vector<std::string> missingTranslations(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  StringTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const std::string& key : keys)
    if (t.entries.find(key) == t.entries.end()) out.push_back(key);
  return out;
}

std::string missingTranslationsLine(const std::string& language, const std::vector<std::string>& missing) {
  constexpr size_t kNamed = 3;
  constexpr size_t kLongest = 40;  // bytes of a named key, cut on a character boundary
  std::string line = "strings: " + std::to_string(missing.size()) + " texts have no " + language + " entry";
  if (!isEnglish(language)) line += " (shown in English)";
  line += ":";
  for (size_t i = 0; i < missing.size() && i < kNamed; ++i) {
    std::string key = missing[i];
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If a two-byte character fills
    // bytes 39 and 40, the cut steps back from 40 to 39 and leaves the whole character out.
    if (key.size() > kLongest) {
      size_t cut = kLongest;
      while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
      key = key.substr(0, cut) + "...";
    }
    // Line breaks within a key would split the one-line report.
    for (char& c : key)
      if (c == '\n') c = ' ';
    line += (i ? ", \"" : " \"") + key + "\"";
  }
  if (missing.size() > kNamed) line += ", ...";
  return line;
}

void reportMissingTranslations() {
  static std::once_flag once;
  // An early return also uses up the flag, so a list that could not be read is not tried again.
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
    if (!missing.empty()) std::cerr << missingTranslationsLine(currentLanguage(), missing) << "\n";
  });
}

std::string format(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  try {
    out.reserve(text.size());
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Numbered markers don't advance next: with arguments "a" and "b", "%2$@ %1$@" gives "b a",
      // but "%1$@ %@" gives "a a". A marker without an argument falls through to the last branch
      // and is copied character by character.
      if (text[i] == '%' && i + 3 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '$' &&
          text[i + 3] == '@' && static_cast<size_t>(text[i + 1] - '1') < args.size()) {
        out += args[static_cast<size_t>(text[i + 1] - '1')];
        i += 3;
      } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '@' && next < args.size()) {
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

std::string pluralCategory(const std::string& language, int64_t count) {
  // Guards the cache of rules, separately from the string table's mutex.
  static std::mutex mutex;
  static auto* rules = new std::map<std::string, std::unique_ptr<icu::PluralRules>>();  // lives for the process
  try {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = rules->find(language);
    if (it == rules->end()) {
      UErrorCode status = U_ZERO_ERROR;
      const icu::Locale locale = icu::Locale::forLanguageTag(language, status);
      std::unique_ptr<icu::PluralRules> made;
      if (U_SUCCESS(status)) made.reset(icu::PluralRules::forLocale(locale, status));
      // The null result is cached too, so a language whose rules can't be made answers "other"
      // from then on without another attempt.
      if (U_FAILURE(status)) made.reset();
      it = rules->emplace(language, std::move(made)).first;
    }
    if (!it->second) return "other";
    std::string category;
    it->second->select(static_cast<double>(count)).toUTF8String(category);
    return category.empty() ? "other" : category;
  } catch (...) {
    return "other";
  }
}

namespace {

// `text` with each "%d", "%ld" and "%lld" holding `count`.
std::string withCount(std::string_view text, int64_t count) {
  const std::string number = std::to_string(count);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t marker = 0;
    for (std::string_view m : {"%lld", "%ld", "%d"})
      if (marker == 0 && text.substr(i, m.size()) == m) marker = m.size();
    if (marker) {
      // The number is appended to the output and not scanned again. A doubled percent sign becomes
      // one, so "%d%%" with 5 gives "5%".
      out += number;
      i += marker;
    } else if (text.substr(i, 2) == "%%") {
      out.push_back('%');
      i += 2;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

std::string pluralText(std::string_view key, int64_t count) {
  try {
    // Must come before the lock below: currentLanguage() takes the same mutex and would deadlock
    // under it.
    const std::string category = pluralCategory(currentLanguage(), count);
    const std::string form = std::string(key) + "|" + category;
    StringTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The current table's form, else its "other" text; English likewise.
    for (const Table* source : {&t.entries, &t.english}) {
      // A table with either the plain key or the form settles the text. Given "%d files" for the
      // key and "%d file" under "%d files|one", English shows "1 file" for 1; for 5 there is no
      // "|other" entry, so the plain key gives "5 files".
      if (source->find(key) == source->end() && source->find(form) == source->end()) continue;
      auto it = source->find(form);
      if (it == source->end()) it = source->find(key);
      return withCount(it->second, count);
    }
    // With no entry in either table the key serves as the text, its markers still filled in.
    return withCount(key, count);
  } catch (...) {
    return std::string();
  }
}

}  // namespace platform
