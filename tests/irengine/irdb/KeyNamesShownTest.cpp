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
#include "support/KeyNameAlone.h"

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

// A table whose every text is its own key, marked («key»), in `folder` as
// language "xx": the road of a reading shows, and what is shown as stored
// stands outside the marks.
bool useOwnKeyTable(const testing_support::TempDir& folder) {
  std::ifstream english(MORVEK_SOURCE_DIR "/resources/strings/en.json");
  std::ifstream complete(MORVEK_SOURCE_DIR "/resources/strings/de.json");  // every key the code uses
  const Json en = Json::parse(english, nullptr, false);
  const Json de = Json::parse(complete, nullptr, false);
  Json own = Json::object();
  for (auto it = de.begin(); it != de.end(); ++it) own[it.key()] = "\u00AB" + it.key() + "\u00BB";
  std::ofstream(folder / "en.json") << en.dump();
  std::ofstream(folder / "xx.json") << own.dump();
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
    if (testing_support::nameAlone(key).find("\u00AB") != std::string::npos) read.insert(k.text);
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
  // writes as English does ("Info" in German) is the table's word. This
  // counts what the reading leaves, the same in every language; the second
  // figure counts what the language leaves: the keys shown with an English
  // word its own table has a word of its own for ("Dsp Music" in German,
  // where "Music" is "Musik"), none in English.
  struct Case {
    std::string language;
    int mostPerMille;
    int mostWithOwnWordPerMille;
  };
  // Every offered language, each with the counts it leaves printed.
  const std::map<std::string, int> withOwnWord = {
      {"de", 126}, {"en", 0},   {"es", 136}, {"fr", 121}, {"hi", 141}, {"id", 124},      {"it", 127},
      {"ja", 142}, {"ko", 136}, {"ms", 134}, {"nl", 124}, {"pl", 130}, {"pt", 133},      {"ro", 125},
      {"ru", 141}, {"th", 136}, {"tr", 134}, {"uk", 141}, {"vi", 138}, {"zh-Hans", 142}, {"zh-Hant", 142}};
  std::vector<Case> cases;
  for (const std::string& language : testing_support::offeredLanguages()) {
    ASSERT_TRUE(withOwnWord.contains(language)) << language;
    cases.push_back({language, 392, withOwnWord.at(language)});
  }
  ASSERT_EQ(cases.size(), 21u);
  const std::map<std::string, std::string> english = testing_support::stringTable("en");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    // The English words of the table's key names that this language writes
    // otherwise, in lower case.
    // Not a word the language's own key names write ("Info del sistema").
    std::set<std::string> ownWords;
    const std::map<std::string, std::string> table = testing_support::stringTable(c.language);
    std::set<std::string> written;
    for (const auto& [key, text] : table) {
      if (!key.starts_with("IRKeyName_") && !key.starts_with("IRKeyType_")) continue;
      std::string word;
      for (const char ch : text + " ") {
        const auto u = static_cast<unsigned char>(ch);
        if (std::isalpha(u) != 0 || u >= 0x80) {
          word += static_cast<char>(std::tolower(u));
        } else {
          written.insert(word);
          word.clear();
        }
      }
    }
    for (const auto& [key, text] : table) {
      const auto en = english.find(key);
      if ((!key.starts_with("IRKeyName_") && !key.starts_with("IRKeyType_")) || en == english.end() ||
          en->second == text || en->second.size() < 2 ||
          !std::all_of(en->second.begin(), en->second.end(),
                       [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
        continue;
      if (!written.contains(asciiLower(en->second))) ownWords.insert(asciiLower(en->second));
    }
    // A word written in capitals is printed so on the appliances ("TV/VCR").
    const auto hasOwnWordInEnglish = [&ownWords](const std::string& shown) {
      std::string word;
      bool small = false;
      for (const char ch : shown + " ") {
        const auto u = static_cast<unsigned char>(ch);
        if (std::isalpha(u) != 0 || u >= 0x80) {
          word += static_cast<char>(std::tolower(u));
          small = small || std::islower(u) != 0;
        } else {
          if (small && ownWords.contains(word)) return true;
          word.clear();
          small = false;
        }
      }
      return false;
    };
    size_t worded = 0;
    size_t asStored = 0;
    size_t inEnglish = 0;
    std::map<std::string, size_t> left;
    std::map<std::string, size_t> leftInEnglish;
    for (const NamedKey& k : keys) {
      MVIrKey key;
      key._keyType = k.keyType;
      key._displayText = k.text;
      const std::string stored = mvstring::trim(k.text);
      if (!hasEnglishWord(stored)) continue;
      ++worded;
      const std::string shown = testing_support::nameAlone(key);
      if (hasOwnWordInEnglish(shown)) {
        ++inEnglish;
        ++leftInEnglish[shown];
      }
      if (shown != stored || read.count(k.text)) continue;
      ++asStored;
      ++left[stored];
    }
    const auto mostOften = [](const std::map<std::string, size_t>& counts) {
      std::vector<std::pair<size_t, std::string>> most;
      for (const auto& [text, count] : counts) most.emplace_back(count, text);
      std::sort(most.rbegin(), most.rend());
      std::string named;
      for (size_t i = 0; i < most.size() && i < 12; ++i)
        named += " " + most[i].second + "(" + std::to_string(most[i].first) + ")";
      return named;
    };
    const size_t perMille = worded ? asStored * 1000 / worded : 0;
    const size_t inEnglishPerMille = worded ? inEnglish * 1000 / worded : 0;
    std::cout << c.language << ": " << asStored << " of " << worded << " named keys with an English word show it "
              << "as stored (" << perMille << " per mille); " << inEnglish << " show an English word the language "
              << "has its own word for (" << inEnglishPerMille << " per mille); most often as stored:"
              << mostOften(left)
              << "; with the language's own word:" << mostOften(leftInEnglish) << "\n";
    EXPECT_LE(perMille, static_cast<size_t>(c.mostPerMille));
    EXPECT_LE(inEnglishPerMille, static_cast<size_t>(c.mostWithOwnWordPerMille));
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
  const std::set<std::string> directions = {"l",   "left",    "back",     "bwd", "backward", "rev",   "reverse",
                                            "pre", "prev",    "previous", "ccw", "r",        "right", "fwd",
                                            "forward", "next", "nxt", "cw"};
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

  // A direction written by one letter turns a key only where its remote
  // stores the twin ("skip r" beside "skip l"), or the key always turns.
  const std::map<std::string, std::vector<std::string>> letterTwins = {{"l", {"r", "right", "cw"}},
                                                                      {"r", {"l", "left", "ccw"}}};
  std::set<std::string> namesOfRemote;
  const auto readable = [&](const std::string& stored) {
    const std::vector<std::string> w = words(stored);
    if (w.size() == 1) return abbreviations.contains(w[0]) && stored.find_first_of("<>+-") == std::string::npos;
    if (w.size() != 2 || !keyWords.contains(w[0]) || !directions.contains(w[1])) return false;
    const auto twins = letterTwins.find(w[1]);
    return twins == letterTwins.end() || w[0] == "shuttle" || w[0] == "jog" ||
           std::any_of(twins->second.begin(), twins->second.end(),
                       [&](const std::string& t) { return namesOfRemote.contains(w[0] + " " + t); });
  };
  size_t checked = 0;
  std::vector<std::string> raw;
  for (const testing_support::DataSetRemote& remote : remotes) {
    namesOfRemote.clear();
    for (const auto& key : remote.keys) {
      if (!key->_displayText) continue;
      std::string joined;
      for (const std::string& word : words(mvstring::trim(*key->_displayText))) joined += (joined.empty() ? "" : " ") + word;
      namesOfRemote.insert(joined);
    }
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

namespace {

// A table whose every text names the road a reading took: a word as «w», a
// pattern as its placeholders and its note («%1$@ %2$@ (appliance and its
// key)»), in `folder` as language "xx". Two names read by one road show
// alike where they differ only in a word the table reads.
bool useRoadTable(const testing_support::TempDir& folder) {
  const std::string strings = MORVEK_SOURCE_DIR "/resources/strings/";
  std::ifstream english(strings + "en.json");
  std::ifstream complete(strings + "de.json");  // every key the code uses
  const Json en = Json::parse(english, nullptr, false);
  const Json de = Json::parse(complete, nullptr, false);
  Json roads = Json::object();
  for (auto it = de.begin(); it != de.end(); ++it) {
    const std::string& key = it.key();
    if (key.find('%') == std::string::npos) {
      roads[key] = "\u00ABw\u00BB";
      continue;
    }
    std::string road;
    for (size_t at = key.find('%'); at != std::string::npos; at = key.find('%', at + 1)) {
      const size_t end = key.find('@', at);
      if (end != std::string::npos) road += key.substr(at, end - at + 1) + " ";
    }
    const size_t note = key.rfind('(');
    road += note == std::string::npos ? std::string() : key.substr(note);
    roads[key] = "\u00AB" + road + "\u00BB";
  }
  std::ofstream(folder / "en.json") << en.dump();
  std::ofstream(folder / "xx.json") << roads.dump();
  return platform::setLanguage("xx", folder.str());
}

// The words of a stored name, in lower case: apart at blanks, "_", "-",
// ".", brackets and where a small letter meets a capital ("Index SkipBack":
// index, skip, back; "Fwd(Jog)": fwd, jog); none for a name with any other
// sign.
std::vector<std::string> nameWords(const std::string& name) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (std::isalnum(c) != 0) {
      if (i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])) != 0 && std::isupper(c) != 0 &&
          !out.back().empty())
        out.emplace_back();
      out.back() += static_cast<char>(std::tolower(c));
    } else if (c != ' ' && c != '_' && c != '-' && c != '.' && c != '(' && c != ')') {
      return {};
    } else if (!out.back().empty()) {
      out.emplace_back();
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

// The two keys of a pair read together or not at all, and by one road:
// where a remote has a name and its twin of the other direction ("jog cw"
// and "jog cc", "Cd Fwd" and "Cd Back", "l shuttle" and "r shuttle", "Index
// SkipBack" and "Index SkipForward"), both read in the user's words the same
// way (not one as the fast-forward key and the other as a word and its
// direction) or both show as stored. The pairs are found from the data
// set's names: two names of one remote whose words differ in one place only,
// one direction and its twin there.
TEST(KeyNamesShown, TheTwoKeysOfAPairReadTogether) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  // The two halves of a pair as the collection writes them: left and right,
  // back and forward, previous and next; with the remotes' own spellings
  // of one half beside the other ("skip_bck" beside "skip_fwd", "Search Rw"
  // beside "Search FF", "Tape Frwd" beside "Tape Rew").
  const std::vector<std::pair<std::set<std::string>, std::set<std::string>>> twins = {
      {{"l", "left", "ccw", "cc"}, {"r", "right", "cw", "rigt", "rigth"}},
      {{"back", "bwd", "backward", "backwards", "backw", "rev", "reverse", "rew", "rwd", "rewind", "bck", "rw",
        "bkwd", "bkw"},
       {"fwd", "forward", "forw", "ff", "ffwd", "fw", "ffw", "ffd", "frwd", "fwrd", "frwrd", "forwd", "fowd", "fow",
        "foward", "forwad"}},
      {{"pre", "prev", "previous", "prv"}, {"next", "nxt"}}};
  const auto areTwins = [&twins](const std::string& a, const std::string& b) {
    return std::any_of(twins.begin(), twins.end(),
                       [&](const auto& pair) { return pair.first.contains(a) && pair.second.contains(b); });
  };
  // The place two names' words differ at, where they differ at one only.
  const auto onlyDifference = [](const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) -> std::optional<size_t> {
    if (a.size() != b.size() || a.size() < 2) return std::nullopt;
    std::optional<size_t> at;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (at) return std::nullopt;
      at = i;
    }
    return at;
  };
  testing_support::TempDir folder;
  ASSERT_TRUE(useRoadTable(folder));
  const auto isRead = [](const std::string& shown) { return shown.find("\u00AB") != std::string::npos; };
  size_t pairs = 0;
  size_t ownSpelling = 0;  // pairs with a half only its remote spells so
  // The spellings the reading knew before the remotes' own.
  const std::set<std::string> knownSpellings = {
      "l",   "left", "ccw",     "cc",   "r",    "right", "cw",   "back", "bwd", "backward", "backwards", "backw",
      "rev", "reverse", "rew", "rwd", "rewind", "fwd",  "forward", "forw", "ff",  "ffwd",     "pre",       "prev",
      "previous", "next", "nxt"};
  std::set<std::string> shapes;  // where in the name the direction stands
  std::vector<std::string> halves;
  for (const testing_support::DataSetRemote& remote : remotes) {
    // As the remote's keys read together.
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    std::vector<std::pair<std::string, std::vector<std::string>>> named;
    std::map<std::string, std::string> shownOf;
    for (size_t i = 0; i < remote.keys.size(); ++i)
      if (remote.keys[i]->_displayText) {
        const std::string stored = mvstring::trim(*remote.keys[i]->_displayText);
        named.emplace_back(stored, nameWords(stored));
        shownOf.emplace(stored, shown[i]);
      }
    for (const auto& [name, words] : named)
      for (const auto& [twin, twinWords] : named) {
        const auto at = onlyDifference(words, twinWords);
        if (!at || !areTwins(words[*at], twinWords[*at])) continue;
        ++pairs;
        ownSpelling += knownSpellings.contains(words[*at]) && knownSpellings.contains(twinWords[*at]) ? 0 : 1;
        shapes.insert(*at + 1 == words.size() ? "after" : *at == 0 ? "before" : "inside");
        // As the remote shows each (where two keys of a remote read alike,
        // both show their stored names).
        const std::string a = shownOf.at(name);
        const std::string b = shownOf.at(twin);
        if (isRead(a) != isRead(b) || (isRead(a) && a != b))
          halves.push_back(remote.where + ": " + name + " -> " + a + " / " + twin + " -> " + b);
        // A pair written with its directions before the word ("l shuttle",
        // "r shuttle") reads where the same words the other way round do.
        if (*at == 0 && words.size() == 2 && !isRead(mvkeynames::shownName(name)) &&
            isRead(mvkeynames::shownName(words[1] + " " + words[0])))
          halves.push_back(remote.where + ": " + name + " unread, " + words[1] + " " + words[0] + " read");
      }
  }
  platform::setLanguage("en", "");
  std::cout << pairs << " pairs of the data set's names, " << ownSpelling
            << " of them with a half only its remote spells so\n";
  ASSERT_GT(pairs, 200u);
  EXPECT_EQ(shapes, (std::set<std::string>{"after", "before", "inside"}));
  std::string named;
  for (size_t i = 0; i < halves.size() && i < 12; ++i) named += "\n  " + halves[i];
  EXPECT_TRUE(halves.empty()) << halves.size() << " of " << pairs << " pairs read by halves or by two roads, e.g."
                              << named;
}

// A tape's winding word is read one way on one remote: each stored word
// that winds back or forward ("Rewind", "Reverse", "Back", "Fwd") shows
// either as stored in every key of a remote that has it, or read in every
// one ("CD Rewind" read beside "CDR Rewind" as stored reads one word two
// ways); and a rewind or a reverse never shows as a bare back, which
// reads like a Back key. Computed from the stored names of two words or
// more: a word reads as stored where the shown name keeps it outside the
// table's words.
TEST(KeyNamesShown, AWindingWordReadsOneWayOnARemoteAndARewindIsNoBareBack) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  const std::set<std::string> winding = {"rew",  "rewind",   "rwd", "rev",     "reverse", "back", "bwd",
                                         "backward", "fwd", "forward", "ff",     "ffwd"};
  const std::set<std::string> rewinding = {"rew", "rewind", "rwd", "rev", "reverse"};
  const std::string bareBack = " back (a key word and its direction)\u00BB";
  // A table whose every text is its own key, marked: what is read shows in
  // marks, what is stored outside them.
  testing_support::TempDir folder;
  ASSERT_TRUE(useOwnKeyTable(folder));
  // The words of a shown name outside the marks.
  const auto storedWords = [](const std::string& shown) {
    std::string outside;
    int depth = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown.compare(i, 2, "\u00AB") == 0) {
        ++depth;
        ++i;
      } else if (shown.compare(i, 2, "\u00BB") == 0) {
        --depth;
        ++i;
      } else if (depth == 0) {
        outside += shown[i];
      }
    }
    // Words apart where a small letter meets a capital too ("PlayForward"),
    // as the stored name's words are counted.
    std::set<std::string> words;
    std::string word;
    char before = ' ';
    for (const char c : outside + " ") {
      const bool camel = before >= 'a' && before <= 'z' && c >= 'A' && c <= 'Z';
      if ((std::isalnum(static_cast<unsigned char>(c)) == 0 || camel) && !word.empty()) {
        words.insert(word);
        word.clear();
      }
      if (std::isalnum(static_cast<unsigned char>(c)) != 0)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      before = c;
    }
    return words;
  };
  size_t words = 0;
  std::vector<std::string> twoWays;
  std::vector<std::string> bare;
  for (const testing_support::DataSetRemote& remote : remotes) {
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    // Stored word -> the names keeping it, the names reading it.
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> ways;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!remote.keys[i]->_displayText) continue;
      const std::string stored = mvstring::trim(*remote.keys[i]->_displayText);
      const std::set<std::string> kept = storedWords(shown[i]);
      // A word alone is a key of its own ("Back"), no direction.
      const std::vector<std::string> nameWordList = nameWords(stored);
      if (nameWordList.size() < 2) continue;
      for (const std::string& word : nameWordList) {
        if (!winding.contains(word)) continue;
        (kept.contains(word) ? ways[word].first : ways[word].second).insert(stored);
        if (rewinding.contains(word) && shown[i].find(bareBack) != std::string::npos)
          bare.push_back(remote.where + ": " + stored + " -> " + shown[i]);
      }
    }
    for (const auto& [word, way] : ways) {
      ++words;
      if (way.first.empty() || way.second.empty()) continue;
      twoWays.push_back(remote.where + ": \"" + word + "\" kept in \"" + *way.first.begin() + "\", read in \"" +
                        *way.second.begin() + "\"");
    }
  }
  platform::setLanguage("en", "");
  ASSERT_GT(words, 500u);
  std::string named;
  for (size_t i = 0; i < twoWays.size() && i < 12; ++i) named += "\n  " + twoWays[i];
  EXPECT_TRUE(twoWays.empty()) << twoWays.size() << " winding words read two ways on one remote, e.g." << named;
  named.clear();
  for (size_t i = 0; i < bare.size() && i < 12; ++i) named += "\n  " + bare[i];
  EXPECT_TRUE(bare.empty()) << bare.size() << " rewinds or reverses read as a bare back, e.g." << named;
}

