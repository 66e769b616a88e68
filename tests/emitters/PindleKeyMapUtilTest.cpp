// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emitters/MorvekDevUtil.h"
#include "emitters/MorvekDevUtilFixture.h"
#include "emitters/PindleKeyMapUtil.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"

namespace {

using Placement = std::vector<std::pair<int32_t, int32_t>>;  // (key type, location) in list order

// Builds small remotes in memory and checks how PindleKeyMapUtil condenses them into compact
// remotes whose keys carry numbered locations. Keys go into a remote with one machine, the remote
// goes through makeLiteRemote, and the outcome is flattened to (type, location) pairs so that
// order is compared as well as content. The earlier tests cover whole remotes, where user choices,
// shared locations and the key-type table meet. The later ones query the tables directly, so a
// failure there can explain one further up. No state is shared between tests.
std::shared_ptr<MVIrKey> keyOf(int32_t keyType, std::optional<std::string> remarks = std::nullopt,
                               int32_t protocol = 0) {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = keyType;
  key->_remarks = std::move(remarks);
  key->_protocol = protocol;
  // The first run is 100 plus the low six bits of the key type, which keeps it within 100 to 163
  // even for negative types: 800 gives 132 and -3 gives 161. Types that lie a multiple of 64 apart
  // would get equal codes.
  auto code = std::make_shared<MVInfrared>();
  code->_keyType = keyType;
  // A code of its own that the accessory can take.
  code->_infraredValue =
      devformats_test::blobOf(devformats_test::runLength({100 + (keyType & 0x3F), 50, 35, 35, 2000}));
  key->setInfrareds(std::vector{code});
  return key;
}

// The id and name are fixed because the placement test compares them after conversion. Without a
// model id the remote names no template, which matters for machine type 2.
std::shared_ptr<MVRemote> remoteOf(int32_t machineType, std::vector<std::shared_ptr<MVIrKey>> keys,
                                   std::optional<std::string> modelId = std::nullopt) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "remote-1";
  remote->_name = "Living room";
  remote->_model_id = std::move(modelId);
  auto machine = std::make_shared<MVMachine>();
  machine->_machineType = machineType;
  remote->setMachine(machine);
  remote->setKeys(std::move(keys));
  return remote;
}

// A null remote and a missing key list both come out as an empty placement, so a test that expects
// no keys has to assert the pointers first to tell these cases apart.
Placement placementOf(const std::shared_ptr<MVLiteRemote>& lite) {
  Placement out;
  if (!lite || !lite->keys) return out;
  for (const auto& key : *lite->keys) out.emplace_back(key->type, key->location);
  return out;
}

// Key types 0 to 9 are the digits themselves, so digit 0 is a real key type and not a missing one.
std::vector<std::shared_ptr<MVIrKey>> digitKeys() {
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int32_t d = 0; d <= 9; ++d) keys.push_back(keyOf(d));
  return keys;
}

