// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "IrDbTestUtil.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "model/MVInfrared.h"

using namespace ir;
using namespace irdbtest;

namespace {

// Lists the key types in the order of the remote. Comparing whole lists therefore checks order and
// count as well as content. A remote without a key list gives an empty result.
std::vector<int> keyTypes(const std::shared_ptr<MVRemote>& r) {
  std::vector<int> out;
  const auto keys = r->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
  for (const auto& k : keys) out.push_back(k->_keyType);
  return out;
}

// An absent code list and an empty one look the same here. Callers that index the result rely on
// the key having a code.
std::vector<std::shared_ptr<MVInfrared>> codesOf(const std::shared_ptr<MVIrKey>& k) {
  return k->infrareds().value_or(std::vector<std::shared_ptr<MVInfrared>>{});
}

}  // namespace

// The fixture plus remotes with the four arrows and menu but no OK key in
// kinds 0 and 7 (kind 1 has one already).
class Download : public IrDbTest {
 protected:
  IrDbTables makeTables() override {
    IrDbTables t = fixtureTables();
    IrDbBuilder b;
    // The builder starts from a copy of the shared fixture, so its ids stay valid and the new sets
    // and groups are added to it.
    b.tables() = t;
    IrDbKeySet arrows;
    // 822 is the menu key. 817, the OK key, is left out on purpose, because its absence is what
    // the OK key test needs.
    for (int16_t k : {818, 819, 820, 821, 822}) arrows.plain.push_back({k, 0});
    b.remote7(1, kAcme, arrows);
    const int ks = b.keySet(0, 1, arrows);
    // The group refers to its key set by the index that keySet() has just returned, so the set
    // must be added first. The OK key test reaches this group as group 2 of machine type 1.
    b.group(0, 1, {0, 1, kAcme, 1, {static_cast<uint16_t>(ks)}, {}});
    return b.build();
  }
};

TEST_F(Download, Kind7RemoteWithAllKeyLists) {
  // The last argument comes back as _langue below. 2 is passed so that it can be told from the 0
  // used in most other calls.
  auto r = db_->downloadReomte(id7(1, kSonyId, 1), std::nullopt, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->_id, id7(1, kSonyId, 1));
  EXPECT_EQ(r->_model_id, std::string(kIrDbMachineTypeTable[1].modelId));
  EXPECT_EQ(r->_author_id, "11111111111111111111111111111111");
  EXPECT_EQ(r->_langue, 2);
  EXPECT_EQ(r->_usedTimes, 5);
  EXPECT_EQ(r->_source, 2);
  // Checked first because the machine is dereferenced in the lines that follow.
  ASSERT_TRUE(r->_machine_id);
  auto m = r->machine();
  EXPECT_EQ(m->_machineType, 1);
  EXPECT_EQ(m->_serialnumber, "BRAVIA X90");
  EXPECT_EQ(m->_brand_number, brandNumber(kSony));
  ASSERT_TRUE(m->brand());
  EXPECT_EQ(m->brand()->_brand_en, "Sony");
  // plain, named, toggle, named toggle
  EXPECT_EQ(keyTypes(r), (std::vector<int>{800, 809, -101, 804, -102}));
  const auto keys = *r->keys();
  EXPECT_EQ(keys[2]->_displayText, "Subtitle");
  EXPECT_EQ(keys[4]->_displayText, "Mute");
  for (const auto& k : keys) EXPECT_EQ(k->_controller_id, r->_id);
  // A toggle key carries two codes, marked A and B, while the test key list further down keeps
  // just the first.
  EXPECT_EQ(codesOf(keys[3]).size(), 2u);
  EXPECT_EQ(codesOf(keys[3])[0]->_remarks, "A");
  EXPECT_EQ(codesOf(keys[3])[1]->_remarks, "B");
  EXPECT_EQ(codesOf(keys[0])[0]->_freq, 38400);  // carrier list entry 0
  // Codes point back to their key, just as the keys point back to their remote through
  // _controller_id.
  EXPECT_EQ(codesOf(keys[0])[0]->_key_id, keys[0]->_id);
}

