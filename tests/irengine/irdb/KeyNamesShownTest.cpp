// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the keys the built data set names by the remote collection's
// English words ("Red", "hold", "Subtitle 2"), as the extended-key sheet and
// the pickers show them in the user's language: how many still show as the
// stored English text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "irengine/IrDbTables.h"
#include "model/MVIrKey.h"
#include "platform/Bundle.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "platform/Types.h"
#include "model/KeyNames.h"
#include "support/BuiltDataSet.h"
#include "support/TempDir.h"

using namespace ir;

namespace {

// Two ASCII letters in a row: a word the user would have to read in English
// (digits, signs and single letters read the same in every language).
bool hasEnglishWord(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(text[i])) && std::isalpha(static_cast<unsigned char>(text[i + 1])))
      return true;
  return false;
}

struct NamedKey {
  int keyType;
  std::string text;  // as stored (the English text; the data set has no other)
};

std::vector<NamedKey> namedKeys(const IrDbTables& t) {
  std::vector<NamedKey> out;
  for (const auto& kind : t.collections)
    for (const auto& collection : kind)
      for (const auto& set : collection.keySets) {
        for (const auto& k : set.named) out.push_back({k.keyType, t.texts.at(k.text).en});
        for (const auto& k : set.namedToggle) out.push_back({k.keyType, t.texts.at(k.text).en});
      }
  return out;
}

// A table whose every text is marked («Text»), in `folder` as language
// "xx": a name the tables read shows the mark, others show as stored.
bool useMarkedTable(const testing_support::TempDir& folder) {
  const std::string strings = MORVEK_SOURCE_DIR "/resources/strings/";
  std::ifstream english(strings + "en.json");
  std::ifstream complete(strings + "de.json");  // every key the code uses
  const Json en = Json::parse(english, nullptr, false);
  const Json de = Json::parse(complete, nullptr, false);
  Json marked = Json::object();
  for (auto it = de.begin(); it != de.end(); ++it)
    marked[it.key()] = "\u00AB" + en.value(it.key(), it.key()) + "\u00BB";
  std::ofstream(folder / "en.json") << en.dump();
  std::ofstream(folder / "xx.json") << marked.dump();
  return platform::setLanguage("xx", folder.str());
}

// The names a string table reads, in any language.
std::set<std::string> namesTheTablesRead(const std::vector<NamedKey>& keys) {
  testing_support::TempDir folder;
  std::set<std::string> read;
  if (!useMarkedTable(folder)) return read;
  for (const NamedKey& k : keys) {
    MVIrKey key;
    key._keyType = k.keyType;
    key._displayText = k.text;
    if (key.localeName().find("\u00AB") != std::string::npos) read.insert(k.text);
  }
  platform::setLanguage("en", "");
  return read;
}

// The runs of ASCII digits of a text ("vcr1-2": "1", "2").
std::multiset<std::string> digitRuns(const std::string& text) {
  std::multiset<std::string> runs;
  std::string run;
  for (const char c : text + " ") {
    if (c >= '0' && c <= '9') {
      run += c;
    } else if (!run.empty()) {
      runs.insert(run);
      run.clear();
    }
  }
  return runs;
}

std::string asciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TEST(KeyNamesShown, NoReadingShowsTwoKeysOfOneRemoteAlikeOrJoinsTheirDigitsInAnyLanguage) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  const std::vector<std::string> languages = testing_support::offeredLanguages();
  ASSERT_EQ(languages.size(), 21u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    size_t merging = 0;
    size_t joined = 0;
    std::vector<std::string> examples;
    for (const testing_support::DataSetRemote& remote : remotes) {
      const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
      ASSERT_EQ(shown.size(), remote.keys.size());
      // The stored name of a key the collection names; a key of a type is
      // labelled by its type's name.
      std::vector<std::string> stored;
      for (size_t i = 0; i < shown.size(); ++i)
        stored.push_back(remote.keys[i]->_displayText ? mvstring::trim(*remote.keys[i]->_displayText) : shown[i]);
      bool merges = false;
      for (size_t i = 0; i < shown.size(); ++i) {
        const bool read = remote.keys[i]->_displayText && shown[i] != stored[i];
        if (read && digitRuns(shown[i]) != digitRuns(stored[i])) {
          ++joined;
          if (examples.size() < 8) examples.push_back(stored[i] + " -> " + shown[i]);
        }
        for (size_t j = i + 1; j < shown.size() && read; ++j) {
          if (shown[i] != shown[j] || asciiLower(stored[i]) == asciiLower(stored[j])) continue;
          merges = true;
          if (examples.size() < 8) examples.push_back(remote.where + ": " + stored[i] + " / " + stored[j] + " -> " + shown[i]);
        }
        for (size_t j = 0; j < i && read; ++j) {
          const bool otherRead = remote.keys[j]->_displayText && shown[j] != stored[j];
          if (otherRead || shown[i] != shown[j] || asciiLower(stored[i]) == asciiLower(stored[j])) continue;
          merges = true;
          if (examples.size() < 8) examples.push_back(remote.where + ": " + stored[i] + " / " + stored[j] + " -> " + shown[i]);
        }
      }
      merging += merges ? 1 : 0;
    }
    std::string named;
    for (const std::string& e : examples) named += "\n  " + e;
    EXPECT_EQ(merging, 0u) << "remotes with two keys of different names shown alike, e.g." << named;
    EXPECT_EQ(joined, 0u) << "names whose digits the reading joined or changed, e.g." << named;
  }
  platform::setLanguage("en", "");
}

