// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the 85 protocols 407 to 697: each id is in the dispatch table
// and registered, the new-remote state gives its known entry count, every
// key (with the switches and the timer) and every out-of-range field value
// gives a repeatable code with the protocol's carrier.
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

// Expected results for one protocol. `carrier` is what the encoder must store through its out
// parameter; it is 0 in every row except 461, 500, 680 and 681.
struct IdRow {
  uint16_t id;
  int newRemoteEntries;
  uint32_t carrier;
};

// Drives the loops over known protocols. The static vector is built on the first call and returned
// by reference, so the tests share one copy. A new protocol needs a row here and a higher count in
// the dispatch table test.
const std::vector<IdRow>& idRows() {
  static const std::vector<IdRow> rows = {
      {407, 131, 0}, {408, 99, 0},  {432, 83, 0},  {433, 37, 0},  {434, 59, 0},  {435, 227, 0},     {436, 211, 0},
      {437, 227, 0}, {438, 115, 0}, {439, 53, 0},  {440, 107, 0}, {441, 37, 0},  {442, 109, 0},     {443, 129, 0},
      {444, 129, 0}, {445, 51, 0},  {446, 83, 0},  {447, 227, 0}, {448, 115, 0}, {449, 117, 0},     {451, 227, 0},
      {452, 171, 0}, {453, 195, 0}, {454, 83, 0},  {456, 101, 0}, {457, 171, 0}, {459, 195, 0},     {460, 275, 0},
      {461, 227, 38900}, {464, 99, 0}, {465, 147, 0}, {466, 195, 0}, {467, 75, 0}, {468, 53, 0},    {469, 211, 0},
      {470, 179, 0}, {471, 133, 0}, {472, 165, 0}, {473, 73, 0},  {474, 59, 0},  {476, 115, 0},     {478, 99, 0},
      {479, 139, 0}, {480, 95, 0},  {482, 199, 0}, {484, 399, 0}, {485, 199, 0}, {486, 211, 0},     {487, 229, 0},
      {488, 201, 0}, {490, 271, 0}, {491, 171, 0}, {492, 91, 0},  {493, 149, 0}, {494, 131, 0},     {496, 271, 0},
      {497, 73, 0},  {498, 91, 0},  {499, 135, 0}, {500, 131, 38500}, {501, 231, 0}, {507, 125, 0}, {508, 439, 0},
      {509, 439, 0}, {532, 101, 0}, {579, 101, 0}, {679, 101, 0}, {680, 139, 37400}, {681, 227, 39500},
      {682, 73, 0},  {683, 199, 0}, {684, 199, 0}, {685, 211, 0}, {686, 211, 0}, {687, 243, 0},     {688, 243, 0},
      {689, 583, 0}, {690, 149, 0}, {691, 439, 0}, {692, 275, 0}, {693, 115, 0}, {694, 583, 0},     {695, 147, 0},
      {696, 229, 0}, {697, 99, 0},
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

// The switches a key toggles; set to 1 with the key in the sweep.
const std::vector<Field>& switches() {
  // Pointers to members let a loop write the chosen switch through s.*(field). The out-of-range
  // test walks this list; the key sweep names its switches itself, so an entry added here does not
  // add a key case there.
  static const std::vector<Field> fields = {
      &air_state::wind_hor, &air_state::wind_ver,   &air_state::super_mode, &air_state::sleep,
      &air_state::aid_hot,  &air_state::timer,      &air_state::power_saving, &air_state::anion,
      &air_state::comfort,  &air_state::fresh_air,  &air_state::light,      &air_state::wet,
      &air_state::mute,
  };
  return fields;
}

}  // namespace

TEST(AirLateFamiliesSweep, EveryIdIsInTheDispatchTable) {
  // Pinning the size catches a row lost from the table. Without it the sweeps would run over fewer
  // protocols and still pass.
  ASSERT_EQ(idRows().size(), 85u);
  for (const IdRow& row : idRows()) EXPECT_TRUE(airInDispatchTable(row.id)) << row.id;
}

TEST(AirLateFamiliesSweep, EveryIdIsRegistered) {
  for (const IdRow& row : idRows()) {
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    // An ASSERT, because the next check dereferences p. The first unregistered id therefore ends
    // the test, and later ids are not looked at.
    ASSERT_NE(p, nullptr) << row.id;
    EXPECT_EQ(p->id, row.id);
  }
}

TEST(AirLateFamiliesSweep, IdsBetweenThemGiveNoCode) {
  for (int id : {406, 409, 431, 450, 455, 458, 462, 463, 475, 477, 481, 506}) {
    SCOPED_TRACE(id);
    air_state s = c26(static_cast<uint16_t>(id));
    // Starts non-zero so that the check for 0 shows the encoder resets the carrier even when it
    // returns no code.
    uint32_t carrier = 7;
    IrTimingArray timings;
    IrBlobBuffer blob;
    EXPECT_EQ(encode_air_state(s, carrier, timings, blob), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
  }
}

TEST(AirLateFamiliesSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;  // reported by EveryIdIsRegistered
    SCOPED_TRACE(row.id);
    uint32_t carrier = 0;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, row.carrier);
  }
}