// Keys of one remote whose names start with one word ("Counter Reset",
// "Counter Display"), some read and some shown as stored: a user meets the
// group read by halves. Not every such group is a fault (a maker's own word
// after a key word stays as written), so the groups are counted and the
// words they start with most often printed; the count may not grow.
TEST(KeyNamesShown, GroupsOfKeysSharingAFirstWordThatReadOnlyInPartAreCounted) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  testing_support::TempDir folder;
  ASSERT_TRUE(useMarkedTable(folder));
  const auto isRead = [](const std::string& shown) { return shown.find("\u00AB") != std::string::npos; };
  size_t groups = 0;
  size_t halves = 0;
  std::map<std::string, size_t> byWord;
  std::vector<std::string> examples;
  for (const testing_support::DataSetRemote& remote : remotes) {
    // First word -> the stored names of two words or more starting with it.
    std::map<std::string, std::set<std::string>> named;
    for (const auto& key : remote.keys) {
      if (!key->_displayText) continue;
      const std::string stored = mvstring::trim(*key->_displayText);
      const std::vector<std::string> words = nameWords(stored);
      if (words.size() >= 2 && std::isalpha(static_cast<unsigned char>(words[0][0])) != 0)
        named[words[0]].insert(stored);
    }
    for (const auto& [word, names] : named) {
      if (names.size() < 2) continue;
      ++groups;
      std::string read;
      std::string unread;
      for (const std::string& name : names)
        (isRead(mvkeynames::shownName(name)) ? read : unread) += " \"" + name + "\"";
      if (read.empty() || unread.empty()) continue;
      ++halves;
      ++byWord[word];
      if (examples.size() < 10) examples.push_back(remote.where + ": read" + read + ", as stored" + unread);
    }
  }
  platform::setLanguage("en", "");
  std::vector<std::pair<size_t, std::string>> most;
  for (const auto& [word, count] : byWord) most.emplace_back(count, word);
  std::sort(most.rbegin(), most.rend());
  std::string words;
  for (size_t i = 0; i < most.size() && i < 20; ++i)
    words += " " + most[i].second + "(" + std::to_string(most[i].first) + ")";
  std::string named;
  for (const std::string& e : examples) named += "\n  " + e;
  std::cout << halves << " of " << groups << " groups of keys of one remote sharing a first word read only in part; "
            << "most often:" << words << "; e.g." << named << "\n";
  ASSERT_GT(groups, 1000u);
  EXPECT_FALSE(byWord.contains("counter")) << "a counter's keys read by halves";
  // 499: a colour set's source keys and a winding word one key of a remote
  // shows as stored show as stored in every key of the remote, beside
  // their group's read keys.
  EXPECT_LE(halves, 499u);
}

