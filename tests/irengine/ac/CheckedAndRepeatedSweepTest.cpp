// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the check-summed, complement-pair, repeated-frame and
// other-coding protocols: each id is in the dispatch table and registered,
// the new-remote state gives its known entry count, every key and every
// out-of-range field value gives a code, and encoding is repeatable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::newRemote;
using airtest::registered;

// Runs a list of protocols through broad input instead of single worked examples. One table gives
// each id its entry count for a newly added remote and its carrier, and every test walks that
// table. The tests look the ids up, compare the counts, then try keys and out-of-range fields
// through airtest::expectCode, which wants a code of at least 32, a bounded entry array, the row's
// carrier and equal entries on a second call.
struct IdRow {
  uint16_t id;
  int newRemoteEntries;
  uint32_t carrier;
};

const std::vector<IdRow>& idRows() {
  // Built on the first call and shared by reference, so the tests see the same rows.
  static const std::vector<IdRow> rows = {
      {278, 101, 0}, {279, 101, 0}, {283, 101, 0}, {291, 195, 0}, {296, 101, 0}, {301, 195, 0}, {309, 101, 0},
      {310, 229, 0}, {316, 115, 0}, {323, 129, 0}, {329, 227, 39500}, {330, 133, 0}, {332, 211, 0}, {339, 227, 0},
      {343, 99, 0},  {350, 275, 0}, {351, 227, 0}, {352, 101, 0}, {356, 101, 0}, {357, 227, 0}, {358, 101, 0},
      {359, 227, 0}, {373, 195, 0}, {377, 275, 0}, {379, 227, 0}, {393, 227, 0}, {396, 243, 0}, {398, 227, 0},
      {404, 211, 0}, {289, 99, 0},  {294, 115, 0}, {305, 235, 0}, {306, 235, 0}, {314, 271, 0}, {319, 271, 0},
      {320, 125, 0}, {322, 59, 0},  {333, 263, 0}, {335, 109, 0}, {340, 144, 0}, {344, 199, 38500}, {348, 199, 0},
      {360, 271, 0}, {362, 271, 0}, {366, 199, 0}, {369, 99, 0},  {378, 115, 0}, {381, 271, 0}, {387, 109, 0},
      {388, 199, 0}, {390, 235, 0}, {391, 223, 0}, {395, 98, 0},  {397, 167, 0}, {399, 115, 0}, {405, 58, 0},
  };
  return rows;
}

}  // namespace

TEST(AirCheckedRepeatedSweep, EveryIdIsInTheDispatchTableAndRegistered) {
  // Pins the size of the table, so a row dropped by mistake stops the test instead of quietly
  // narrowing the sweep.
  ASSERT_EQ(idRows().size(), 56u);
  for (const IdRow& row : idRows()) {
    EXPECT_TRUE(airInDispatchTable(row.id)) << row.id;
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    // Fatal because the next line reads through the pointer.
    ASSERT_NE(p, nullptr) << row.id;
    EXPECT_EQ(p->id, row.id);
  }
}

TEST(AirCheckedRepeatedSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    uint32_t carrier = 0;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, row.carrier);
  }
}

TEST(AirCheckedRepeatedSweep, EveryKeyGivesARepeatableCode) {
  struct KeyCase {
    int key;
    int power;    // -1: keep the base state's
    int windDir;  // -1: keep
  };
  // Powering on and off and the wind directions 0 and 1 are separate cases, since a key may choose
  // another frame by those fields.
  const std::vector<KeyCase> keys = {
      {811, -1, -1}, {800, 0, -1}, {800, 1, -1}, {882, -1, -1}, {883, -1, -1}, {870, -1, 0}, {870, -1, 1},
  };
  for (const IdRow& row : idRows()) {
    air_state c26 = airtest::c26(row.id);
    c26.wind_amount = 0;
    airtest::expectCode(row.carrier, newRemote(row.id));
    for (const KeyCase& k : keys) {
      air_state s = c26;
      s.current_key = static_cast<int16_t>(k.key);
      // The sign has to be tested before the cast: as a uint8_t, -1 would become 255.
      if (k.power >= 0) s.power = static_cast<uint8_t>(k.power);
      if (k.windDir >= 0) s.wind_dir = static_cast<uint8_t>(k.windDir);
      SCOPED_TRACE(describe(s));
      airtest::expectCode(row.carrier, s);
    }
  }
}

TEST(AirCheckedRepeatedSweep, OutOfRangeFieldsStillGiveACode) {
  using Field = uint8_t air_state::*;
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  // With 14 bad values, 7 keys and 56 ids the loops below try 5488 states.
  const std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 99, 100, 255}}, {&air_state::mode, {5, 255}},
      {&air_state::wind_amount, {3, 255}},           {&air_state::wind_dir, {4, 255}},
      {&air_state::power, {2, 255}},
  };
  for (const IdRow& row : idRows())
    for (int key : {0, 804, -1, 800, 870, 882, 883})
      for (const Bad& b : bad)
        for (int v : b.values) {
          // Starts from a fresh state for each value, so just one field is out of range at a time
          // and a failure points to it.
          air_state s = airtest::c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.*(b.field) = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(row.carrier, s);
        }
}
