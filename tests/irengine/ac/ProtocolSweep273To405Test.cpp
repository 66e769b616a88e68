// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the 92 protocols 273 to 405: each id is in the dispatch table and
// registered, the new-remote state gives its known entry count, every key and
// every out-of-range field value gives a bounded, repeatable code with the
// protocol's carrier.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::newRemote;
using airtest::registered;

// Entry count of the new-remote state -> ids.
const std::map<int, std::vector<uint16_t>>& countsByEntries() {
  // The map key is the number of timing entries and the value lists the ids that give it, so 273
  // under 179 means its new-remote code must have 179 entries. The table is built on the first
  // call and lives until the program ends, which keeps the returned reference valid for the
  // callers' loops.
  static const std::map<int, std::vector<uint16_t>> m = {
      {58, {405}},
      {59, {394, 400, 322}},
      {67, {365, 367, 336}},
      {73, {337}},
      {79, {355}},
      {83, {284, 285, 298, 353, 385, 386, 402}},
      {98, {395}},
      {99, {281, 289, 343, 369}},
      {101, {278, 279, 283, 296, 309, 342, 352, 356, 358}},
      {107, {346}},
      {109, {335, 387}},
      {115, {294, 316, 354, 378, 399}},
      {125, {320}},
      {129, {323}},
      {131, {299}},
      {133, {330}},
      {135, {328}},
      {144, {340}},
      {147, {286, 349, 363, 376, 380}},
      {167, {321, 397}},
      {171, {274, 275, 292, 341, 370, 372, 375}},
      {179, {273}},
      {195, {288, 291, 301, 373}},
      {199, {344, 348, 366, 388}},
      {211, {303, 332, 404}},
      {223, {391}},
      {227, {329, 339, 351, 357, 359, 379, 393, 398}},
      {229, {310}},
      {235, {305, 306, 390}},
      {243, {396}},
      {263, {333}},
      {271, {314, 319, 360, 362, 381}},
      {275, {350, 377}},
  };
  return m;
}

// The ids come out in order of entry count, not of id, so the list opens 405, 394, 400, 322.
// Duplicates are kept, which the size checks in the first test rely on.
std::vector<uint16_t> allIds() {
  std::vector<uint16_t> ids;
  for (const auto& [entries, list] : countsByEntries()) ids.insert(ids.end(), list.begin(), list.end());
  return ids;
}

// Expected carrier, 0 for ids without a value of their own. Both the registry entry and the
// encoded result are compared with it, so a changed carrier has to be entered here too.
uint32_t carrierOf(uint16_t id) {
  switch (id) {
    case 329: return 39500;
    case 342: return 38500;
    case 344: return 38500;
    default: return 0;
  }
}

void expectCode(const air_state& s) {
  SCOPED_TRACE(describe(s));
  airtest::expectCode(carrierOf(s.protocol), s);
}

}  // namespace

TEST(AirProtocolSweep273To405, EveryIdIsInTheDispatchTable) {
  const std::vector<uint16_t> ids = allIds();
  ASSERT_EQ(ids.size(), 92u);
  // A set drops repeats: if one id were listed twice in place of another, the vector would still
  // hold 92 but the set only 91.
  ASSERT_EQ(std::set<uint16_t>(ids.begin(), ids.end()).size(), 92u);
  for (uint16_t id : ids) EXPECT_TRUE(airInDispatchTable(id)) << id;
}

TEST(AirProtocolSweep273To405, EveryIdIsRegistered) {
  for (uint16_t id : allIds()) {
    const AirProtocol* p = airProtocolRegistry().find(id);
    // ASSERT_NE leaves the test at the first id not found, because the next lines dereference p.
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->id, id);
    EXPECT_EQ(p->carrier, carrierOf(id)) << id;
  }
}

TEST(AirProtocolSweep273To405, NewRemoteEntryCounts) {
  for (const auto& [entries, ids] : countsByEntries())
    for (uint16_t id : ids) {
      if (!registered(id)) continue;  // reported by EveryIdIsRegistered
      SCOPED_TRACE(id);
      uint32_t carrier = 0;
      EXPECT_EQ(air_timings(newRemote(id), &carrier).count, entries);
      EXPECT_EQ(carrier, carrierOf(id));
    }
}

TEST(AirProtocolSweep273To405, EveryKeyGivesARepeatableCode) {
  // -1 can mark a field to leave alone because these are ints; a uint8_t would turn it into 255.
  struct KeyCase {
    int key;
    int power;    // -1: keep
    int windDir;  // -1: keep
  };
  const std::vector<KeyCase> keys = {
      {811, -1, -1}, {800, 0, -1}, {800, 1, -1}, {882, -1, -1}, {883, -1, -1}, {870, -1, 0}, {870, -1, 1},
  };
  for (uint16_t id : allIds()) {
    if (!registered(id)) continue;
    expectCode(newRemote(id));
    air_state base = airtest::c26(id);
    base.wind_amount = 0;
    for (const KeyCase& k : keys) {
      // Each case starts from a copy of base, so the power set for key 800 does not carry over to
      // 882 or 870.
      air_state s = base;
      s.current_key = static_cast<int16_t>(k.key);
      if (k.power >= 0) s.power = static_cast<uint8_t>(k.power);
      if (k.windDir >= 0) s.wind_dir = static_cast<uint8_t>(k.windDir);
      expectCode(s);
    }
  }
}

TEST(AirProtocolSweep273To405, OutOfRangeFieldsStillGiveACode) {
  using Field = uint8_t air_state::*;
  // A pointer to member names the field, so one loop can write the listed values to different
  // fields of a state.
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  const std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 99, 100, 255}},
      {&air_state::mode, {5, 255}},
      {&air_state::wind_amount, {3, 255}},
      {&air_state::wind_dir, {4, 255}},
      {&air_state::power, {2, 255}},
  };
  for (uint16_t id : allIds()) {
    if (!registered(id)) continue;
    // 0, 804 and -1 lead to the frame of the state, as UnknownKeysSendTheStateFrame checks; 800
    // and 870 come from the key sweep. With 14 field values that makes 70 states per id.
    for (int key : {0, 804, -1, 800, 870})
      for (const Bad& b : bad)
        for (int v : b.values) {
          // Built anew for each value, so just one field is out of range at a time.
          air_state s = airtest::c26(id);
          s.current_key = static_cast<int16_t>(key);
          s.*(b.field) = static_cast<uint8_t>(v);
          expectCode(s);
        }
  }
}

// A key a protocol does not name sends the frame of the state.
TEST(AirProtocolSweep273To405, UnknownKeysSendTheStateFrame) {
  for (uint16_t id : allIds()) {
    if (!registered(id)) continue;
    SCOPED_TRACE(id);
    air_state a = airtest::c26(id);
    a.current_key = 0;
    for (int k : {804, -1}) {
      air_state b = a;
      b.current_key = static_cast<int16_t>(k);
      EXPECT_EQ(airtest::framesHex(b), airtest::framesHex(a));
    }
  }
}