// Shared locations are filled first, in the order of the priority table; keys with one fixed
// location follow in the order the remote lists them. One key may fill several shared locations,
// as 803 does with 5, 24 and 14. In the projector case 813 precedes 807 on location 6 although the
// remote lists 807 first. For machine type 8, keys marked on and off become two entries of type
// 800, unless the remote has an 800 of its own.
TEST(PindleKeyMapUtilTest, PlacesKeysInPriorityOrder) {
  struct Case {
    const char* name;
    int32_t machineType;
    std::vector<std::shared_ptr<MVIrKey>> keys;
    std::optional<std::string> modelId;
    Placement expected;
  };
  auto tvKeys = std::vector{keyOf(800), keyOf(807), keyOf(828), keyOf(809), keyOf(810)};
  for (auto& k : digitKeys()) tvKeys.push_back(k);
  // 807 and 828 lead because location 6 is a shared one, although 800 comes first in the input.
  Placement tvExpected = {{807, 6}, {828, 6}, {800, 4}, {809, 22}, {810, 23}};
  // Digits sit at 48 plus their value, so 0 lands on 48 and 9 on 57.
  for (int32_t d = 0; d <= 9; ++d) tvExpected.emplace_back(d, 48 + d);

  const std::vector<Case> cases = {
      {"television", 1, tvKeys, std::nullopt, tvExpected},
      {"set-top box with 803 only", 5, {keyOf(803)}, std::nullopt, {{803, 5}, {803, 24}, {803, 14}}},
      {"television with 1010 and 803",
       1,
       {keyOf(803), keyOf(1010)},
       std::nullopt,
       {{1010, 5}, {803, 5}, {803, 24}, {803, 14}}},
      {"air conditioner of the no-screen layout",
       2,
       {keyOf(800), keyOf(882), keyOf(811), keyOf(883)},
       MVRemoteUtil::kAirNoScreenTemplateId,
       {{883, 14}, {882, 15}, {800, 4}, {811, 11}}},
      {"IR switch without power key",
       8,
       {keyOf(-5, "on"), keyOf(-6, "OFF"), keyOf(-7, "toggle"), keyOf(-8)},
       std::nullopt,
       {{800, 4}, {800, 12}}},
      {"IR switch with power key", 8, {keyOf(-5, "on"), keyOf(800), keyOf(-6, "off")}, std::nullopt, {{800, 4}}},
      {"projector prefers zoom on the rocker",
       4,
       {keyOf(807), keyOf(813), keyOf(822)},
       std::nullopt,
       {{813, 6}, {807, 6}, {822, 5}}},
      {"keys without a location are left out", 1, {keyOf(802), keyOf(815), keyOf(-3)}, std::nullopt, {}},
      {"no keys", 1, {}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // A remote without placeable keys still converts: the result and its key list exist, and the
    // list is empty.
    const auto lite = PindleKeyMapUtil::makeLiteRemote(remoteOf(c.machineType, c.keys, c.modelId));
    ASSERT_TRUE(lite) << c.name;
    ASSERT_TRUE(lite->keys) << c.name;
    EXPECT_EQ(placementOf(lite), c.expected) << c.name;
    EXPECT_EQ(lite->type, c.machineType) << c.name;
    EXPECT_EQ(lite->storeLoc, 0) << c.name;
    EXPECT_EQ(*lite->_id, "remote-1") << c.name;
    EXPECT_EQ(*lite->name, "Living room") << c.name;
  }
}

// Checks that the map shown to the user agrees with what the image stores. The compact remote may
// list several keys for one location, while the map holds a single key type per location.
TEST(PindleKeyMapUtilTest, LocationMapShowsTheKeyTheImageKeepsOnEachLocation) {
  // Channel up and previous both go to location 6 by the priority list: the
  // image keeps channel up there, and so does the map.
  auto keys = std::vector{keyOf(800), keyOf(807), keyOf(828), keyOf(809), keyOf(810)};
  const auto map = PindleKeyMapUtil::locationKeyMapFromRemote(remoteOf(1, keys));
  ASSERT_TRUE(map);
  // The pairs read location first, then key type, the reverse of Placement. 828 has no entry
  // because 807 won location 6.
  EXPECT_EQ(*map, (PindleKeyMapUtil::LocationMap{{4, 800}, {6, 807}, {22, 809}, {23, 810}}));
  // Collecting into a set leaves the order of the image keys out of the comparison.
  std::set<int32_t> imageLocations;
  for (const auto& key : MorvekDevUtil::imageKeys(0, PindleKeyMapUtil::makeLiteRemote(remoteOf(1, keys))))
    imageLocations.insert(key->location);
  EXPECT_EQ(imageLocations, (std::set<int32_t>{4, 6, 22, 23}));
  // A key whose codes the accessory cannot take leaves its location to the
  // next key of it.
  auto unreadable = keyOf(807);
  (*unreadable->infrareds())[0]->_infraredValue = Bytes{0x01};
  const auto second = PindleKeyMapUtil::locationKeyMapFromRemote(remoteOf(1, {unreadable, keyOf(828)}));
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (PindleKeyMapUtil::LocationMap{{6, 828}}));

  // With no keys to show, the answer is no map at all rather than an empty one, so callers must
  // test the result before they dereference it.
  EXPECT_FALSE(PindleKeyMapUtil::locationKeyMapFromRemote(remoteOf(1, {})));
  EXPECT_FALSE(PindleKeyMapUtil::locationKeyMapFromLiteRemote(nullptr));
}

