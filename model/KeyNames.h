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
#include <utility>
#include <vector>

class MVIrKey;
class MVRemote;

namespace mvkeynames {

// The string-table key of the word a code-data key name is written as, read
// without case, blanks or marks ("hold", "Sub-title", "SIZE_MODE"), or
// nothing for a name no word of the table reads.
std::optional<std::string> wordKey(std::string_view text);

// A code-data key name in the current language, read alone: a word of the
// table or a key type's English name, alone or followed by its number
// ("Subtitle 2"),
// in the table's words; a keypad sign by its sign ("Kpplus": "+"); a short
// token written in capitals as its appliances print it ("Dvd": "DVD");
// anything else (model codes, names no word reads) as written, trimmed. A
// direction written by one letter reads only with a key that always turns
// one way or the other ("r shuttle"): alone, no remote pairs it.
std::string shownName(const std::string& text);

// The names of one remote's keys as its pairs spell them: where two names
// differ in one word, a direction in one ("skip_fwd") and in the other a
// word no reading knows that shortens a spelling of the twin direction
// ("skip_bck", "Search Rw"), that name with its word written by each
// spelling of the twin ("skip_back", "skip_bwd", ...); where a name's
// direction has its twin on the remote written otherwise ("fast_rwd" beside
// "FASTFORWARD"), the name with its direction written by each of its
// spellings. Empty for a name that is no half of a pair. Other words and
// their separators stay as written.
std::vector<std::vector<std::string>> pairSpellings(const std::vector<std::string>& names);

// A key of one remote as the shown names see it: a code-data name to be
// read (shownName), or a label shown as it is (a key type's name, a name
// the user gave).
struct KeyText {
  std::string text;
  bool read = false;
};

// The names of one remote's keys shown together, in the keys' order: each
// read as shownName reads it, and as its remote's: a half of a pair by the
// spellings its pair gives it (pairSpellings), a direction written by one
// letter before or after its word ("R-Tune", "balance l") only where the
// remote stores its twin and it is no red key of a colour set ("R-VCR"
// beside "G-VCR"), except that where two keys of different names would
// show alike the read ones of those show their stored names (a label shown
// as it is stays), so that no reading merges two keys; and a tape's winding
// word or a source first ("TV", "VCR1") that one key shows as stored shows
// so in every key that holds it, so that no sheet spells one source two
// ways ("VCR 1 rewind" beside "VCR1 Stop").
std::vector<std::string> shownNamesApart(const std::vector<KeyText>& keys);
// The labels of one remote's keys shown together, in order: each key's
// localeName, except that no two keys of different names show alike
// (shownNamesApart); an absent key has an empty label.
std::vector<std::string> localeNamesApart(const std::vector<std::shared_ptr<MVIrKey>>& keys);

// The names one remote's keys show on every screen that names them (the
// sheet, the pad, the key pickers, the key-map picture, the match screen,
// the order keys are sorted in, the learning list, the favourite tiles and
// the macro steps): read together, as localeNamesApart reads them, so that a
// key reads the same wherever it is named. It is the one reader of a key's
// name a screen can call.
class RemoteKeyNames {
 public:
  RemoteKeyNames() = default;
  explicit RemoteKeyNames(std::vector<std::shared_ptr<MVIrKey>> keys);
  // The names of a remote's keys (none: no keys).
  static RemoteKeyNames of(const std::shared_ptr<MVRemote>& remote);

  // The name `key` shows as one of the remote's keys, found by itself, its
  // id, or its type and stored name; a key not among them reads alone
  // (MVIrKey::localeName); no key: empty.
  [[nodiscard]] std::string nameOf(const MVIrKey* key) const;
  [[nodiscard]] std::string nameOf(const std::shared_ptr<MVIrKey>& key) const { return nameOf(key.get()); }
  // Whether these are the names of `keys` as they read now: the same keys,
  // in the same order, with the types and stored names they were read with,
  // in the language they were read in (a screen keeps its names while this
  // holds, and reads them again when not).
  [[nodiscard]] bool holds(const std::vector<std::shared_ptr<MVIrKey>>& keys) const;

 private:
  std::vector<std::shared_ptr<MVIrKey>> keys_;
  std::vector<std::string> names_;
  std::vector<std::pair<int32_t, std::optional<std::string>>> readWith_;
  std::string language_;
};

// Numbers the names a list shows more than once, from their second showing
// on, by the table's pattern of a name and its number ("Subtitle",
// "Subtitle 2"), so that every key of the list reads apart from the others.
void numberRepeatedNames(std::vector<std::string>& names);

}  // namespace mvkeynames