TEST_F(Download, CameraOfSource4TakesTheCameraModelId) {
  auto a = db_->downloadReomte(id7(7, kSonyId, 1), std::nullopt, 0);
  auto b = db_->downloadReomte(id7(7, kSonyId, 2), std::nullopt, 0);
  ASSERT_TRUE(a && b);
  // Both ids are for machine type 7, and only the sub id differs. The model id therefore can't be
  // taken from the machine type table alone.
  EXPECT_EQ(a->_model_id, std::string(kIrDbCameraModelId));
  EXPECT_EQ(b->_model_id, std::string(kIrDbMachineTypeTable[7].modelId));
}

TEST_F(Download, SameIdTwiceGivesEqualCodesWithFreshMarks) {
  // One id of each kind, 7, 0 and 1.
  for (const std::string& id : {id7(1, kSonyId, 1), id0(1, 0, 0, kSony), id1(5, 0, 0, kSony)}) {
    SCOPED_TRACE(id);
    auto a = db_->downloadReomte(id, std::nullopt, 0);
    auto b = db_->downloadReomte(id, std::nullopt, 0);
    ASSERT_TRUE(a && b);
    const auto ka = *a->keys(), kb = *b->keys();
    // Also protects the indexed access in the loop, and the same holds for the code counts below.
    ASSERT_EQ(ka.size(), kb.size());
    for (size_t i = 0; i < ka.size(); ++i) {
      const auto ca = codesOf(ka[i]), cb = codesOf(kb[i]);
      ASSERT_EQ(ca.size(), cb.size());
      for (size_t j = 0; j < ca.size(); ++j) {
        EXPECT_EQ(timingsOf(ca[j]->_infraredValue), timingsOf(cb[j]->_infraredValue));
        // Without this check two codes that can't be decoded would both give empty timings and
        // count as equal.
        EXPECT_FALSE(timingsOf(ca[j]->_infraredValue).empty());
        // The mark and the record id are made anew for each download, so neither can be used to
        // tell whether two codes are the same signal.
        EXPECT_NE(ca[j]->_ir_mark, cb[j]->_ir_mark);
        EXPECT_NE(ca[j]->_id, cb[j]->_id);
      }
    }
  }
}

TEST_F(Download, AirConditionerKeysCarryOnlyDefaultCodes) {
  auto r = db_->downloadReomte(id0(2, 0, 680, kOther), std::nullopt, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->_model_id, std::string(kIrDbMachineTypeTable[2].modelId));
  EXPECT_EQ(r->machine()->_machineType, 2);
  EXPECT_EQ(r->machine()->_serialnumber, "AC-7");
  EXPECT_EQ(keyTypes(r), (std::vector<int>{800, 832, 811, 812, 833, 870, 834, 835, 871, 872, 873, 876}));
  for (const auto& k : r->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})) {
    EXPECT_EQ(k->_protocol, 680);
    auto codes = codesOf(k);
    ASSERT_EQ(codes.size(), 1u);
    // The code is present but is flagged by its function type as one that belongs to an
    // air-conditioner protocol.
    EXPECT_EQ(codes[0]->_functionType, MVInfrared::kProtocolAirCodeFunctionType);
  }
  // Protocols below 680 use key set 0.
  auto low = db_->downloadReomte(id0(2, 0, 21, kOther), std::nullopt, 0);
  ASSERT_TRUE(low);
  // These are the first six keys of the list for 680, in the same order.
  EXPECT_EQ(keyTypes(low), (std::vector<int>{800, 832, 811, 812, 833, 870}));
}

