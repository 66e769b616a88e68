// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the 19 protocols of the 83 06, 35-bit pair, nibble pair,
// 8 + 19 byte, bit-count, value/complement pair and single-layout families
// added last: dispatch membership and routing, the new-remote entry counts,
// every key, unknown keys, out-of-range fields, extreme timer values and
// the carrier reset.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::newRemote;
using airtest::registered;

struct IdRow {
  uint16_t id;
  int newRemoteEntries;
};

const std::vector<IdRow>& idRows() {
  static const std::vector<IdRow> rows = {
      {698, 279}, {699, 99},  {700, 235}, {714, 439}, {718, 229}, {723, 229}, {733, 439},
      {734, 531}, {735, 595}, {743, 99},  {744, 439}, {747, 211}, {750, 203}, {751, 275},
      {758, 275}, {761, 197}, {764, 115}, {768, 343}, {769, 343},
  };
  return rows;
}

// On, cool, 26 degrees, fan level 1, wind_dir 0.
air_state c26(uint16_t id) {
  air_state s;
  s.protocol = id;
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  return s;
}

using Field = uint8_t air_state::*;

const std::vector<Field>& switches() {
  static const std::vector<Field> fields = {
      &air_state::wind_hor,     &air_state::wind_ver, &air_state::super_mode, &air_state::sleep,
      &air_state::aid_hot,      &air_state::timer,    &air_state::power_saving, &air_state::anion,
      &air_state::comfort,      &air_state::fresh_air, &air_state::light,     &air_state::wet,
      &air_state::mute,         &air_state::temp_disp,
  };
  return fields;
}

const std::vector<int>& allKeys() {
  static const std::vector<int> keys = {0,   -1,  800, 804, 811, 812, 832, 833, 834, 835, 870, 871,
                                        872, 873, 874, 875, 876, 877, 878, 879, 880, 881, 882, 883};
  return keys;
}

}  // namespace

TEST(AirMultiFrameFamiliesSweep, IdsAreInTheDispatchTableAndRouted) {
  ASSERT_EQ(idRows().size(), 19u);
  for (const IdRow& row : idRows()) {
    EXPECT_TRUE(airInDispatchTable(row.id)) << row.id;
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    ASSERT_NE(p, nullptr) << row.id;
    EXPECT_EQ(p->id, row.id);
    EXPECT_EQ(p->carrier, 0u) << row.id;
  }
}

TEST(AirMultiFrameFamiliesSweep, NeighboursOutsideTheTableGiveNoCode) {
  for (int id : {742, 746, 759, 760, 771}) {
    SCOPED_TRACE(id);
    uint32_t carrier = 7;
    IrTimingArray timings;
    timings.count = 5;
    IrBlobBuffer blob;
    blob.bytes[0] = 0x5A;
    EXPECT_EQ(encode_air_state(c26(static_cast<uint16_t>(id)), carrier, timings, blob), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
    EXPECT_EQ(blob.bytes[0], 0x5A);
  }
}

TEST(AirMultiFrameFamiliesSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;  // reported by IdsAreInTheDispatchTableAndRouted
    SCOPED_TRACE(row.id);
    uint32_t carrier = 5;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, 0u);
  }
}

// Every key in every mode and power value, and with each switch at 1, 2 and
// 255: a repeatable code without a carrier.
TEST(AirMultiFrameFamiliesSweep, EveryKeyInEveryModeGivesARepeatableCode) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (int key : allKeys())
      for (int mode : {0, 1, 2, 3, 4, 5})
        for (int power : {0, 1, 2}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.mode = static_cast<uint8_t>(mode);
          s.power = static_cast<uint8_t>(power);
          s.timer_value = 90;
          SCOPED_TRACE(describe(s));
          airtest::expectCode(0, s);
        }
    for (int key : allKeys())
      for (Field f : switches())
        for (int v : {1, 2, 255}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.timer_value = 90;
          s.*f = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s) + " switch value " + std::to_string(v));
          airtest::expectCode(0, s);
        }
  }
}

// A key the protocol does not name sends the frame of the state, like key 0.
TEST(AirMultiFrameFamiliesSweep, UnknownKeysSendTheStateFrame) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (int key : {-1, 1, 804, 899, 32767}) {
      if (row.id == 769 && key == 804) continue;  // 769 knows the mute key
      air_state a = c26(row.id);
      air_state b = a;
      b.current_key = static_cast<int16_t>(key);
      SCOPED_TRACE(describe(b));
      EXPECT_EQ(airtest::framesHex(a), airtest::framesHex(b));
    }
  }
}

// Every value a field can hold, timer values at the ends of the 32-bit range
// and negative minutes: a code inside the timing array.
TEST(AirMultiFrameFamiliesSweep, FieldWidthExtremesAndTimerValues) {
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 16, 17, 18, 30, 31, 32, 33, 99, 255}},
      {&air_state::mode, {5, 6, 255}},
      {&air_state::wind_amount, {3, 5, 255}},
      {&air_state::wind_dir, {4, 255}},
      {&air_state::power, {2, 255}},
  };
  for (Field f : switches()) bad.push_back({f, {2, 3, 128, 255}});
  const std::vector<int32_t> timers = {INT32_MIN, -1, 0, 1, 29, 30, 59, 60, 629, 630, 659, 660, 749, 750,
                                       1439,      1440, 65535, 65536, 1048576, INT32_MAX};
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (int key : {0, airkey::kPower, airkey::kTimer, airkey::kSleep, airkey::kWindDir})
      for (const Bad& b : bad)
        for (int v : b.values) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.timer_value = 90;
          s.*(b.field) = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(0, s);
        }
    for (int32_t t : timers)
      for (int power : {0, 1, 2, 255}) {
        air_state s = c26(row.id);
        s.current_key = airkey::kTimer;
        s.timer_value = t;
        s.power = static_cast<uint8_t>(power);
        SCOPED_TRACE(describe(s) + " timer " + std::to_string(t));
        airtest::expectCode(0, s);
      }
  }
}

// No timer is encoded for negative or zero minutes, nor for the timer switch
// without a timer press.
TEST(AirMultiFrameFamiliesSweep, NoTimerWithoutMinutes) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (int32_t t : {INT32_MIN, -1, 0}) {
      air_state withKey = c26(row.id);
      withKey.current_key = airkey::kTimer;
      withKey.timer_value = t;
      air_state plain = c26(row.id);
      plain.current_key = 0;
      if (row.id == 768 || row.id == 769) continue;  // the timer key carries a key code of its own
      SCOPED_TRACE(describe(withKey));
      EXPECT_EQ(airtest::framesHex(withKey), airtest::framesHex(plain));
    }
    air_state sw = c26(row.id);
    sw.timer = 1;
    sw.timer_value = 600;
    EXPECT_EQ(airtest::framesHex(sw), airtest::framesHex(c26(row.id))) << row.id;
  }
}

// A carrier stored by an earlier call never leaks into these results.
TEST(AirMultiFrameFamiliesSweep, CarrierIsResetBetweenCalls) {
  IrTimingArray timings;
  IrBlobBuffer blob;
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    uint32_t carrier = 0;
    ASSERT_GT(encode_air_state(c26(680), carrier, timings, blob), 0);
    ASSERT_EQ(carrier, 37400u);
    EXPECT_GE(encode_air_state(c26(row.id), carrier, timings, blob), 32) << row.id;
    EXPECT_EQ(carrier, 0u) << row.id;
  }
}
