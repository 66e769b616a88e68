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
  const std::vector<Case> cases = {{"ja", 450}, {"de", 450}, {"zh-Hans", 450}, {"ru", 450}, {"th", 450}};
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

TEST(KeyNamesShown, EveryWordWrittenWithADirectionOrAsAnAbbreviationShowsRead) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  // The ways the collection writes a direction after a word ("jog l",
  // "Index Next", "step-rev", "page prev"); up and down are left out: a
  // remote's "Step Up" or "index down" may step either way.
  const std::set<std::string> directions = {"l",    "left",    "back", "bwd", "rev",   "reverse", "pre", "prev",
                                            "previous", "ccw", "r",    "right", "fwd", "forward", "next", "nxt", "cw"};
  // Abbreviations the table reads alone, whatever their case, with their
  // dot or without ("Prog."); with a sign they step channels ("Program+").
  const std::set<std::string> abbreviations = {"prog", "program", "programme"};
  const auto words = [](const std::string& name) {
    std::vector<std::string> out(1);
    for (const char c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (!out.back().empty()) {
        out.emplace_back();
      }
    }
    if (out.back().empty()) out.pop_back();
    return out;
  };
  const std::vector<std::string_view> directed = mvkeynames::directedWords();
  const auto readable = [&](const std::string& stored) {
    const std::vector<std::string> w = words(stored);
    if (w.size() == 1) return abbreviations.contains(w[0]) && stored.find_first_of("<>+-") == std::string::npos;
    return w.size() == 2 && std::find(directed.begin(), directed.end(), w[0]) != directed.end() &&
           directions.contains(w[1]);
  };
  size_t checked = 0;
  for (const testing_support::DataSetRemote& remote : remotes)
    for (const auto& key : remote.keys) checked += key->_displayText && readable(*key->_displayText) ? 1 : 0;
  ASSERT_GT(checked, 100u) << "the data set's keys of a word and a direction or an abbreviation";

  // Under a table whose every text is marked, each of them shows the mark:
  // read, not its stored name (two keys of one remote that read alike show
  // their stored names, as in every language).
  testing_support::TempDir folder;
  ASSERT_TRUE(useMarkedTable(folder));
  std::vector<std::string> raw;
  for (const testing_support::DataSetRemote& remote : remotes) {
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!remote.keys[i]->_displayText) continue;
      const std::string stored = mvstring::trim(*remote.keys[i]->_displayText);
      if (readable(stored) && shown[i].find("\u00AB") == std::string::npos)
        raw.push_back(remote.where + ": " + stored + " -> " + shown[i]);
    }
  }
  platform::setLanguage("en", "");
  std::string named;
  for (size_t i = 0; i < raw.size() && i < 12; ++i) named += "\n  " + raw[i];
  EXPECT_TRUE(raw.empty()) << raw.size() << " of " << checked << " keys show unread, e.g." << named;
}
