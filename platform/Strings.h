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

namespace platform {

// The text for `key`, or `key` itself when the table has no entry.
std::string localized(std::string_view key);

// Adds or replaces one entry.
void setLocalizedString(std::string key, std::string text);
// Replaces the whole table.
void setLocalizedStrings(std::map<std::string, std::string, std::less<>> table);
// Empties the table.
void clearLocalizedStrings();

}  // namespace platform