// The map of user choices is keyed by location. A choice goes to the front of the list, but on a
// shared location such as 5 the priority table still adds its own candidate, here 1010, behind it.
TEST(PindleKeyMapUtilTest, CustomKeyComesFirstAtItsLocation) {
  const auto userKey = keyOf(-3);
  const auto remote = remoteOf(1, {keyOf(1010), userKey});
  // The user's choice as the key-map screen hands it over: a key record of
  // that type, without codes of its own.
  auto chosen = std::make_shared<MVIrKey>();
  chosen->_keyType = -3;
  PindleKeyMapUtil::CustomMap custom = {{5, chosen}};
  const auto lite = PindleKeyMapUtil::makeLiteRemote(remote, custom);
  ASSERT_TRUE(lite);
  EXPECT_EQ(placementOf(lite), (Placement{{-3, 5}, {1010, 5}}));
  // The custom entry copies the remote's own key, not the map's.
  ASSERT_EQ((*lite->keys)[0]->infrareds->size(), 1u);
  EXPECT_EQ(*(*(*lite->keys)[0]->infrareds)[0]->data, *(*userKey->infrareds())[0]->_infraredValue);

  // A custom key whose type the remote lacks places nothing.
  const auto none =
      PindleKeyMapUtil::makeLiteRemote(remoteOf(1, {keyOf(804)}), PindleKeyMapUtil::CustomMap{{5, keyOf(-9)}});
  // The unmatched choice for location 5 is skipped without failing the conversion, and 804 still
  // gets its usual place at 15.
  EXPECT_EQ(placementOf(none), (Placement{{804, 15}}));
}

// Unlike a shared location, one that comes from the key-type table is given up entirely once the
// user has filled it. 800 has no other place to go and drops out of the list.
TEST(PindleKeyMapUtilTest, CustomLocationIsNotTakenAgainByTheKeyTypeTable) {
  // 800 would go to 4, but the user put another key there.
  const auto remote = remoteOf(1, {keyOf(800), keyOf(-4)});
  const auto lite = PindleKeyMapUtil::makeLiteRemote(remote, PindleKeyMapUtil::CustomMap{{4, keyOf(-4)}});
  EXPECT_EQ(placementOf(lite), (Placement{{-4, 4}}));
}

// For machine type 2, both the template and the protocol of the keys decide the kind. A
// with-screen remote needs a nonzero protocol, which is copied to the result; the no-screen
// template works with protocol 0.
TEST(PindleKeyMapUtilTest, AirConditionerKinds) {
  const auto byProtocol =
      remoteOf(2, {keyOf(800, std::nullopt, 12), keyOf(811, std::nullopt, 12)}, MVRemoteUtil::kAirWithScreenTemplateId);
  const auto lite = PindleKeyMapUtil::makeLiteRemote(byProtocol);
  ASSERT_TRUE(lite);
  EXPECT_EQ(lite->kind, MVLiteRemote::kKindAirProtocol);
  EXPECT_EQ(lite->protocol, 12);
  EXPECT_EQ(placementOf(lite), (Placement{{800, 4}, {811, 11}}));

  const auto noScreen =
      PindleKeyMapUtil::makeLiteRemote(remoteOf(2, {keyOf(800)}, MVRemoteUtil::kAirNoScreenTemplateId));
  ASSERT_TRUE(noScreen);
  EXPECT_EQ(noScreen->kind, MVLiteRemote::kKindAirNoScreen);
  EXPECT_EQ(noScreen->protocol, 0);

  // With protocol 0, neither the with-screen template nor a missing template gives a usable kind,
  // so no compact remote comes back. Callers have to expect null here even though the remote has
  // keys.
  EXPECT_FALSE(PindleKeyMapUtil::makeLiteRemote(remoteOf(2, {keyOf(800)}, MVRemoteUtil::kAirWithScreenTemplateId)));
  EXPECT_FALSE(PindleKeyMapUtil::makeLiteRemote(remoteOf(2, {keyOf(800)})));

  // Protocol 12 on a key of machine type 1 is ignored: the kind stays keyed and the protocol stays
  // 0.
  const auto tv = PindleKeyMapUtil::makeLiteRemote(remoteOf(1, {keyOf(800, std::nullopt, 12)}));
  ASSERT_TRUE(tv);
  EXPECT_EQ(tv->kind, MVLiteRemote::kKindKeyed);
  EXPECT_EQ(tv->protocol, 0);
}

