// SPDX-License-Identifier: GPL-3.0-or-later
// Every remote of the built data set as the remote screen lays it out from
// its template: each stored key has one place, on the pad, on the number pad
// or on the "…" sheet, drawn live, and a tap there reaches that very key.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/RemoteIdParts.h"
#include "model/MVInfrared.h"
#include "model/KeyNames.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"
#include "remote/PlannerFixture.h"
#include "support/BuiltDataSet.h"
#include "support/KeyNameAlone.h"

namespace planner_test {
namespace {

using remote::KeyAction;
using remote::KeyLayoutPlanner;

constexpr int32_t kFirstGroupTag = 2;
constexpr int32_t kLastGroupTag = 11;

using testing_support::BuiltRemote;

// Where the screen shows each key of a remote, and which shown places are
// dimmed although the remote stores a key of their type.
struct Places {
  std::map<const MVIrKey*, std::vector<std::string>> of;  // key -> the places that reach it
  std::vector<std::string> faults;
  std::set<int32_t> livePad;  // the key types live on the pad
};

Places placesOf(const KeyLayoutPlanner& planner, const std::shared_ptr<MVRemote>& remote) {
  Places p;
  for (const auto& container : planner.containers()) {
    for (const auto& button : container.buttons) {
      if (button.action == KeyAction::NumberPad) {
        for (const auto& pad : planner.numberPadButtons()) {
          if (!pad.enabled) continue;
          const auto key = planner.findKeyByKeyType(pad.keyType);
          if (key) p.of[key.get()].push_back("number pad " + std::to_string(pad.keyType));
        }
        continue;
      }
      if (button.action != KeyAction::SendKey) continue;
      const auto key = planner.keyForButton(button.keyType, button.keyId);
      const bool group = container.tag >= kFirstGroupTag && container.tag <= kLastGroupTag;
      // A group's button reaches the remote's first key of its type.
      if (group && key && key->_keyType != button.keyType) p.faults.push_back("a group button reaching another type");
      if (!button.enabled) continue;
      if (!key) {
        p.faults.push_back("a live pad key of type " + std::to_string(button.keyType) + " reaching no key");
        continue;
      }
      p.of[key.get()].push_back("pad " + std::to_string(button.keyType));
      p.livePad.insert(button.keyType);
    }
  }
  for (const auto& button : planner.extendedKeyButtons()) {
    const auto key = planner.findKeyByKeyID(button.keyId);
    if (!key) {
      p.faults.push_back("a sheet key reaching no key");
      continue;
    }
    p.of[key.get()].push_back("sheet \"" + button.title + "\"");
  }
  for (const auto& key : remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})) {
    if (!key) continue;
    const auto& at = p.of[key.get()];
    const std::string name = testing_support::nameAlone(key) + " (" + std::to_string(key->_keyType) + ")";
    if (at.size() != 1) {
      std::string where;
      for (const auto& w : at) where += " " + w;
      p.faults.push_back(name + " on " + std::to_string(at.size()) + " places:" + where);
    }
    const auto codes = key->infrareds();
    if (!key->needEnable() || !codes || codes->empty()) p.faults.push_back(name + " sends nothing");
  }
  return p;
}

class DataSetKeyPlacesTest : public PlannerTest {
 protected:
  void SetUp() override {
    PlannerTest::SetUp();
    loaded_ = testing_support::builtDataSet();
    ASSERT_TRUE(loaded_.ok()) << "the built data set irdb.bin";
    remotes_ = testing_support::builtRemotes(loaded_.tables);
    ASSERT_TRUE(platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings"));
  }

  std::shared_ptr<MVRemote> download(const std::string& id) {
    return MVLocalIrDb::getIrDb()->downloadReomte(id, std::nullopt, 2);
  }

  const BuiltRemote* find(const std::string& brand, const std::string& serial) const {
    for (const BuiltRemote& r : remotes_)
      if (r.brand == brand && r.serial == serial) return &r;
    return nullptr;
  }

  ir::LoadResult loaded_;
  std::vector<BuiltRemote> remotes_;
};

TEST_F(DataSetKeyPlacesTest, EveryStoredKeyHasOnePlaceLiveAndATapThereReachesIt) {
  if (loaded_.tables.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  ASSERT_GT(remotes_.size(), 2000u);
  size_t laidOut = 0;
  size_t keys = 0;
  size_t faulty = 0;
  std::string examples;
  for (const BuiltRemote& built : remotes_) {
    const auto remote = download(built.id);
    if (!remote || MVRemoteUtil::isMultiAirRemote(remote) || (remote->machine() && remote->machine()->_machineType == 2))
      continue;
    KeyLayoutPlanner planner(kPhoneHostWidth, kPhoneHostHeight);
    planner.showLayout(remote);
    ++laidOut;
    keys += remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}).size();
    const Places places = placesOf(planner, remote);
    if (places.faults.empty()) continue;
    if (++faulty <= 8) {
      examples += "\n  " + built.brand + " " + built.serial + ":";
      for (size_t i = 0; i < places.faults.size() && i < 3; ++i) examples += " [" + places.faults[i] + "]";
    }
  }
  EXPECT_GT(laidOut, 2000u);
  EXPECT_GT(keys, 50000u);
  EXPECT_EQ(faulty, 0u) << "remotes with a key on no place, on two, dimmed or sending nothing, e.g." << examples;
}

