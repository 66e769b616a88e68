// SPDX-License-Identifier: GPL-3.0-or-later
// The shown names of the keys the code data names in English: the remote
// collection writes a key it has no key type for by its own name ("Red",
// "hold", "SUBTITLE", "sizemode"), and a further key of a type by the type's
// English name and its number ("Input 2"). The stored text stays as it is;
// these read it at display time in the user's language.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MVIrKey;

namespace mvkeynames {

// The string-table key of the word a code-data key name is written as, read
// without case, blanks or marks ("hold", "Sub-title", "SIZE_MODE"), or
// nothing for a name no word of the table reads.
std::optional<std::string> wordKey(std::string_view text);

// A code-data key name in the current language: a word of the table or a
// key type's English name, alone or followed by its number ("Subtitle 2"),
// in the table's words; a keypad sign by its sign ("Kpplus": "+"); a short
// token written in capitals as its appliances print it ("Dvd": "DVD");
// anything else (model codes, names no word reads) as written, trimmed.
std::string shownName(const std::string& text);

// A key of one remote as the shown names see it: a code-data name to be
// read (shownName), or a label shown as it is (a key type's name, a name
// the user gave).
struct KeyText {
  std::string text;
  bool read = false;
};

// The names of one remote's keys shown together, in the keys' order: each
// read as shownName reads it, except where two keys of different names
// would show alike: the read ones of those show their stored names (a
// label shown as it is stays), so that no reading merges two keys.
std::vector<std::string> shownNamesApart(const std::vector<KeyText>& keys);
// The labels of one remote's keys shown together, in order: each key's
// localeName, except that no two keys of different names show alike
// (shownNamesApart); an absent key has an empty label.
std::vector<std::string> localeNamesApart(const std::vector<std::shared_ptr<MVIrKey>>& keys);

// Numbers the names a list shows more than once, from their second showing
// on, by the table's pattern of a name and its number ("Subtitle",
// "Subtitle 2"), so that every key of the list reads apart from the others.
void numberRepeatedNames(std::vector<std::string>& names);

}  // namespace mvkeynames