// A null remote is not treated like an air conditioner that cannot be converted: it yields an
// object with type 0, no id or name, and an empty key list that can be iterated.
TEST(PindleKeyMapUtilTest, MissingRemoteGivesAnEmptyCompactRemote) {
  const auto lite = PindleKeyMapUtil::makeLiteRemote(nullptr);
  ASSERT_TRUE(lite);
  EXPECT_EQ(lite->type, 0);
  EXPECT_FALSE(lite->_id);
  EXPECT_FALSE(lite->name);
  ASSERT_TRUE(lite->keys);
  EXPECT_TRUE(lite->keys->empty());
}

TEST(PindleKeyMapUtilTest, CompactKeyCopiesEveryCode) {
  struct Remark {
    std::optional<std::string> remark;
    int32_t mark;
  };
  // A lone a or b in either case gives 1 or 2, and leading digits give their number, so "12x"
  // becomes 12. Other text, such as "AB", and a missing remark give 0.
  const std::vector<Remark> remarks = {
      {"a", 1}, {"A", 1}, {"b", 2}, {"B", 2}, {"12x", 12}, {"7", 7}, {"c", 0}, {"AB", 0}, {"", 0}, {std::nullopt, 0},
  };
  auto key = std::make_shared<MVIrKey>();
  std::vector<std::shared_ptr<MVInfrared>> codes;
  for (size_t i = 0; i < remarks.size(); ++i) {
    // Each field gets a value that depends on the index, so swapped fields or reordered codes show
    // up. Code 3, for example, has type 903, frequency 36003, function 9 and data starting with 3.
    auto code = std::make_shared<MVInfrared>();
    code->_keyType = 900 + static_cast<int32_t>(i);
    code->_freq = 36000 + static_cast<int32_t>(i);
    code->_functionType = static_cast<int32_t>(i) * 3;
    code->_remarks = remarks[i].remark;
    code->_infraredValue = Bytes{static_cast<uint8_t>(i), 0xAA};
    codes.push_back(code);
  }
  key->setInfrareds(codes);

  // The type and location of the compact key come from the arguments; the source key's own type is
  // left unset here. The codes keep their own types.
  const auto lite = PindleKeyMapUtil::makeLiteKey(key, 807, 6);
  ASSERT_TRUE(lite);
  EXPECT_EQ(lite->type, 807);
  EXPECT_EQ(lite->location, 6);
  ASSERT_TRUE(lite->infrareds);
  ASSERT_EQ(lite->infrareds->size(), remarks.size());
  for (size_t i = 0; i < remarks.size(); ++i) {
    const auto& code = (*lite->infrareds)[i];
    EXPECT_EQ(code->mark, remarks[i].mark) << "remark " << remarks[i].remark.value_or("(none)");
    EXPECT_EQ(code->type, codes[i]->_keyType);
    EXPECT_EQ(code->freq, codes[i]->_freq);
    EXPECT_EQ(code->func, codes[i]->_functionType);
    EXPECT_EQ(code->data, codes[i]->_infraredValue);
  }
}