// Keys whose names read as a key of the template take its place; a key
// named through another appliance says so where it is.
TEST_F(DataSetKeyPlacesTest, TemplateKeysTheRemotesNameAreLiveOnThePad) {
  if (loaded_.tables.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  struct Row {
    const char* brand;
    const char* serial;
    std::set<int32_t> live;              // live on the pad
    std::vector<std::string> onTheSheet;  // titles of the sheet
    std::vector<std::string> notOnTheSheet;
  };
  const Row rows[] = {
      // "NAV_ENTER" is its OK key; "BD_BACK" works the player: named so, not
      // a second "Back".
      {"Yamaha", "RAV294", {800, 804, 809, 810, 817, 818, 819, 820, 821}, {"BD back", "BD forward"}, {"Back"}},
      // "chapter_back" and "chapter_forward" are its previous and next keys.
      {"Onkyo", "RC-447M", {800, 804, 839, 826, 827, 824, 825, 828, 829}, {}, {"chapter forward", "Chapter forward"}},
      // "skip_bck" beside "skip_fwd" and "fast_rwd" beside "KEY_FASTFORWARD"
      // are its previous and rewind keys: the pad's, not the sheet's.
      {"Sony", "RMT-C202", {800, 826, 827, 824, 825, 828, 829}, {}, {"skip bck", "fast rwd"}},
      // "vcr1-reverse" beside "vcr1-forward": its pad's rewind key, beside
      // the forward key, with a code of its own.
      {"Rca", "CRK76CA2", {824, 825}, {}, {"VCR 1 back", "VCR 1 reverse", "Vcr1 reverse"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.brand) + " " + row.serial);
    const BuiltRemote* built = find(row.brand, row.serial);
    ASSERT_NE(built, nullptr) << "not in the data set";
    const auto remote = download(built->id);
    ASSERT_TRUE(remote);
    KeyLayoutPlanner planner(kPhoneHostWidth, kPhoneHostHeight);
    planner.showLayout(remote);
    const Places places = placesOf(planner, remote);
    EXPECT_TRUE(places.faults.empty()) << places.faults.front();
    for (const int32_t type : row.live) EXPECT_TRUE(places.livePad.contains(type)) << "type " << type << " dimmed";
    std::vector<std::string> titles;
    for (const auto& b : planner.extendedKeyButtons()) titles.push_back(b.title);
    for (const std::string& title : row.onTheSheet)
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    for (const std::string& title : row.notOnTheSheet)
      EXPECT_EQ(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    // Each live place sends a code of its own: the remote's twin keys are
    // not one key shown twice.
    std::map<std::string, int32_t> typeOfCode;
    for (const int32_t type : row.live) {
      const auto key = planner.findKeyByKeyType(type);
      ASSERT_TRUE(key) << "type " << type;
      const auto codes = key->infrareds();
      ASSERT_TRUE(codes && !codes->empty() && codes->front() && codes->front()->_infraredValue) << "type " << type;
      const auto& value = *codes->front()->_infraredValue;
      const auto [at, added] = typeOfCode.emplace(std::string(value.begin(), value.end()), type);
      EXPECT_TRUE(added) << "types " << at->second << " and " << type << " send one code";
    }
  }
}

// The television's power key on the remote of another appliance reads as
// the television's in every language, wherever the screen shows it.
TEST_F(DataSetKeyPlacesTest, TheTelevisionsPowerKeyOnARecordersRemoteSaysSoInEveryLanguage) {
  if (loaded_.tables.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  // A recorder's remote whose only power key is the television's.
  std::shared_ptr<MVRemote> recorder;
  for (const BuiltRemote& built : remotes_) {
    const auto remote = download(built.id);
    if (!remote || !remote->machine() || remote->machine()->_machineType != 6) continue;
    const auto keys = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    const auto tvPower = std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k->_keyType == 1800; });
    const auto power = std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k->_keyType == 800; });
    if (tvPower != keys.end() && power == keys.end()) {
      recorder = remote;
      break;
    }
  }
  ASSERT_TRUE(recorder) << "no recorder's remote with only the television's power key";
  const std::vector<std::string> languages = testing_support::offeredLanguages();
  ASSERT_EQ(languages.size(), 21u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    const std::string tvPower = testing_support::stringTable(language).at("IRKeyType_TVPower");
    const std::string power = testing_support::stringTable(language).at("IRKeyType_Power");
    ASSERT_NE(tvPower, power);
    KeyLayoutPlanner planner(kPhoneHostWidth, kPhoneHostHeight);
    planner.showLayout(recorder);
    // The pad's power place stays dimmed: pressing it would switch the
    // television.
    for (const auto& c : planner.containers())
      for (const auto& b : c.buttons)
        if (b.keyType == 800) { EXPECT_FALSE(b.enabled); }
    std::vector<std::string> titles;
    for (const auto& b : planner.extendedKeyButtons())
      if (b.keyType == 1800) titles.push_back(b.title);
    EXPECT_EQ(titles, std::vector<std::string>{tvPower});
  }
  platform::setLanguage("en", "");
}

