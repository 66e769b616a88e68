// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the built data set whose names in the remote collection say
// which appliance or source they work ("TV_POWER" on a video recorder's
// remote, an amplifier's "SRC_DVD"): in no language does such a key show
// only its key type's name, which would read like the remote's own key of
// the type or like its other sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "irengine/IrDbTables.h"
#include "irengine/RemoteIdParts.h"
#include "model/KeyNames.h"
#include "platform/Strings.h"
#include "support/BuiltDataSet.h"
#include "tools/irdbgen/IrDbGen.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// The words of a key name in upper case: its runs of letters and digits.
std::vector<std::string> wordsOf(const std::string& name) {
  std::vector<std::string> words(1);
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      words.back() += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  if (!words.empty() && words.front() == "KEY") words.erase(words.begin());
  return words;
}

// Words of the collection's names that name an appliance or a source.
const std::set<std::string> kSourceWords = {"TV",   "DVD",   "VCR",  "VTR",    "CD",  "TUNER", "TUNNER", "SAT",
                                            "CBL",  "CABLE", "STB",  "DBS",    "AUX", "VAUX",  "DVR",    "HDP",
                                            "PHONO", "TAPE", "MD",   "BD",     "LD",  "AMP",   "RCVR",   "GAME",
                                            "PC",   "RADIO", "SATCBL", "IPOD", "VIDEO", "AUDIO"};

// Whether a key name read as `keyType` names a source beside its type: a
// source an input key chooses ("SRC_TV"), or an appliance other than the
// remote's own ("TV_POWER" on a video recorder's remote; "TV_INPUT" on a
// TV's is its input key). A name the table
// spells the type with ("TV/AV" is a TV's input key) says nothing more.
bool namesASource(const std::string& name, int machineType, int keyType, int rank) {
  if (rank < 100) return false;
  std::set<std::string> own;
  for (const irdbgen::KeyNamePrefix& prefix : irdbgen::keyNamePrefixes())
    if (prefix.type == machineType || prefix.type == irdbgen::kNoType)
      for (const auto& word : prefix.words) own.insert(std::string(word));
  // A recorder's switch between its tuner and its input ("VCR-TV/Video") is
  // its input key.
  std::string joined;
  for (const std::string& word : wordsOf(name)) joined += word;
  if (keyType == 801 && (joined.find("TVVIDEO") != std::string::npos || joined.find("TVAV") != std::string::npos))
    return false;
  // After an input key's word, a source it chooses; elsewhere an appliance
  // that is not the remote's own.
  bool afterInput = false;
  for (const std::string& word : wordsOf(name)) {
    if (kSourceWords.contains(word) && ((keyType == 801 && afterInput) || !own.contains(word))) return true;
    afterInput = afterInput || word == "INPUT" || word == "SOURCE" || word == "SRC";
  }
  return false;
}

// A remote of the built data set with the collection's names of its keys,
// as the generator's manifest lists them: in the order stored (plain,
// named, toggle, named toggle), each with its stored type and, for a named
// key, its stored text.
struct StoredRemote {
  std::string id;
  std::string file;
  int machineType = 0;
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> texts;
  std::vector<int> storedTypes;
};

std::vector<StoredRemote> storedRemotes(const ir::IrDbTables& t) {
  std::vector<StoredRemote> out;
  std::ifstream manifest(fs::path(MORVEK_BUILT_BRAND_LIST).parent_path() / "manifest.tsv");
  if (!manifest) return out;
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    const std::vector<std::string> cells = cellsOf(line);
    if (cells.size() < 5) continue;
    const auto parts = ir::parseRemoteId(cells[0], t.brands);
    if (!parts || parts->kind != 7) continue;
    const int machineType = static_cast<int>(parts->machineType);
    const ir::IrDbCollection* c = t.collection(7, machineType);
    if (c == nullptr) continue;
    const ir::IrDbKeySet* set = nullptr;
    for (size_t g = 0; g < c->groups.size() && set == nullptr; ++g)
      if (c->groups[g].brandIndex == parts->brandIndex && c->groups[g].countOrSubId == parts->position)
        set = &c->keySets.at(g);
    if (set == nullptr) continue;
    StoredRemote remote{cells[0], cells[1], machineType, {}, {}, {}};
    for (size_t k = 4; k < cells.size(); ++k) remote.names.push_back(cells[k].substr(cells[k].find(' ') + 1));
    const auto addPlain = [&](const auto& keys) {
      for (const auto& key : keys) {
        remote.texts.emplace_back();
        remote.storedTypes.push_back(key.keyType);
      }
    };
    const auto addNamed = [&](const auto& keys) {
      for (const auto& key : keys) {
        remote.texts.emplace_back(t.texts.at(key.text).en);
        remote.storedTypes.push_back(key.keyType);
      }
    };
    addPlain(set->plain);
    addNamed(set->named);
    addPlain(set->toggle);
    addNamed(set->namedToggle);
    out.push_back(std::move(remote));
  }
  return out;
}

