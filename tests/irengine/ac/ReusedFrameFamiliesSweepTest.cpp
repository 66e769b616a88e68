// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the protocols 719 to 765 that reuse older frames: each id is in
// the dispatch table and registered, the new-remote state gives its known
// entry count, every key and every value a field can hold give a repeatable
// code without a carrier, and a carrier stored by an earlier call never leaks.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::newRemote;

struct IdRow {
  uint16_t id;
  int newRemoteEntries;
};

// The second number is the full length of the new-remote timing array, marks and spaces counted
// separately. All of these ids are expected to report carrier 0, so the table has no column for
// it.
const std::vector<IdRow> kRows = {{719, 67},  {720, 67},  {724, 211}, {725, 243}, {730, 99},  {732, 147},
                                  {736, 83},  {753, 147}, {757, 149}, {762, 59},  {765, 211}};

// Fields not set here keep the defaults of air_state. The id is not tied to kRows: the carrier
// test also passes 21.
air_state c26(uint16_t id) {
  air_state s;
  s.protocol = id;
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  return s;
}

using Field = uint8_t air_state::*;

}  // namespace

TEST(AirReusedFramesSweep, DispatchedAndRegistered) {
  for (const IdRow& row : kRows) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(airInDispatchTable(row.id));
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, row.id);
    EXPECT_EQ(p->carrier, 0u);
  }
}

TEST(AirReusedFramesSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : kRows) {
    SCOPED_TRACE(row.id);
    // Starts at a value no row expects, so the check for 0 below fails if air_timings leaves the
    // variable untouched.
    uint32_t carrier = 5;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, 0u);
    airtest::expectCode(0, newRemote(row.id));
  }
}

TEST(AirReusedFramesSweep, CarrierOfAnEarlierCallDoesNotLeak) {
  for (const IdRow& row : kRows) {
    SCOPED_TRACE(row.id);
    // Both encode calls share these buffers and the carrier variable; that sharing is what the
    // test is about, so they must not be declared anew between the calls.
    IrTimingArray timings;
    IrBlobBuffer blob;
    uint32_t carrier = 0;
    ASSERT_GT(encode_air_state(c26(21), carrier, timings, blob), 0);
    // The second call proves something only if a nonzero carrier is already stored, so the test
    // stops here when protocol 21 does not leave 39500.
    ASSERT_EQ(carrier, 39500u);
    EXPECT_GE(encode_air_state(c26(row.id), carrier, timings, blob), 32);
    EXPECT_EQ(carrier, 0u);
  }
}

// Keys a protocol does not name give the frame of the state with its
// default key code.
TEST(AirReusedFramesSweep, UnknownKeysGiveTheStateFrame) {
  for (const IdRow& row : kRows) {
    SCOPED_TRACE(row.id);
    air_state base = c26(row.id);
    base.current_key = 0;
    // Key 0 gives the reference frame. It is encoded once per id, and each unknown key must
    // reproduce it byte for byte; 32767 is the largest key an int16_t holds.
    const std::string expected = airtest::framesHex(base);
    for (int key : {804, -1, 32767, 899, 1}) {
      air_state s = base;
      s.current_key = static_cast<int16_t>(key);
      EXPECT_EQ(airtest::framesHex(s), expected) << key;
    }
  }
}

TEST(AirReusedFramesSweep, EveryKeyAndFieldValueGivesACode) {
  const std::vector<int> keys = {0,
                                 airkey::kPower,
                                 airkey::kTempUp,
                                 airkey::kTempDown,
                                 airkey::kMode,
                                 airkey::kWindAmount,
                                 airkey::kWindHor,
                                 airkey::kWindVer,
                                 airkey::kWindDir,
                                 airkey::kLight,
                                 airkey::kSuper,
                                 airkey::kSleep,
                                 airkey::kFreshAir,
                                 airkey::kAidHot,
                                 airkey::kTimer,
                                 airkey::kWet,
                                 airkey::kAnion,
                                 airkey::kPowerSaving,
                                 airkey::kComfort,
                                 airkey::kTempDisplay,
                                 airkey::kQuickCool,
                                 airkey::kQuickHot};
  const std::vector<Field> fields = {
      &air_state::power,      &air_state::mode,    &air_state::temp,      &air_state::wind_amount,
      &air_state::wind_dir,   &air_state::wind_hor, &air_state::wind_ver, &air_state::super_mode,
      &air_state::sleep,      &air_state::aid_hot, &air_state::timer,     &air_state::temp_disp,
      &air_state::power_saving, &air_state::anion, &air_state::comfort,   &air_state::fresh_air,
      &air_state::light,      &air_state::wet,     &air_state::mute,
  };
  // Per id and key this runs 19 fields with 14 values, 266 states, and then 20 timer values with 3
  // powers, 60 more. Fields are varied one at a time, not in combination, which keeps the number
  // of states manageable.
  for (const IdRow& row : kRows)
    for (int key : keys) {
      for (Field f : fields)
        for (int v : {0, 1, 2, 3, 4, 5, 15, 16, 30, 31, 32, 33, 127, 255}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          // A positive time gives the timer key a timer to send; with 0 it would fall back to the
          // frame of the state, as TimerBounds checks.
          s.timer_value = 90;
          // Written last, so a swept power, mode or temp replaces the value c26 gave it.
          s.*f = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(0, s);
        }
      // Neighbouring values sit on both sides of a step, such as 59 and 60 for the first full hour
      // or 1439 and 1440 for a full day. The two INT32 limits would expose arithmetic that
      // overflows.
      for (int32_t minutes : {INT32_MIN, -1, 0, 1, 29, 30, 59, 60, 539, 540, 779, 780, 929, 930, 1019, 1020, 1439,
                              1440, 65535, INT32_MAX})
        for (int power : {0, 1, 2}) {
          air_state s = c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.power = static_cast<uint8_t>(power);
          s.timer_value = minutes;
          SCOPED_TRACE(describe(s));
          airtest::expectCode(0, s);
        }
    }
}

// A negative or zero timer is no timer: the timer key then sends the frame
// of the state; the largest timer value gives a defined, repeatable code.
TEST(AirReusedFramesSweep, TimerBounds) {
  for (const IdRow& row : kRows) {
    SCOPED_TRACE(row.id);
    air_state plain = c26(row.id);
    plain.current_key = 0;
    for (int32_t minutes : {INT32_MIN, -1, 0}) {
      air_state s = c26(row.id);
      s.current_key = airkey::kTimer;
      s.timer_value = minutes;
      // The two states differ in key and timer value, yet must give the same bytes: the timer key
      // alone leaves no trace in the frame.
      EXPECT_EQ(airtest::framesHex(s), airtest::framesHex(plain)) << minutes;
    }
    air_state big = c26(row.id);
    big.current_key = airkey::kTimer;
    big.timer_value = INT32_MAX;
    // Encodes the same state twice on purpose: the results differ if the output depends on
    // anything left over from the first call.
    EXPECT_EQ(airtest::framesHex(big), airtest::framesHex(big));
    airtest::expectCode(0, big);
  }
}