// A key name claims a direction only where its remote says so: no key of
// the data set reads as a direction that rests on one letter ("R-Tune",
// "R-SAT1", "stepr") unless its remote shows the twin reading too ("L-Tune")
// or it is a key that always turns (a shuttle, a jog dial). Read by a
// table that names the road of every reading, then, for the keys that
// letter would turn, in every language: shown as stored where the road
// table shows them so.
TEST(KeyNamesShown, NoKeyReadsADirectionByALetterItsRemoteDoesNotPair) {
  const LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  // The readings' ways of saying a direction, each with its twin.
  const std::vector<std::pair<std::string, std::string>> twinRoads = {
      {" left (a key word and its direction)", " right (a key word and its direction)"},
      {" back (a key word and its direction)", " forward (a key word and its direction)"},
      {" rewind (a key word and its direction)", " forward (a key word and its direction)"},
      {" reverse (a key word and its direction)", " forward (a key word and its direction)"},
      {" previous (a key word and its direction)", " next (a key word and its direction)"},
      {"IRKeyName_JogLeft", "IRKeyName_JogRight"},
      {"IRKeyName_StepBack", "IRKeyName_StepForward"},
      {"IRKeyName_IndexPrevious", "IRKeyName_IndexNext"},
      {"IRKeyName_SearchBack", "IRKeyName_SearchForward"}};
  // Spellings of a direction of two letters or more: a name holding none
  // that reads as a direction has it from a letter.
  const std::vector<std::string> spelledDirections = {
      "left", "ccw", "right", "cw",   "back", "bwd", "rev",  "rew", "rwd", "fwd", "forw",
      "ff",   "pre", "prev",  "next", "nxt",  "bck", "rw",   "fw",  "frwd", "prv"};
  testing_support::TempDir keysFolder;
  // A table whose every text is its own key, so that the road shows.
  ASSERT_TRUE(useOwnKeyTable(keysFolder));
  size_t claims = 0;
  size_t unpaired = 0;
  size_t byALetter = 0;
  std::vector<std::string> examples;
  // Keys with a letter before or after their word that show as stored:
  // so in every language.
  std::vector<std::pair<size_t, size_t>> asStored;
  for (size_t r = 0; r < remotes.size(); ++r) {
    const testing_support::DataSetRemote& remote = remotes[r];
    const std::vector<std::string> shown = mvkeynames::localeNamesApart(remote.keys);
    const std::set<std::string> all(shown.begin(), shown.end());
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!remote.keys[i]->_displayText) continue;
      const std::string stored = mvstring::trim(*remote.keys[i]->_displayText);
      const std::vector<std::string> words = nameWords(stored);
      if (words.size() >= 2 && shown[i] == stored &&
          ((words.front().size() == 1 && (words.front() == "l" || words.front() == "r")) ||
           (words.back().size() == 1 && (words.back() == "l" || words.back() == "r"))))
        asStored.emplace_back(r, i);
      // Each road the name reads by, and whether any of its twin roads
      // shows on the remote (a forward's twin is a back, a rewind or a
      // reverse).
      std::map<std::string, bool> roads;
      for (const auto& [a, b] : twinRoads) {
        for (const bool first : {true, false}) {
          const std::string& road = first ? a : b;
          const size_t at = shown[i].find(road);
          if (at == std::string::npos) continue;
          std::string twin = shown[i];
          twin.replace(at, road.size(), first ? b : a);
          roads[road] = roads[road] || all.contains(twin);
        }
      }
      for (const auto& [road, paired] : roads) {
        ++claims;
        if (paired) continue;
        ++unpaired;
        if (shown[i].find("IRKeyName_Jog") != std::string::npos ||
            shown[i].find("IRKeyName_Shuttle") != std::string::npos)
          continue;
        const std::string folded = asciiLower(stored);
        if (std::any_of(spelledDirections.begin(), spelledDirections.end(),
                        [&](const std::string& d) { return folded.find(d) != std::string::npos; }))
          continue;
        ++byALetter;
        if (examples.size() < 12) examples.push_back(remote.where + ": " + stored + " -> " + shown[i]);
      }
    }
  }
  std::cout << claims << " keys read as a direction; " << unpaired << " without their twin on the remote; "
            << byALetter << " of those by a letter, of no key that always turns\n";
  std::string named;
  for (const std::string& e : examples) named += "\n  " + e;
  EXPECT_EQ(byALetter, 0u) << "keys read as a direction by a letter their remote does not pair, e.g." << named;
  ASSERT_GT(claims, 500u);
  for (const std::string& language : testing_support::offeredLanguages()) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    size_t read = 0;
    std::string example;
    for (const auto& [r, i] : asStored) {
      const std::string shown = mvkeynames::localeNamesApart(remotes[r].keys)[i];
      const std::string stored = mvstring::trim(*remotes[r].keys[i]->_displayText);
      if (shown == stored) continue;
      ++read;
      example = remotes[r].where + ": " + stored + " -> " + shown;
    }
    EXPECT_EQ(read, 0u) << "e.g. " << example;
  }
  platform::setLanguage("en", "");
}
