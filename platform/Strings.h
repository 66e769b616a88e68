// SPDX-License-Identifier: GPL-3.0-or-later
// The application string table: shown texts looked up by key.
//
// A key without an entry answers the key itself, so a missing translation
// shows its key. The table lives in memory; tests fill it with
// setLocalizedString / setLocalizedStrings. All functions are thread-safe
// and none throws.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text for `key`, or `key` itself when the table has no entry.
std::string localized(std::string_view key);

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
// empty and every key shows as itself. A missing (for other languages) or
// unreadable file empties the table and answers false; the language is
// still taken as current.
bool setLanguage(const std::string& code);
bool setLanguage(const std::string& code, const std::string& folder);
// The code last given to setLanguage ("en" at start).
std::string currentLanguage();

// Fills the "%@" placeholders of `text` with `args` in order; a placeholder
// without an argument stays as it is, surplus arguments are ignored.
std::string format(std::string_view text, const std::vector<std::string>& args);

}  // namespace platform