// Two keys of one name on the sheet (a remote that stores two "Sleep" keys
// of different codes) are numbered in the order the remote stores them, as
// a further key of a type is ("OK", "OK 2"): the bare name sends the first
// stored key's code. Where the pad shows a key of the name, every key of it
// on the sheet is numbered.
TEST_F(DataSetKeyPlacesTest, KeysOfOneNameOnTheSheetAreNumberedInTheOrderStored) {
  if (loaded_.tables.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  size_t groups = 0;
  std::vector<std::string> faults;
  std::set<std::string> seen;  // "<brand> <serial>: <name>"
  for (const BuiltRemote& built : remotes_) {
    const auto remote = download(built.id);
    if (!remote || MVRemoteUtil::isMultiAirRemote(remote) ||
        (remote->machine() && remote->machine()->_machineType == 2))
      continue;
    // As downloaded: in the order the remote stores its keys.
    const KeyLayoutPlanner::KeyList stored = remote->keys().value_or(KeyLayoutPlanner::KeyList{});
    const std::vector<std::string> names = mvkeynames::localeNamesApart(stored);
    KeyLayoutPlanner planner(kPhoneHostWidth, kPhoneHostHeight);
    planner.showLayout(remote);
    std::map<std::string, std::vector<std::pair<size_t, std::string>>> onSheet;  // name -> (stored at, title)
    std::set<const MVIrKey*> sheetKeys;
    for (const auto& button : planner.extendedKeyButtons()) {
      const auto key = planner.findKeyByKeyID(button.keyId);
      const auto at = std::find(stored.begin(), stored.end(), key);
      if (!key || at == stored.end()) continue;
      sheetKeys.insert(key.get());
      const auto i = static_cast<size_t>(at - stored.begin());
      onSheet[names[i]].emplace_back(i, button.title);
    }
    std::set<std::string> offSheet;
    for (size_t i = 0; i < stored.size(); ++i)
      if (!sheetKeys.contains(stored[i].get())) offSheet.insert(names[i]);
    // A group with a named key the code data lists among the keys labelled
    // by their types (Thomson ROC3205's 21st "DVD", listed first) is left
    // out: there the list's place does not tell the order of the file,
    // which the key's type keeps.
    const auto byType = [&](size_t i) { return stored[i]->_displayText.value_or("").empty(); };
    const auto amongTyped = [&](size_t i) {
      return i + 1 < stored.size() && byType(i + 1) && (i == 0 || byType(i - 1));
    };
    for (auto& [name, keys] : onSheet) {
      if (keys.size() < 2 ||
          std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return amongTyped(k.first); }))
        continue;
      ++groups;
      seen.insert(built.brand + " " + built.serial + ": " + name);
      std::sort(keys.begin(), keys.end());
      const std::string where = built.brand + " " + built.serial + ": \"" + name + "\"";
      for (size_t n = 0; n < keys.size(); ++n) {
        const bool bare = keys[n].second == name;
        if (bare != (n == 0 && !offSheet.contains(name)))
          faults.push_back(where + " stored " + std::to_string(n + 1) + " of " + std::to_string(keys.size()) +
                           " shows \"" + keys[n].second + "\"");
      }
    }
  }
  EXPECT_GT(groups, 10u);
  EXPECT_TRUE(seen.contains("Onkyo RC-447M: Sleep")) << "its two KEY_SLEEP codes";
  std::string examples;
  for (size_t i = 0; i < faults.size() && i < 8; ++i) examples += "\n  " + faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " keys numbered against the order stored, e.g." << examples;
}

}  // namespace
}  // namespace planner_test