struct SourceKey {
  std::string where;  // the remote and the name
  int keyType = 0;    // the type its name reads as
  std::optional<std::string> text;  // the stored text of a named key; none: labelled by its type
  int storedType = 0;  // the type it is stored as: a further key's is a named key's own
};

// The built data set's remotes with their stored names, read once; a test
// is skipped where the set was made from the seed remotes.
class SourceKeyNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    loaded_ = testing_support::builtDataSet();
    if (loaded_.ok()) stored_ = storedRemotes(loaded_.tables);
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_.ok()) << "the built data set irdb.bin: " << ir::irDbLoadCodeName(loaded_.code);
    if (loaded_.tables.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
    ASSERT_GT(stored_.size(), 2000u) << "the generator's manifest";
  }
  static inline ir::LoadResult loaded_;
  static inline std::vector<StoredRemote> stored_;
};

}  // namespace

TEST_F(SourceKeyNames, NoKeyNamingASourceShowsOnlyItsTypesNameInAnyLanguage) {
  const std::vector<StoredRemote>& stored = stored_;

  // Every key of a source-naming name, with how the data set stores it.
  std::vector<SourceKey> keys;
  for (const StoredRemote& remote : stored) {
    const int machineType = remote.machineType;
    const std::vector<std::string>& names = remote.names;
    const std::vector<std::optional<std::string>>& texts = remote.texts;
    const std::vector<int>& storedTypes = remote.storedTypes;
    const std::vector<std::string> cells = {remote.id, remote.file};
    ASSERT_EQ(names.size(), texts.size()) << cells[0];
    std::vector<std::string> normalised;
    for (const std::string& name : names) normalised.push_back(irdbgen::normaliseKeyName(name));
    const auto readings = irdbgen::readRemoteKeyNames(normalised, machineType);
    for (size_t k = 0; k < names.size(); ++k) {
      auto type = readings[k].type;
      // An input key with its source, read as the input or not ("SRC_DVD").
      const auto words = wordsOf(names[k]);
      const bool input = std::any_of(words.begin(), words.end(),
                                     [](const std::string& w) { return w == "SRC" || w == "SOURCE" || w == "INPUT"; });
      if (!type && input) type = std::make_pair(801, 100);
      // A word every key of the remote carries ("CD_PLAY" on a CD player's
      // part of a music system) is the remote's own.
      if (readings[k].way == irdbgen::KeyReadingWay::OwnWord) continue;
      if (!type || !namesASource(names[k], machineType, type->first, type->second)) continue;
      keys.push_back({cells[1] + " " + names[k], type->first, texts[k], storedTypes[k]});
    }
  }
  ASSERT_GT(keys.size(), 100u);

  const std::vector<std::string> languages = testing_support::offeredLanguages();
  ASSERT_EQ(languages.size(), 21u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    std::vector<std::string> only;
    for (const SourceKey& key : keys) {
      // The type's name in the language, alone or numbered ("Input 2").
      std::string english = irdbgen::typedKeyText(key.keyType, 2);
      if (english.empty()) continue;
      english.resize(english.size() - 2);
      const std::string typeName = mvkeynames::shownName(english);
      // A key stored as a type of its own (the television's power key)
      // shows that type's name, not the one it was read as.
      if (!key.text && key.storedType != key.keyType) continue;
      const std::string shown = key.text ? mvkeynames::shownName(*key.text) : typeName;
      std::string rest = shown.starts_with(typeName) ? shown.substr(typeName.size()) : "-";
      std::erase_if(rest, [](char c) { return c == ' ' || c == '(' || c == ')' || (c >= '0' && c <= '9'); });
      if (rest.empty() && only.size() < 500) only.push_back(key.where + " -> " + shown);
    }
    std::string named;
    for (size_t i = 0; i < only.size() && i < 15; ++i) named += "\n  " + only[i];
    EXPECT_TRUE(only.empty()) << only.size() << " of " << keys.size()
                              << " keys naming a source show only their type's name, e.g." << named;
  }
  platform::setLanguage("en", "");
}