TEST(KeyNamesShown, FewNamedKeysOfTheBuiltDataSetShowAsEnglishInOtherLanguages) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<NamedKey> keys = namedKeys(loaded.tables);
  ASSERT_GT(keys.size(), 1000u);
  const std::set<std::string> read = namesTheTablesRead(keys);
  ASSERT_FALSE(read.empty());
  // The most a language may leave as stored English, in per mille of the
  // named keys with an English word: the long tail of model codes, makers'
  // own words and names whose meaning the name alone does not tell
  // ("Check": a check of what?). A word the language
  // writes as English does ("Info" in German) is the table's word.
  struct Case {
    std::string language;
    int mostPerMille;
  };
  // Every offered language, each with the count it leaves printed.
  std::vector<Case> cases;
  for (const std::string& language : testing_support::offeredLanguages()) cases.push_back({language, 450});
  ASSERT_EQ(cases.size(), 21u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    size_t worded = 0;
    size_t asStored = 0;
    std::map<std::string, size_t> left;
    for (const NamedKey& k : keys) {
      MVIrKey key;
      key._keyType = k.keyType;
      key._displayText = k.text;
      const std::string stored = mvstring::trim(k.text);
      if (!hasEnglishWord(stored)) continue;
      ++worded;
      if (key.localeName() != stored || read.count(k.text)) continue;
      ++asStored;
      ++left[stored];
    }
    std::vector<std::pair<size_t, std::string>> most;
    for (const auto& [text, count] : left) most.emplace_back(count, text);
    std::sort(most.rbegin(), most.rend());
    std::string named;
    for (size_t i = 0; i < most.size() && i < 12; ++i)
      named += " " + most[i].second + "(" + std::to_string(most[i].first) + ")";
    const size_t perMille = worded ? asStored * 1000 / worded : 0;
    std::cout << c.language << ": " << asStored << " of " << worded << " named keys with an English word show it "
              << "as stored (" << perMille << " per mille); most often:" << named << "\n";
    EXPECT_LE(perMille, static_cast<size_t>(c.mostPerMille));
  }
  platform::setLanguage("en", "");
}

TEST(KeyNamesShown, EveryKeyWordWrittenWithADirectionOrAsAnAbbreviationShowsRead) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  // The ways the collection writes a direction after a word ("jog l",
  // "Skip Rev", "step-fwd", "page prev"); up and down are left out: a
  // remote's "Step Up" or "index down" may step either way.
  const std::set<std::string> directions = {"l",    "left",    "back", "bwd", "rev",   "reverse", "pre", "prev",
                                            "previous", "ccw", "r",    "right", "fwd", "forward", "next", "nxt", "cw"};
  // Abbreviations the table reads alone, whatever their case, with their
  // dot or without ("Prog."); with a sign they step channels ("Program+").
  const std::set<std::string> abbreviations = {"prog", "program", "programme"};
  // The words of a name written apart by blanks, "_", "-" or "."; none for
  // a name with any other sign ("Tv/r" is TV or radio).
  const auto words = [](const std::string& name) {
    std::vector<std::string> out(1);
    for (const char c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c != ' ' && c != '_' && c != '-' && c != '.') {
        return std::vector<std::string>{};
      } else if (!out.back().empty()) {
        out.emplace_back();
      }
    }
    if (out.back().empty()) out.pop_back();
    return out;
  };
  // Under a table whose every text is marked, a name the tables read shows
  // the mark.
  testing_support::TempDir folder;
  ASSERT_TRUE(useMarkedTable(folder));
  const auto readAlone = [](const std::string& word) {
    return mvkeynames::shownName(word).find("\u00AB") != std::string::npos;
  };
  // The words the data set writes with a direction ("<word> <direction>",
  // two words and nothing else), found from its names; of them, the key
  // words: those the tables read alone.
  std::map<std::string, size_t> keyWords;
  std::map<std::string, size_t> otherWords;
  for (const testing_support::DataSetRemote& remote : remotes)
    for (const auto& key : remote.keys) {
      if (!key->_displayText) continue;
      const std::vector<std::string> w = words(mvstring::trim(*key->_displayText));
      if (w.size() != 2 || !directions.contains(w[1]) || !std::isalpha(static_cast<unsigned char>(w[0][0]))) continue;
      ++(readAlone(w[0]) ? keyWords : otherWords)[w[0]];
    }
  std::string found;
  for (const auto& [word, count] : keyWords) found += " " + word + "(" + std::to_string(count) + ")";
  std::string others;
  for (const auto& [word, count] : otherWords) others += " " + word + "(" + std::to_string(count) + ")";
  std::cout << "key words written with a direction:" << found << "\nother words written with a direction:" << others
            << "\n";
  // The words of the earlier hand-made list and the ones a user met unread
  // are among them.
  for (const char* word : {"jog", "step", "index", "skip", "slow", "balance", "frame", "tuning", "seek",
                           "track", "shuttle", "search"})
    EXPECT_TRUE(keyWords.contains(word)) << word;

  const auto readable = [&](const std::string& stored) {
    const std::vector<std::string> w = words(stored);
    if (w.size() == 1) return abbreviations.contains(w[0]) && stored.find_first_of("<>+-") == std::string::npos;
    return w.size() == 2 && keyWords.contains(w[0]) && directions.contains(w[1]);
  };
  size_t checked = 0;
  std::vector<std::string> raw;
  for (const testing_support::DataSetRemote& remote : remotes) {
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!remote.keys[i]->_displayText) continue;
      const std::string stored = mvstring::trim(*remote.keys[i]->_displayText);
      if (!readable(stored)) continue;
      ++checked;
      // Read, not its stored name (two keys of one remote that read alike
      // show their stored names, as in every language).
      if (shown[i].find("\u00AB") == std::string::npos &&
          mvkeynames::shownName(stored).find("\u00AB") == std::string::npos)
        raw.push_back(remote.where + ": " + stored + " -> " + shown[i]);
    }
  }
  platform::setLanguage("en", "");
  ASSERT_GT(checked, 500u) << "the data set's keys of a key word and a direction or an abbreviation";
  std::string named;
  for (size_t i = 0; i < raw.size() && i < 12; ++i) named += "\n  " + raw[i];
  EXPECT_TRUE(raw.empty()) << raw.size() << " of " << checked << " keys show unread, e.g." << named;
}