TEST_F(Download, OkKeyAddedAfterMenuOnlyForKind1) {
  struct Case {
    std::string id;
    bool gainsOk;
  };
  const Case cases[] = {
      {id1(5, 0, 0, kSony), true},   // 818-822, no 817
      {id1(5, 0, 1, kSony), false},  // has its own 817
      {id7(1, kAcmeId, 1), false},
      {id0(1, 2, 0, kAcme), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto r = db_->downloadReomte(c.id, std::nullopt, 0);
    ASSERT_TRUE(r);
    auto types = keyTypes(r);
    // The menu key is the anchor. If it were missing, menu + 1 below would step past the end, so
    // the test stops first.
    auto menu = std::find(types.begin(), types.end(), 822);
    ASSERT_NE(menu, types.end());
    // The end is tested before the next entry is read, since menu may be the last key.
    const bool okAfterMenu = menu + 1 != types.end() && *(menu + 1) == 817;
    EXPECT_EQ(okAfterMenu, c.gainsOk);
    if (c.gainsOk) {
      const auto keys = *r->keys();
      const size_t at = static_cast<size_t>(menu - types.begin());
      // The added OK key sends the same signal as the menu key before it.
      EXPECT_EQ(timingsOf(codesOf(keys[at])[0]->_infraredValue), timingsOf(codesOf(keys[at + 1])[0]->_infraredValue));
    }
  }
}

TEST_F(Download, Kind1CarriersFromTheKeySetWord) {
  auto plainDefault = db_->downloadReomte(id1(5, 0, 0, kSony), std::nullopt, 0);
  auto withList = db_->downloadReomte(id1(5, 0, 1, kSony), std::nullopt, 0);
  ASSERT_TRUE(plainDefault && withList);
  // Without a carrier list the frequency falls back to 38000.
  EXPECT_EQ(codesOf((*plainDefault->keys())[0])[0]->_freq, 38000);
  const auto keys = *withList->keys();
  EXPECT_EQ(codesOf(keys[0])[0]->_freq, 38400);      // list entry 0 -> index 1
  EXPECT_EQ(codesOf(keys.back())[0]->_freq, 20000);  // list entry 6 -> index 2
}

TEST_F(Download, BadIdsGiveNil) {
  // Each id is wrong in one way, and both downloadReomte and getTestKeys must refuse it with an
  // empty result. An id can be well formed and its group can exist, and it is still refused if the
  // brand is not that group's, as with kAcme in group 0.
  const std::optional<std::string> cases[] = {
      std::nullopt,
      std::string(),
      std::string("not an id"),
      id0(2, 0, 5, kOther),  // 5 is below the member count but not a member protocol
      id0(2, 0, 770, kOther),
      id0(1, 9, 0, kSony),   // group past the groups
      id0(1, 0, 2, kSony),   // position past the members
      id0(1, 0, 0, kAcme),   // brand index of another group
      id0(3, 0, 0, kSony),   // no kind-0 fan collection
      id0(12, 0, 0, kSony),  // no such machine type
      id7(1, kSonyId, 9),    // no such sub id
      id7(1, 4321, 1),       // unknown brand id -> brand row 0 has no such remote
      formatRemoteId({2, 1, 0, 0, 0, 1}),
      formatRemoteId({0, 1, 0, 0, 0, 0xFFF}),  // brand index past the rows
  };
  for (const auto& id : cases) {
    SCOPED_TRACE(id.value_or("(none)"));
    EXPECT_FALSE(db_->downloadReomte(id, std::nullopt, 0));
    EXPECT_FALSE(db_->getTestKeys(id));
  }
}

TEST_F(Download, SpecialAirRemote) {
  char id[24];
  // Special ids are written as 16 hex digits with leading zeros, and the buffer of 24 leaves room
  // for the terminator. The cast makes the argument match the format whatever integer type
  // kSpecialId has.
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(kSpecialId));
  auto r = db_->downloadReomte(std::string(id), std::nullopt, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->_model_id, std::string(kIrDbSpecialAirModelId));
  EXPECT_EQ(r->_usedTimes, 7);
  EXPECT_EQ(r->machine()->_machineType, 2);
  EXPECT_EQ(r->machine()->_serialnumber, "mvnsa0200010000");
  EXPECT_EQ(r->machine()->_brand_number, brandNumber(kSony));
  EXPECT_EQ(keyTypes(r), (std::vector<int>{800, 832, -101}));
  const auto keys = *r->keys();
  // The negative key type stands for a key with its own name, so the label has to come from the
  // display text.
  EXPECT_EQ(keys[2]->_displayText, "制冷");
  auto power = codesOf(keys[0]);
  ASSERT_EQ(power.size(), 1u);
  EXPECT_EQ(power[0]->_freq, 38000);
  // The mark stays 0 here, unlike the fresh marks of the ordinary remotes above.
  EXPECT_EQ(power[0]->_ir_mark, 0);
  auto t = timingsOf(power[0]->_infraredValue);
  // Keeps the iterator range in the next line inside the list.
  ASSERT_GE(t.size(), 5u);
  // The power code begins with a long lead, 9008 and -4496, before its bits. The second key's code
  // starts directly with 560 and -560.
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 5), (std::vector<int32_t>{9008, -4496, 560, -1696, 560}));
  auto t2 = timingsOf(codesOf(keys[1])[0]->_infraredValue);
  ASSERT_GE(t2.size(), 7u);
  EXPECT_EQ(std::vector<int32_t>(t2.begin(), t2.begin() + 7),
            (std::vector<int32_t>{560, -560, 560, -1696, 560, -1696, 560}));
}