// A result of 0 means that the key has no location. The same key type can move with the machine
// type: 817 goes to 5 on type 7 but to 10 on type 1.
TEST(PindleKeyMapUtilTest, KeyTypeLocations) {
  struct Case {
    std::vector<int32_t> machineTypes;
    int32_t keyType;
    int32_t location;
  };
  const std::vector<Case> cases = {
      {{7}, 817, 5},
      {{1}, 817, 10},
      {{4, 6}, 822, 5},
      {{1}, 822, 24},
      {{-1, 0, 1, 2, 8, 13}, 1800, 12},
      {{-1, 0, 1, 2, 8, 13}, 802, 0},
      {{-1, 0, 1, 2, 8, 13}, 815, 0},
      {{1, 2}, 0, 48},
      {{1, 2}, 9, 57},
      {{1}, 805, 58},
  };
  for (const auto& c : cases) {
    for (const int32_t m : c.machineTypes) {
      EXPECT_EQ(PindleKeyMapUtil::mapKeyLocation(m, c.keyType), c.location) << "(" << m << ", " << c.keyType << ")";
    }
  }
}

// The function returns the candidate key types per location and writes the order of the locations
// to the vector. That order decides the head of the compact key list.
TEST(PindleKeyMapUtilTest, MultiLocationListOrder) {
  const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
      {1, {5, 24, 14, 13, 6, 7, 21}},
      {11, {5, 24, 14, 13, 6, 7, 21}},
      {2, {14, 15}},
      {4, {6, 7, 21}},
      {9, {6, 7, 21}},
      {8, {6, 7}},
      {-1, {6, 7}},
  };
  for (const auto& [m, order] : cases) {
    // The leftover 99 must vanish, which shows that the vector is replaced and not appended to.
    std::vector<int32_t> locations = {99};
    const auto candidates = PindleKeyMapUtil::getMultiLocationKeys(m, &locations);
    EXPECT_EQ(locations, order) << "machine type " << m;
    EXPECT_EQ(candidates.size(), order.size()) << "machine type " << m;
  }
  // The order vector is optional. On machine type 4, 813 leads the candidates for location 6,
  // which is why the projector case puts it ahead of 807.
  EXPECT_EQ(PindleKeyMapUtil::getMultiLocationKeys(4, nullptr).at(6), (std::vector<int32_t>{813, 807, 828, 830, 825}));
}

// Default maps need no remote. Machine types 8, 12 and -1 get a single entry, 800 at location 4.
TEST(PindleKeyMapUtilTest, DefaultMaps) {
  for (const int32_t m : {8, 12, -1}) {
    EXPECT_EQ(PindleKeyMapUtil::defaultLocationKeyMap(m), (PindleKeyMapUtil::LocationMap{{4, 800}})) << m;
  }
  const auto tv = PindleKeyMapUtil::defaultLocationKeyMap(1);
  // The 0 is the key type of digit 0, not an empty slot; a location without a default is absent
  // from the map, as 12 is.
  EXPECT_EQ(tv.at(48), 0);
  EXPECT_EQ(tv.at(58), 805);
  EXPECT_EQ(tv.at(16), 801);
  EXPECT_FALSE(tv.contains(12));
  const auto air = PindleKeyMapUtil::defaultLocationKeyMap(2);
  EXPECT_FALSE(air.contains(48));
  EXPECT_EQ(air.at(2), 832);
}

// The range runs past the listed machine types on both sides, so negative and larger values are
// checked to give false as well.
TEST(PindleKeyMapUtilTest, NumberLayerLabel) {
  for (int32_t m = -2; m <= 14; ++m) {
    const bool expected = m == 1 || m == 5 || m == 6 || m == 9 || m == 10;
    EXPECT_EQ(PindleKeyMapUtil::needShowFunctionKey(m), expected) << m;
  }
}

}  // namespace