// The pad's pairs (rewind and fast forward, previous and next) are whole
// wherever the collection names both halves alike, in two words or more: where a remote stores
// one half as its pad key ("vcr1-forward" as fast forward), the other half
// of the same words ("vcr1-reverse") makes the pad's other key, unless
// another key of the remote already is. Computed from the collection's
// names and the stored key types, not from the name reading.
TEST_F(SourceKeyNames, NoPadKeyIsMissingWhereItsTwinIsOnThePad) {
  const std::vector<StoredRemote>& stored = stored_;
  // The words of each half and the pad's key type of each.
  struct Half {
    std::set<std::string> words;
    int keyType;
    int twinType;
  };
  const std::vector<Half> halves = {
      {{"REW", "REWIND", "RWD", "REV", "REVERSE", "BACK", "BWD", "BACKWARD"}, 825, 824},
      {{"FF", "FFWD", "FWD", "FORWARD", "FORW"}, 824, 825},
      {{"PREV", "PREVIOUS"}, 828, 829},
      {{"NEXT"}, 829, 828}};
  const auto halfOf = [&](const std::string& word) -> const Half* {
    for (const Half& h : halves)
      if (h.words.contains(word)) return &h;
    return nullptr;
  };
  size_t pairs = 0;
  std::vector<std::string> missing;
  bool rcaSeen = false;
  for (const StoredRemote& remote : stored) {
    ASSERT_EQ(remote.names.size(), remote.storedTypes.size()) << remote.id;
    const std::set<int> types(remote.storedTypes.begin(), remote.storedTypes.end());
    for (size_t k = 0; k < remote.names.size(); ++k) {
      const std::vector<std::string> words = wordsOf(remote.names[k]);
      // A word alone is a key of its own ("BACK" is a menu's way back).
      if (words.size() < 2) continue;
      for (size_t at = 0; at < words.size(); ++at) {
        const Half* half = halfOf(words[at]);
        if (half == nullptr || remote.storedTypes[k] != half->keyType) continue;
        // Its twin: the same words, the other half's at that place.
        for (size_t j = 0; j < remote.names.size(); ++j) {
          const std::vector<std::string> twin = wordsOf(remote.names[j]);
          if (j == k || twin.size() != words.size() || halfOf(twin[at]) == nullptr ||
              halfOf(twin[at])->keyType != half->twinType)
            continue;
          bool same = true;
          for (size_t i = 0; i < words.size() && same; ++i) same = i == at || twin[i] == words[i];
          if (!same) continue;
          ++pairs;
          if (remote.file == "rca/CRK76CA2.xml" && remote.names[k] == "vcr1-forward") {
            rcaSeen = true;
            EXPECT_EQ(remote.names[j], "vcr1-reverse");
            EXPECT_EQ(remote.storedTypes[j], 825) << "RCA CRK76CA2's vcr1-reverse is its pad's rewind key";
          }
          if (!types.contains(half->twinType))
            missing.push_back(remote.file + ": " + remote.names[k] + " is on the pad, " + remote.names[j] + " not");
        }
      }
    }
  }
  EXPECT_TRUE(rcaSeen) << "RCA CRK76CA2's vcr1-forward on the pad";
  EXPECT_GT(pairs, 50u);
  std::string named;
  for (size_t i = 0; i < missing.size() && i < 12; ++i) named += "\n  " + missing[i];
  EXPECT_TRUE(missing.empty()) << missing.size() << " pad pairs with a half missing, e.g." << named;
}