TEST_F(Download, SpecialBlockThatDoesNotOpenGivesNil) {
  IrDbTables t = fixtureTables();
  // Replaces the block with 48 equal bytes that can't be opened, while the entry itself stays in
  // the table.
  t.specials[0].block.assign(48, 0x5A);
  // The changed tables stay in force until scope is destroyed at the end of the test, so it must
  // live through both calls below.
  ScopedIrDbTables scope(std::move(t));
  char id[24];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(kSpecialId));
  EXPECT_FALSE(db_->downloadReomte(std::string(id), std::nullopt, 0));
  // Either an absent list or an empty one is accepted here.
  EXPECT_FALSE(db_->getNoScreenAirRemotes(brandNumber(kSony)).value_or(std::vector<std::shared_ptr<MVRemote>>{}).size());
}

TEST_F(Download, NoScreenAirRemotesOfABrand) {
  // Without a special remote for the brand the list is absent and not empty, and the same goes for
  // an unknown or missing brand number.
  EXPECT_FALSE(db_->getNoScreenAirRemotes(brandNumber(kAcme)));
  EXPECT_FALSE(db_->getNoScreenAirRemotes(std::string("ffffffffffffffffffffffffffffffff")));
  EXPECT_FALSE(db_->getNoScreenAirRemotes(std::nullopt));
  auto list = db_->getNoScreenAirRemotes(brandNumber(kSony));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  const auto& r = (*list)[0];
  EXPECT_EQ(r->_id, "3000000000000001");
  EXPECT_EQ(r->_usedTimes, 7);
  // These entries are lighter than a full download: they have no machine, and the named key -101
  // is missing from their keys.
  EXPECT_FALSE(r->_machine_id);
  EXPECT_EQ(keyTypes(r), (std::vector<int>{832, 800}));  // test-key order
}

TEST_F(Download, TestKeys) {
  auto tv = db_->getTestKeys(id0(1, 0, 0, kSony));
  ASSERT_TRUE(tv);
  std::vector<int> types;
  for (const auto& k : *tv) {
    types.push_back(k->_keyType);
    // At most one code per key is given for testing, even where the full remote has two.
    EXPECT_LE(codesOf(k).size(), 1u);
  }
  // The keys come in test order, which differs from the download order; 809 comes before 800 here.
  EXPECT_EQ(types, (std::vector<int>{809, 807, 800, 804}));
  EXPECT_EQ(codesOf((*tv)[3])[0]->_remarks, "A");  // only the first code of the toggle key

  EXPECT_FALSE(db_->getTestKeys(id0(4, 0, 4, kSony)));  // an excluded key set
  auto pj = db_->getTestKeys(id0(4, 0, 0, kSony));
  ASSERT_TRUE(pj);
  EXPECT_EQ(pj->size(), 1u);

  auto air = db_->getTestKeys(id0(2, 0, 742, kOther));
  ASSERT_TRUE(air);
  std::vector<int> airTypes;
  for (const auto& k : *air) {
    airTypes.push_back(k->_keyType);
    EXPECT_EQ(k->_protocol, 742);
    // Air-conditioner test keys carry the protocol but no codes, whereas the downloaded remote has
    // one default code per key.
    EXPECT_TRUE(codesOf(k).empty());
  }
  EXPECT_EQ(airTypes, (std::vector<int>{832, 811, 800, 812}));

  auto cam = db_->getTestKeys(id7(7, kSonyId, 1));
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->size(), 6u);
}
