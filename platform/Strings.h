// SPDX-License-Identifier: GPL-3.0-or-later
// The application string table: shown texts looked up by key.
//
// A key without an entry answers the key itself, so a missing translation
// shows its key. The table lives in memory; tests fill it with
// setLocalizedString / setLocalizedStrings. All functions are thread-safe
// and none throws.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text for `key` in the current language; where its table has no entry,
// the English text; without either, `key` itself.
//
// Shown texts are written as localized("literal"), or, where the key is kept
// in a table or a variable and looked up later, as textKey("literal"): the
// build and the table-completeness test collect the keys from these two forms
// (one plain literal inside the parentheses; see tools/textkeys/TextKeys.h).
std::string localized(std::string_view key);

// The shown name of a brand whose English name is `english`, read through
// the tables' brand names only: the entry "Brand_<english>" of the current
// language (else of English), or `english` as written. A brand is never read
// through the interface's own words: the brand "Yes" is no answer and "Hot"
// no air-conditioner mode. The brand names that read in the language are
// kept in one list (kTranslatedBrandNames in Strings.cpp).
std::string brandName(std::string_view english);

// Marks a literal as a key of the string table; gives it back unchanged.
constexpr const char* textKey(const char* key) { return key; }

// Adds or replaces one entry.
void setLocalizedString(std::string key, std::string text);
// Replaces the whole table.
void setLocalizedStrings(std::map<std::string, std::string, std::less<>> table);
// Empties the table.
void clearLocalizedStrings();

// Whether the current table has an entry for `key`.
bool hasTranslation(std::string_view key);

// Makes the table of `code` current: the flat JSON object key -> text in
// <resources>/strings/<code>.json (the bundle's resource folder unless
// `folder` names another). English ("en", or any "en-..." code) reads
// "en.json" when there is one and needs no file: without it the table is
// empty and every key shows as itself. Any other language falls back to
// "en.json" for each text its table lacks; a missing or unreadable file of
// its own answers false and every text shows in English; the language is
// still taken as current.
bool setLanguage(const std::string& code);
bool setLanguage(const std::string& code, const std::string& folder);
// The English text of `key` whatever the current language (`key` itself
// without one).
std::string englishText(std::string_view key);
// The key starting with `prefix` whose English text is `text` (the first in
// key order), or nothing.
std::optional<std::string> keyWithEnglishText(std::string_view prefix, std::string_view text);
// The code last given to setLanguage ("en" at start).
std::string currentLanguage();

// The keys of `keys` the current table has no entry for, in their order.
std::vector<std::string> missingTranslations(const std::vector<std::string>& keys);
// One short line naming how many of `missing` the table of `language` lacks
// and the first few of them.
std::string missingTranslationsLine(const std::string& language, const std::vector<std::string>& missing);
// Says once on standard error, in that one line, how many keys the code uses
// (the build's list in <resources>/strings/keys.json) the current table
// lacks; they show in English (or as themselves). Nothing is said without
// the list.
void reportMissingTranslations();

// Fills the "%@" placeholders of `text` with `args` in order, and the
// numbered markers "%1$@" ... "%9$@" with the argument of that number, so a
// table can put the values in its own language's order; a placeholder
// without an argument stays as it is, surplus arguments are ignored.
std::string format(std::string_view text, const std::vector<std::string>& args);

}  // namespace platform