TEST(AirLateFamiliesSweep, EveryKeyGivesARepeatableCode) {
  // The cases below fill this by position, so earlier defaults must be spelled out to reach a
  // later member. The kAidHot case, for example, keeps power and wind_dir, leaves the timer at 0,
  // sets aid_hot to 1 and moves the mode from 4 to 3.
  struct KeyCase {
    int key;
    int power = -1;     // -1: keep the base state's
    int windDir = -1;   // -1: keep
    int timer = 0;      // timer_value
    Field on = nullptr;  // switch set to `onValue` with the key
    int onValue = 1;
    int mode = -1;
  };
  std::vector<KeyCase> keys = {
      {airkey::kTempUp},
      {airkey::kPower, 0},
      {airkey::kPower, 1},
      {airkey::kQuickCool},
      {airkey::kQuickHot},
      {airkey::kWindDir, -1, 0},
      {airkey::kWindDir, -1, 1},
      {airkey::kTimer, -1, -1, 90},
      {airkey::kTimer, -1, -1, 0},
      {airkey::kWindHor, -1, -1, 0, &air_state::wind_hor, 0},
      {airkey::kWindHor, -1, -1, 0, &air_state::wind_hor, 1},
      {airkey::kWindVer, -1, -1, 0, &air_state::wind_ver, 0},
      {airkey::kWindVer, -1, -1, 0, &air_state::wind_ver, 1},
      {airkey::kSleep, -1, -1, 0, &air_state::sleep},
      {airkey::kSuper, -1, -1, 0, &air_state::super_mode},
      {airkey::kLight, -1, -1, 0, &air_state::light},
      {airkey::kFreshAir, -1, -1, 0, &air_state::fresh_air},
      {airkey::kWet, -1, -1, 0, &air_state::wet},
      {airkey::kComfort, -1, -1, 0, &air_state::comfort},
      {airkey::kPowerSaving, -1, -1, 0, &air_state::power_saving},
      {airkey::kAnion, -1, -1, 0, &air_state::anion},
      {airkey::kTempDisplay, -1, -1, 0, &air_state::temp_disp},
      {airkey::kAidHot, -1, -1, 0, &air_state::aid_hot, 1, 3},
  };
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    {
      // The inner block ends this trace before the key cases start, so their failures are not
      // labelled with the new-remote state.
      SCOPED_TRACE(describe(newRemote(row.id)));
      airtest::expectCode(row.carrier, newRemote(row.id));
    }
    for (const KeyCase& k : keys) {
      // Rebuilt for each case, so a switch or mode set by one key cannot leak into the next.
      air_state s = c26(row.id);
      s.current_key = static_cast<int16_t>(k.key);
      if (k.power >= 0) s.power = static_cast<uint8_t>(k.power);
      if (k.windDir >= 0) s.wind_dir = static_cast<uint8_t>(k.windDir);
      if (k.mode >= 0) s.mode = static_cast<uint8_t>(k.mode);
      // Unlike power, wind_dir and mode, the timer has no "keep" value: it is written in every
      // case, as 0 unless the case gives a number.
      s.timer_value = k.timer;
      if (k.on != nullptr) s.*(k.on) = static_cast<uint8_t>(k.onValue);
      SCOPED_TRACE(describe(s));
      airtest::expectCode(row.carrier, s);
    }
  }
}

TEST(AirLateFamiliesSweep, OutOfRangeFieldsStillGiveACode) {
  // One field and the values to force into it. The values are held as int and narrowed to uint8_t
  // when written, so they must stay within 0 to 255.
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  // 15 and 31 are the temperatures just outside the range on either side. 99 and 100 matter to
  // protocols that send the temperature as decimal digits, since 100 needs a third digit.
  std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 32, 99, 100, 255}},
      {&air_state::mode, {5, 255}},
      {&air_state::wind_amount, {3, 255}},
      {&air_state::wind_dir, {4, 255}},
      {&air_state::power, {2, 255}},
      {&air_state::temp_disp, {4}},
  };
  // Adds 13 entries to the six above, which makes 42 bad values for each key and protocol.
  for (Field f : switches()) bad.push_back({f, {2, 255}});
  // timer_value and click_count are wider than the byte fields, so they get their own table with
  // the ends of the int32_t range. Negating INT32_MIN or adding to INT32_MAX would overflow in an
  // encoder that does so unchecked.
  struct Numbers {
    int key;
    int32_t timer, click;
  };
  const std::vector<Numbers> numbers = {
      {airkey::kTimer, -1, 0},
      {airkey::kTimer, 1, 0},
      {airkey::kTimer, INT32_MAX, 0},
      {0, 0, INT32_MIN},
      {0, 0, INT32_MAX},
      {airkey::kTempUp, 0, INT32_MIN},
  };
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    // Crosses the bad values with seven keys, because a key can select a different frame from the
    // plain state. With 42 values that is 294 states per protocol, each with only one field out of
    // range.
    for (int key : {0, 804, -1, airkey::kPower, airkey::kTempUp, airkey::kWindDir, airkey::kTimer})
      for (const Bad& b : bad)
        for (int v : b.values) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          // Gives the timer key a usable duration, so the field under test stays the odd one out.
          s.timer_value = 90;
          s.*(b.field) = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(row.carrier, s);
        }
    for (const Numbers& n : numbers)
      for (int power : {0, 1}) {
        air_state s = c26(row.id);
        s.power = static_cast<uint8_t>(power);
        s.current_key = static_cast<int16_t>(n.key);
        s.timer_value = n.timer;
        s.click_count = n.click;
        SCOPED_TRACE(describe(s));
        airtest::expectCode(row.carrier, s);
      }
  }
}
