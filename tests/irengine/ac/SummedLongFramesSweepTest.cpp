// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the long summed-frame protocols 702 to 770: each id is in the
// dispatch table and routed to its own encoder (its lead), the new-remote
// state gives its known entry count, and every key, every value a field can
// hold, an unknown key and any timer value give a repeatable code without a
// carrier, except the states that have no code by design.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::framesHex;
using airtest::newRemote;

struct IdRow {
  uint16_t id;
  int32_t leadMark, leadSpace;
  int newRemoteEntries;
};

const std::vector<IdRow>& idRows() {
  static const std::vector<IdRow> rows = {
      {702, 3557, 1647, 227}, {703, 3373, 1698, 227}, {704, 3590, 1674, 227}, {705, 3868, 1426, 227},
      {706, 3633, 1567, 227}, {707, 3567, 1697, 227}, {721, 3440, 1720, 227}, {722, 3675, 1467, 229},
      {726, 3426, 1628, 275}, {727, 3400, 3200, 211}, {729, 3426, 1628, 275}, {737, 3280, 1620, 243},
      {738, 3280, 1620, 243}, {739, 3443, 1765, 229}, {740, 3399, 1763, 227}, {741, 3284, 1600, 243},
      {745, 3550, 1750, 227}, {752, 3240, 1770, 307}, {754, 3400, 1660, 275}, {763, 3258, 1353, 227},
      {767, 3057, 1766, 227}, {770, 3390, 3390, 211},
  };
  return rows;
}

// The states without a code by design.
bool noCodeByDesign(const air_state& s) {
  return (s.protocol == 740 && s.mode == 1) ||
         (s.protocol == 737 && (s.mode == 3 || s.current_key == airkey::kQuickHot));
}

air_state c26(uint16_t id) {
  air_state s = airtest::c26(id);
  s.wind_amount = 0;
  return s;
}

void expectCodeOrNone(const air_state& s) {
  SCOPED_TRACE(describe(s));
  if (noCodeByDesign(s)) {
    uint32_t carrier = 5;
    IrTimingArray timings;
    IrBlobBuffer blob;
    EXPECT_EQ(encode_air_state(s, carrier, timings, blob), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
  } else {
    airtest::expectCode(0, s);
  }
}

const std::vector<int>& everyKey() {
  static const std::vector<int> keys = {
      0,   airkey::kPower,       airkey::kTempUp,     airkey::kTempDown,  airkey::kMode,     airkey::kWindAmount,
      airkey::kWindHor,          airkey::kWindVer,    airkey::kWindDir,   airkey::kLight,    airkey::kSuper,
      airkey::kSleep,            airkey::kFreshAir,   airkey::kAidHot,    airkey::kTimer,    airkey::kWet,
      airkey::kAnion,            airkey::kPowerSaving, airkey::kComfort,  airkey::kTempDisplay,
      airkey::kQuickCool,        airkey::kQuickHot,
  };
  return keys;
}

}  // namespace

TEST(AirSummedLongFramesSweep, EveryIdIsDispatchedToItsOwnEncoder) {
  ASSERT_EQ(idRows().size(), 22u);
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(airInDispatchTable(row.id));
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, row.id);
    const std::vector<int32_t> t = airtest::timingsOf(c26(row.id));
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], row.leadMark);
    EXPECT_EQ(t[1], -row.leadSpace);
  }
  // The ids the validity list names but the dispatch table does not.
  for (int id : {742, 746}) EXPECT_EQ(airtest::timingsOf(c26(static_cast<uint16_t>(id))).size(), 0u) << id;
}

TEST(AirSummedLongFramesSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    uint32_t carrier = 1;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, 0u);
  }
}

TEST(AirSummedLongFramesSweep, EveryKeyWithEveryPowerAndSwitch) {
  for (const IdRow& row : idRows())
    for (int key : everyKey())
      for (int power : {0, 1, 2})
        for (int on : {0, 1}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.power = static_cast<uint8_t>(power);
          s.timer_value = 90;
          for (uint8_t* f : {&s.wind_hor, &s.wind_ver, &s.super_mode, &s.sleep, &s.aid_hot, &s.power_saving,
                             &s.anion, &s.fresh_air, &s.light, &s.mute})
            *f = static_cast<uint8_t>(on);
          expectCodeOrNone(s);
        }
}