// The two keys of a pair read together or not at all: where a remote has a
// name and its twin of the other direction ("jog cw" and "jog cc", "CD FF"
// and "CD Rev"), both read in the user's words or both show as stored.
TEST(KeyNamesShown, TheTwoKeysOfAPairReadTogether) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  // The last words of the two halves of a pair, as the collection writes
  // them: left and right, back and forward, previous and next.
  const std::vector<std::pair<std::set<std::string>, std::set<std::string>>> twins = {
      {{"l", "left", "ccw", "cc"}, {"r", "right", "cw"}},
      {{"back", "bwd", "rev", "reverse", "rew", "rwd", "rewind"}, {"fwd", "forward", "ff", "ffwd"}},
      {{"pre", "prev", "previous"}, {"next", "nxt"}}};
  const auto areTwins = [&twins](const std::string& a, const std::string& b) {
    return std::any_of(twins.begin(), twins.end(),
                       [&](const auto& pair) { return pair.first.contains(a) && pair.second.contains(b); });
  };
  // A name's words before its last, and its last.
  const auto split = [](const std::string& name) {
    std::string lower;
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t cut = lower.find_last_of(" _-.");
    if (cut == std::string::npos || cut == 0) return std::make_pair(std::string(), lower);
    return std::make_pair(lower.substr(0, cut), lower.substr(cut + 1));
  };
  testing_support::TempDir folder;
  ASSERT_TRUE(useMarkedTable(folder));
  const auto isRead = [](const std::string& shown) { return shown.find("\u00AB") != std::string::npos; };
  size_t pairs = 0;
  std::vector<std::string> halves;
  for (const testing_support::DataSetRemote& remote : remotes) {
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!remote.keys[i]->_displayText) continue;
      const auto [stem, last] = split(mvstring::trim(*remote.keys[i]->_displayText));
      if (stem.empty()) continue;
      for (size_t j = 0; j < shown.size(); ++j) {
        if (!remote.keys[j]->_displayText) continue;
        const auto [twinStem, twinLast] = split(mvstring::trim(*remote.keys[j]->_displayText));
        if (twinStem != stem || !areTwins(last, twinLast)) continue;
        ++pairs;
        // As the reading reads each (where two keys of a remote read alike,
        // both show their stored names).
        const std::string a = mvkeynames::shownName(*remote.keys[i]->_displayText);
        const std::string b = mvkeynames::shownName(*remote.keys[j]->_displayText);
        if (isRead(a) != isRead(b)) halves.push_back(remote.where + ": " + a + " / " + b);
      }
    }
  }
  platform::setLanguage("en", "");
  ASSERT_GT(pairs, 200u);
  std::string named;
  for (size_t i = 0; i < halves.size() && i < 12; ++i) named += "\n  " + halves[i];
  EXPECT_TRUE(halves.empty()) << halves.size() << " of " << pairs << " pairs read by halves, e.g." << named;
}