// Every value each one-byte field can hold, alone and all together.
TEST(AirSummedLongFramesSweep, EveryFieldValueGivesACode) {
  for (const IdRow& row : idRows()) {
    for (size_t field = 0; field < sizeof(air_state::values); ++field)
      for (int v : {0, 1, 2, 3, 4, 5, 15, 16, 30, 31, 32, 33, 127, 128, 254, 255})
        for (int key : {static_cast<int>(airkey::kTempUp), static_cast<int>(airkey::kPower),
                        static_cast<int>(airkey::kTimer), static_cast<int>(airkey::kWindDir)}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.timer_value = 150;
          s.values[field] = static_cast<uint8_t>(v);
          expectCodeOrNone(s);
        }
    for (int v : {0, 255}) {
      air_state s = c26(row.id);
      for (uint8_t& f : s.values) f = static_cast<uint8_t>(v);
      expectCodeOrNone(s);
    }
  }
}

// timer_value is signed: negative and zero mean no timer, the largest value
// gives a defined code.
TEST(AirSummedLongFramesSweep, TimerValuesOfEveryRange) {
  for (const IdRow& row : idRows())
    for (int power : {0, 1}) {
      air_state none = c26(row.id);
      none.power = static_cast<uint8_t>(power);
      none.current_key = airkey::kTimer;
      none.timer_value = 0;
      const std::string noTimer = framesHex(none);
      for (int32_t m : {-1, -90, INT32_MIN}) {
        air_state s = none;
        s.timer_value = m;
        SCOPED_TRACE(describe(s) + " timer " + std::to_string(m));
        EXPECT_EQ(framesHex(s), noTimer);
      }
      for (int32_t m : {1, 59, 60, 719, 720, 779, 780, 1439, 1440, 65535, 65536, INT32_MAX}) {
        air_state s = none;
        s.timer_value = m;
        SCOPED_TRACE(" timer " + std::to_string(m));
        expectCodeOrNone(s);
      }
      // The state's timer switch alone adds no timer bytes.
      air_state sw = c26(row.id);
      sw.power = static_cast<uint8_t>(power);
      sw.timer = 1;
      sw.timer_value = 600;
      air_state plain = c26(row.id);
      plain.power = static_cast<uint8_t>(power);
      EXPECT_EQ(framesHex(sw), framesHex(plain)) << row.id;
    }
}

// A key a protocol does not name sends the frame of the state, as no key does.
TEST(AirSummedLongFramesSweep, UnknownKeysSendTheStateFrame) {
  for (const IdRow& row : idRows()) {
    air_state base = c26(row.id);
    base.current_key = 0;
    const std::string expected = framesHex(base);
    for (int key : {-1, 1, 804, 810, 899, 32767, -32768}) {
      air_state s = base;
      s.current_key = static_cast<int16_t>(key);
      EXPECT_EQ(framesHex(s), expected) << row.id << " key " << key;
      expectCodeOrNone(s);
    }
  }
}

// The power key with a power value above 1 sends the state frame, except in
// the protocols with one power frame for every power value.
TEST(AirSummedLongFramesSweep, PowerKeyAbovePowerOne) {
  for (const IdRow& row : idRows()) {
    air_state s = c26(row.id);
    s.current_key = airkey::kPower;
    s.power = 2;
    air_state on = s;
    on.power = 1;
    air_state state = s;
    state.current_key = 0;
    const bool anyPower = row.id == 727 || row.id == 770;
    if (anyPower) {
      EXPECT_EQ(framesHex(s), framesHex(on)) << row.id;
    } else if (row.id != 705 && row.id != 707) {  // these two send a key code for the power key
      EXPECT_EQ(framesHex(s), framesHex(state)) << row.id;
    }
  }
}
