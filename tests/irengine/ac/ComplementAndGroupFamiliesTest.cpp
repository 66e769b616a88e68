// SPDX-License-Identifier: GPL-3.0-or-later
// The 4D B2 members 709, 710, 716, 717, 748 and 755, the complement-pair
// members 711, 712, 713, 749 and 756, the FF 00 FF 00 members 708 and 766,
// and the x x y y group members 701, 715 and 731: worked states, the
// new-remote counts, a sweep over every key and out-of-range field, and the
// signal layouts of the group, command and twelve-byte codes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::framesHex;
using airtest::newRemote;
using airtest::timingsOf;

using Tweak = std::function<void(air_state&)>;

// On, cool, 26 degrees, wind_amount 0, wind_dir 0, temperature-up key.
air_state c26(int id) {
  air_state s;
  s.protocol = static_cast<uint16_t>(id);
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  s.current_key = airkey::kTempUp;
  return s;
}

air_state stateOf(int id, const Tweak& setup) {
  air_state s = c26(id);
  if (setup) setup(s);
  return s;
}

Tweak press(int key, int power = 1) {
  return [key, power](air_state& s) {
    s.current_key = static_cast<int16_t>(key);
    s.power = static_cast<uint8_t>(power);
  };
}
Tweak timer(int minutes, int power = 1) {
  return [minutes, power](air_state& s) {
    s.current_key = airkey::kTimer;
    s.timer_value = minutes;
    s.power = static_cast<uint8_t>(power);
  };
}
Tweak all(std::vector<Tweak> steps) {
  return [steps](air_state& s) {
    for (const Tweak& f : steps) f(s);
  };
}
Tweak field(uint8_t air_state::*f, int v) {
  return [f, v](air_state& s) { s.*f = static_cast<uint8_t>(v); };
}

// The family's frame written twice / three times.
std::string twice(const std::string& f) { return f + " | " + f; }
std::string thrice(const std::string& f) { return f + " | " + f + " | " + f; }

const std::vector<uint16_t> kIds = {701, 708, 709, 710, 711, 712, 713, 715, 716, 717, 731, 748, 749, 755, 756, 766};

uint32_t carrierOf(int id) { return id == 715 ? 37000u : 0u; }

}  // namespace

// ---- Worked states ------------------------------------------------------------

TEST(AirComplementAndGroupFamilies, WorkedExamples) {
  struct Example {
    int id;
    std::string what;
    Tweak setup;
    std::string frames;
    size_t entries;
  };
  const std::string g701 = "2B 2B 0A 0A | 2B 2B 0A 0A";
  const std::vector<Example> rows = {
      {709, "temperature up", {}, twice("4D B2 F9 06 0B F4"), 199},
      {709, "horizontal swing on", all({field(&air_state::wind_hor, 1), press(airkey::kWindHor)}),
       twice("9D 62 AF 50 E0 1F"), 199},
      {709, "horizontal swing 2 sends the state", all({field(&air_state::wind_hor, 2), press(airkey::kWindHor)}),
       twice("4D B2 F9 06 0B F4"), 199},
      {709, "timer 90 on", timer(90), twice("4D B2 D9 26 0B FF"), 199},
      {709, "timer 90 off", timer(90, 0), twice("4D B2 F9 06 CB A1"), 199},
      {709, "timer 600 on", timer(600), twice("4D B2 E1 1E 8B FF"), 199},
      {748, "timer 90 on", timer(90), twice("4D B2 D9 26 0B FE"), 199},
      {748, "timer 90 off", timer(90, 0), twice("4D B2 F9 06 CB A0"), 199},
      {709, "power saving in heat mode",
       all({field(&air_state::mode, 3), field(&air_state::power_saving, 1), press(airkey::kPowerSaving)}),
       "4D B2 07 F8 C0 3F | 4D B2 FD 02 33 CC | 4D B2 FD 02 33 CC", 299},
      {709, "aid heat off in dry mode",
       all({field(&air_state::mode, 2), field(&air_state::aid_hot, 0), press(airkey::kAidHot)}),
       twice("9D 62 AF 50 28 D7"), 199},
      {710, "sleep", all({field(&air_state::sleep, 1), press(airkey::kSleep)}),
       "CD 11 59 55 55 EB | 2D 55 FF 02 FF 26 | 4D B2 FD 02 03 FC", 299},
      {710, "aid heat in cool mode sends the state", all({field(&air_state::aid_hot, 1), press(airkey::kAidHot)}),
       twice("4D B2 F9 06 0B F4"), 199},
      {716, "power off", press(airkey::kPower, 0), "4D B2 DE 21 07 F8 | 4D B2 DE 21 07 F8 | 4D B2 30 CF 00 FF", 299},
      {716, "power on", press(airkey::kPower, 1), twice("4D B2 F8 07 13 EC"), 199},
      {716, "power 2 sends the state", press(airkey::kPower, 2), twice("4D B2 F9 06 0B F4"), 199},
      {717, "swing key, wind_dir 0", press(airkey::kWindDir), twice("4D B2 D6 29 07 F8"), 199},
      {717, "swing key, wind_dir 3", all({field(&air_state::wind_dir, 3), press(airkey::kWindDir)}),
       twice("4D B2 F0 0F 07 F8"), 199},
      {748, "horizontal swing", press(airkey::kWindHor), twice("4D B2 D6 29 07 F8"), 199},
      {748, "comfort", press(airkey::kComfort), twice("AD 52 AF 50 C5 3A"), 199},
      {755, "temperature up", {}, twice("4D B2 B9 46 0B F4"), 199},
      {755, "quick cool", press(airkey::kQuickCool), twice("4D B2 FD 02 4B B4"), 199},
      {755, "timer is ignored", timer(90), twice("4D B2 B9 46 0B F4"), 199},
      {711, "sleep", all({field(&air_state::wind_dir, 2), field(&air_state::sleep, 1)}),
       "FF 00 7F 80 DA 25 8E 71 66 99 2A D5", 197},
      {711, "timer 90 off adds 8 twice", timer(90, 0), "A5 5A FF 00 FF 00 95 6A 76 89 2A D5", 197},
      {749, "timer 90 off adds 8 once", timer(90, 0), "A5 5A FF 00 FF 00 95 6A 6E 91 2A D5", 197},
      {712, "timer 90", timer(90), "5A A5 00 FF 00 FF 95 6A 66 99 2A D5", 197},
      {712, "auto mode", field(&air_state::mode, 0), "97 68 87 78 2A D5", 101},
      {713, "swing 1 and super", all({field(&air_state::wind_dir, 1), field(&air_state::super_mode, 1)}),
       "7F 80 66 99 15 EA", 101},
      {756, "power off key", press(airkey::kPower, 0), "F7 08 8F 70 2A D5", 101},
      {756, "power 0 without the power key", field(&air_state::power, 0), "87 78 66 99 2A D5", 101},
      {756, "super, wind_dir 2", all({field(&air_state::wind_dir, 2), field(&air_state::super_mode, 1)}),
       "6F 90 66 99 2A D5", 101},
      {756, "timer 90", timer(90), "FF 00 3F C0 FC 03 FE 01 66 99 2A D5", 197},
      {756, "timer 90 off", timer(90, 0), "A5 5A FF 00 FF 00 A3 5C 66 99 2A D5", 197},
      {756, "timer 30: outside the hour range", timer(30), "FF 00 FF 00 FF 00 FE 01 66 99 2A D5", 197},
      {708, "temperature up", {}, "FF 00 FF 00 FD 02 85 7A D5 2A 2A D5", 197},
      {708, "timer 150 off, fresh air", all({timer(150, 0), field(&air_state::fresh_air, 1)}),
       "9D 62 FF 00 79 86 87 78 D5 2A 2A D5", 197},
      {708, "light on", all({field(&air_state::light, 1), press(airkey::kLight)}),
       "FF 00 FE 01 F4 0B 85 7A D5 2A 2A D5", 197},
      {708, "quick hot", press(airkey::kQuickHot), "FF 00 FF 00 FC 03 85 7A 79 86 2A D5", 197},
      {766, "temperature up", {}, "FF 00 FF 00 FD 02 99 66 D5 2A 2A D5", 197},
      {766, "super in cool mode, light", all({field(&air_state::super_mode, 1), field(&air_state::light, 1)}),
       "FF 00 F6 09 F5 0A 99 66 D5 2A 2A D5", 197},
      {766, "timer 120", timer(120), "5D A2 FF 00 F9 06 99 66 D5 2A 2A D5", 197},
      {766, "timer 960: more than 15 hours", timer(960), "FF 00 FF 00 F9 06 99 66 D5 2A 2A D5", 197},
      {766, "power on key resets b2", all({field(&air_state::light, 1), press(airkey::kPower)}),
       "FF 00 FF 00 FF 00 B5 4A F6 09 2A D5", 197},
      {701, "temperature up", {}, g701 + " | F4 F4 36 36 | F4 F4 36 36", 271},
      {701, "timer 90 off", timer(90, 0), thrice("F0 F0 10 10"), 201},
      {701, "timer 30 off", timer(30, 0), thrice("00 00 10 10"), 201},
      {701, "timer 90 on", timer(90), thrice("0F 0F 10 10"), 201},
      {701, "swing key, wind_dir 2", all({field(&air_state::wind_dir, 2), press(airkey::kWindDir)}),
       thrice("A3 A3 32 32"), 201},
      {701, "swing key, wind_dir 7 keeps the state", all({field(&air_state::wind_dir, 7), press(airkey::kWindDir)}),
       thrice("2B 2B 0A 0A"), 201},
      {701, "auto mode", field(&air_state::mode, 0), "21 21 0E 0E | 21 21 0E 0E | F4 F4 36 36 | F4 F4 36 36", 271},
      {715, "temperature up", {}, g701 + " | 04 04 36 36 | 04 04 36 36", 271},
      {715, "power 0 with the power key", press(airkey::kPower, 0),
       "F1 F1 06 06 | F1 F1 06 06 | 04 04 36 36 | 04 04 36 36", 271},
      {715, "quick hot", press(airkey::kQuickHot), "FA FA 08 08 | FA FA 08 08 | 04 04 36 36 | 04 04 36 36", 271},
      {715, "swing key, wind_dir 1", all({field(&air_state::wind_dir, 1), press(airkey::kWindDir)}),
       thrice("02 02 30 30"), 209},
      {731, "timer 30 off", timer(30, 0), thrice("F0 F0 10 10"), 201},
      {731, "timer 900 on", timer(900), thrice("04 04 10 10"), 201},
      {731, "timer 90, power 2 keeps x", timer(90, 2), thrice("2B 2B 10 10"), 201},
      {731, "swing key, wind_dir 0", press(airkey::kWindDir), "80 80 30 30 | 80 80 30 30", 135},
      {731, "power key", press(airkey::kPower, 2), "41 41 06 06 | 41 41 06 06 | 04 04 36 36 | 04 04 36 36", 271},
  };
  for (const Example& row : rows) {
    const air_state s = stateOf(row.id, row.setup);
    SCOPED_TRACE(std::to_string(row.id) + " " + row.what);
    EXPECT_EQ(framesHex(s), row.frames);
    IrTimingArray timings;
    IrBlobBuffer blob;
    uint32_t carrier = 5;
    EXPECT_EQ(air_timings(s).count, static_cast<int>(row.entries));
    EXPECT_GE(encode_air_state(s, carrier, timings, blob), 32);
    EXPECT_EQ(carrier, carrierOf(row.id));
  }
}

TEST(AirComplementAndGroupFamilies, FanLevels0And1Of713Agree) {
  EXPECT_EQ(framesHex(stateOf(713, field(&air_state::wind_amount, 0))),
            framesHex(stateOf(713, field(&air_state::wind_amount, 1))));
}

// 715 sends 701's codes with its own group B, quick-hot group and swing codes.
TEST(AirComplementAndGroupFamilies, Codes715Follow701) {
  const std::vector<Tweak> presses = {
      {},          press(airkey::kPower, 0), press(airkey::kPower, 1), press(airkey::kPower, 2),
      press(airkey::kQuickCool), timer(90), timer(90, 0), timer(600, 2), field(&air_state::mode, 0),
      field(&air_state::temp, 12), field(&air_state::wind_amount, 2), field(&air_state::mode, 9)};
  for (const Tweak& t : presses) {
    const AirFrames a = air_frames(stateOf(701, t));
    const AirFrames b = air_frames(stateOf(715, t));
    SCOPED_TRACE(describe(stateOf(715, t)));
    ASSERT_EQ(a.count, b.count);
    EXPECT_EQ(timingsOf(stateOf(701, t)).size(), timingsOf(stateOf(715, t)).size());
    for (int k = 0; k < a.count; ++k) {
      const bool groupB = a.count == 4 && k >= 2;
      const std::string expected = groupB ? "04 04 36 36" : airtest::hexOf(a.frame[static_cast<size_t>(k)].sent());
      EXPECT_EQ(airtest::hexOf(b.frame[static_cast<size_t>(k)].sent()), expected) << k;
    }
  }
}

// The switch commands of 709 fire only for the values 0 and 1; the swing and
// quick keys keep each byte's complement in the fixed frames.
TEST(AirComplementAndGroupFamilies, KeyFramesKeepTheirComplements) {
  const std::vector<Tweak> keys = {press(airkey::kPower, 0), press(airkey::kPower, 1), press(airkey::kQuickCool),
                                   press(airkey::kQuickHot), press(airkey::kWindHor), press(airkey::kWindVer),
                                   press(airkey::kWindDir), press(airkey::kLight),    press(airkey::kSuper),
                                   press(airkey::kFreshAir), press(airkey::kAidHot),  press(airkey::kWet),
                                   press(airkey::kComfort)};
  struct Pairs {
    int id;
    int from, to;  // byte k+1 = ~byte k for k = from, from + 2, ... < to
  };
  const std::vector<Pairs> rows = {{709, 0, 5}, {710, 2, 5}, {716, 2, 5}, {717, 2, 5}, {748, 2, 5}, {755, 2, 5},
                                   {711, 0, 3}, {712, 0, 3}, {713, 0, 3}, {749, 0, 3}, {756, 0, 3}, {708, 0, 9},
                                   {766, 0, 9}};
  for (const Pairs& row : rows)
    for (const Tweak& key : keys) {
      const air_state s = stateOf(row.id, key);
      SCOPED_TRACE(describe(s));
      const AirFrames frames = air_frames(s);
      for (const AirFrame& f : frames.sent())
        for (int k = row.from; k < row.to; k += 2)
          EXPECT_EQ(f[static_cast<size_t>(k + 1)], static_cast<uint8_t>(~f[static_cast<size_t>(k)])) << k;
    }
}

// ---- Dispatch, counts and sweeps ------------------------------------------

TEST(AirComplementAndGroupFamiliesSweep, EveryIdIsDispatchedAndRegistered) {
  for (uint16_t id : kIds) {
    EXPECT_TRUE(airInDispatchTable(id)) << id;
    const AirProtocol* p = airProtocolRegistry().find(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->id, id);
  }
}

TEST(AirComplementAndGroupFamiliesSweep, NewRemoteEntryCounts) {
  struct Row {
    std::vector<uint16_t> ids;
    int entries;
  };
  const std::vector<Row> rows = {
      {{711, 712, 713, 749, 756}, 101},
      {{708, 766}, 197},
      {{709, 710, 716, 717, 748, 755}, 199},
      {{701, 715, 731}, 271},
  };
  size_t seen = 0;
  for (const Row& row : rows)
    for (uint16_t id : row.ids) {
      ++seen;
      uint32_t carrier = 9;
      EXPECT_EQ(air_timings(newRemote(id), &carrier).count, row.entries) << id;
      EXPECT_EQ(carrier, carrierOf(id)) << id;
    }
  EXPECT_EQ(seen, kIds.size());
}

TEST(AirComplementAndGroupFamiliesSweep, EveryKeyGivesARepeatableCode) {
  struct KeyCase {
    int key;
    Tweak setup;
  };
  const std::vector<KeyCase> keys = {
      {airkey::kTempUp, {}},
      {airkey::kPower, field(&air_state::power, 0)},
      {airkey::kPower, field(&air_state::power, 1)},
      {airkey::kQuickCool, {}},
      {airkey::kQuickHot, {}},
      {airkey::kWindDir, field(&air_state::wind_dir, 0)},
      {airkey::kWindDir, field(&air_state::wind_dir, 1)},
      {airkey::kWindHor, field(&air_state::wind_hor, 0)},
      {airkey::kWindHor, field(&air_state::wind_hor, 1)},
      {airkey::kWindVer, field(&air_state::wind_ver, 0)},
      {airkey::kWindVer, field(&air_state::wind_ver, 1)},
      {airkey::kTimer, [](air_state& s) { s.timer_value = 0; }},
      {airkey::kTimer, [](air_state& s) { s.timer_value = 90; }},
      {airkey::kSleep, field(&air_state::sleep, 1)},
      {airkey::kSuper, field(&air_state::super_mode, 1)},
      {airkey::kPowerSaving, field(&air_state::power_saving, 1)},
      {airkey::kComfort, field(&air_state::comfort, 1)},
      {airkey::kLight, field(&air_state::light, 1)},
      {airkey::kFreshAir, field(&air_state::fresh_air, 1)},
      {airkey::kWet, field(&air_state::wet, 1)},
      {airkey::kAnion, field(&air_state::anion, 1)},
      {airkey::kTempDisplay, field(&air_state::temp_disp, 1)},
      {airkey::kAidHot, field(&air_state::mode, 3)},
      {804, {}},
  };
  for (uint16_t id : kIds) {
    {
      SCOPED_TRACE(describe(newRemote(id)));
      airtest::expectCode(carrierOf(id), newRemote(id));
    }
    for (const KeyCase& k : keys) {
      air_state s = c26(id);
      s.current_key = static_cast<int16_t>(k.key);
      if (k.setup) k.setup(s);
      SCOPED_TRACE(describe(s));
      airtest::expectCode(carrierOf(id), s);
    }
  }
}

TEST(AirComplementAndGroupFamiliesSweep, OutOfRangeFieldsStillGiveACode) {
  using Field = uint8_t air_state::*;
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 32, 99, 100, 255}},
      {&air_state::mode, {5, 255}},
      {&air_state::wind_amount, {3, 255}},
      {&air_state::wind_dir, {4, 255}},
      {&air_state::power, {2, 255}},
      {&air_state::temp_disp, {4}},
  };
  for (Field f : {&air_state::wind_hor, &air_state::wind_ver, &air_state::super_mode, &air_state::sleep,
                  &air_state::aid_hot, &air_state::timer, &air_state::power_saving, &air_state::anion,
                  &air_state::comfort, &air_state::fresh_air, &air_state::light, &air_state::wet, &air_state::mute})
    bad.push_back({f, {2, 255}});
  for (uint16_t id : kIds) {
    for (int key : {0, 804, -1, airkey::kPower, airkey::kTempUp, airkey::kWindDir, airkey::kTimer, airkey::kSleep})
      for (const Bad& b : bad)
        for (int v : b.values) {
          air_state s = c26(id);
          s.current_key = static_cast<int16_t>(key);
          s.timer_value = 90;
          s.*(b.field) = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(carrierOf(id), s);
        }
    for (int32_t minutes : {-1, 1, 779, 780, 1440, INT32_MAX})
      for (int power : {0, 1, 2}) {
        air_state s = stateOf(id, timer(minutes, power));
        SCOPED_TRACE(describe(s) + " timer " + std::to_string(minutes));
        airtest::expectCode(carrierOf(id), s);
      }
    for (int32_t clicks : {INT32_MIN, INT32_MAX}) {
      air_state s = c26(id);
      s.click_count = clicks;
      airtest::expectCode(carrierOf(id), s);
    }
  }
}

TEST(AirComplementAndGroupFamiliesSweep, NegativeTimerIsNoTimer) {
  for (uint16_t id : kIds) {
    SCOPED_TRACE(id);
    air_state none = stateOf(id, timer(0));
    EXPECT_EQ(framesHex(stateOf(id, timer(-1))), framesHex(none));
    EXPECT_EQ(framesHex(stateOf(id, timer(INT32_MIN))), framesHex(none));
  }
}

TEST(AirComplementAndGroupFamiliesSweep, CarrierOf715DoesNotLeak) {
  uint32_t carrier = 0;
  IrTimingArray timings;
  IrBlobBuffer blob;
  ASSERT_GE(encode_air_state(c26(715), carrier, timings, blob), 32);
  EXPECT_EQ(carrier, 37000u);
  ASSERT_GE(encode_air_state(c26(701), carrier, timings, blob), 32);
  EXPECT_EQ(carrier, 0u);
  air_state unknown = c26(742);
  EXPECT_EQ(encode_air_state(unknown, carrier, timings, blob), 0);
  EXPECT_EQ(carrier, 0u);
  EXPECT_EQ(timings.count, 0);
}

// ---- Signal layouts -----------------------------------------------------------

TEST(AirComplementAndGroupFamiliesEmission, GroupLayouts) {
  constexpr size_t kEnd = 10000;  // kEnd + k: the k-th entry from the end (0 = last)
  struct Row {
    int id;
    std::string what;
    Tweak setup;
    size_t entries;
    std::vector<std::pair<size_t, int32_t>> at;
  };
  const Tweak dirKey = press(airkey::kWindDir);
  const std::vector<Row> rows = {
      {701, "state", {}, 271,
       {{0, 3501}, {1, -3438}, {2, 873}, {66, 3501}, {67, -3438}, {132, 3501}, {133, -3438}, {134, 873},
        {135, -13944}, {136, 3501}, {137, -3438}, {202, 3501}, {268, 3501}, {269, -3438}, {270, 873}}},
      {701, "timer", timer(90), 201, {{0, 3501}, {66, 3501}, {132, 3501}, {198, 3501}, {199, -3438}, {200, 873}}},
      {715, "swing key, wind_dir 0", dirKey, 201, {{66, 3501}, {132, 3501}, {kEnd + 0, 873}}},
      {715, "swing key, wind_dir 1", all({field(&air_state::wind_dir, 1), dirKey}), 209,
       {{0, 3501}, {66, 3501}, {67, -3438}, {68, 873}, {69, -13944}, {70, 3501}, {71, -3438}, {136, 3501},
        {138, 873}, {139, -13944}, {140, 3501}, {206, 3501}, {207, -3438}, {208, 873}}},
      {731, "state", {}, 271,
       {{0, 3600}, {1, -3431}, {2, 862}, {3, -2592}, {66, 3600}, {67, -3431}, {132, 3570}, {133, -3510},
        {134, 954}, {135, -14000}, {136, 3650}, {137, -3455}, {202, 3600}, {203, -3431}, {268, 3581},
        {269, -3500}, {270, 954}}},
      {731, "timer", timer(90), 201,
       {{0, 3600}, {66, 3600}, {67, -3431}, {132, 3600}, {198, 3581}, {199, -3500}, {200, 954}}},
      {731, "swing key, wind_dir 0", dirKey, 135, {{0, 3600}, {66, 3600}, {132, 3600}, {133, -3431}, {134, 862}}},
      {731, "swing key, wind_dir 2", all({field(&air_state::wind_dir, 2), dirKey}), 209,
       {{0, 3600}, {1, -3431}, {66, 3600}, {67, -3431}, {68, 862}, {69, -14000}, {70, 3650}, {71, -3455},
        {136, 3600}, {138, 862}, {139, -14000}, {140, 3650}, {141, -3455}, {206, 3600}, {207, -3431},
        {208, 862}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.id) + " " + row.what);
    const std::vector<int32_t> e = timingsOf(stateOf(row.id, row.setup));
    ASSERT_EQ(e.size(), row.entries);
    for (const auto& [index, value] : row.at) {
      const size_t i = index >= kEnd ? e.size() - 1 - (index - kEnd) : index;
      EXPECT_EQ(e[i], value) << "entry " << i;
    }
  }
}

// 766 sends a first mark after the lead, then each bit as a space and a mark of 550.
TEST(AirComplementAndGroupFamiliesEmission, SpaceFirstBitsOf766) {
  const air_state s = c26(766);
  const std::vector<int32_t> e = timingsOf(s);
  ASSERT_EQ(e.size(), 197u);
  EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 3), (std::vector<int32_t>{6030, -7270, 549}));
  const AirFrames frames = air_frames(s);
  for (int bit = 0; bit < 96; ++bit) {
    const bool one = ((frames.frame[0][static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1) != 0;
    EXPECT_EQ(e[static_cast<size_t>(3 + 2 * bit)], one ? -1610 : -545) << bit;
    EXPECT_EQ(e[static_cast<size_t>(4 + 2 * bit)], 550) << bit;
  }
  EXPECT_EQ(std::vector<int32_t>(e.end() - 2, e.end()), (std::vector<int32_t>{-7260, 560}));
}

// Three-frame codes: each frame behind its own lead, a gap between frames.
TEST(AirComplementAndGroupFamiliesEmission, ThreeFrameCodesOf4DB2) {
  const std::vector<std::pair<int, Tweak>> rows = {
      {709, all({field(&air_state::power_saving, 1), press(airkey::kPowerSaving)})},
      {710, all({field(&air_state::sleep, 1), press(airkey::kSleep)})},
      {716, press(airkey::kPower, 0)},
  };
  for (const auto& [id, setup] : rows) {
    SCOPED_TRACE(id);
    const std::vector<int32_t> e = timingsOf(stateOf(id, setup));
    ASSERT_EQ(e.size(), 299u);
    for (size_t lead : {0u, 100u, 200u}) {
      EXPECT_EQ(e[lead], 4452) << lead;
      EXPECT_EQ(e[lead + 1], -4434) << lead;
    }
    for (size_t gap : {99u, 199u}) EXPECT_EQ(e[gap], -5268) << gap;
    EXPECT_EQ(e.back(), 569);
  }
}

// The complement-pair codes: lead, bits, trailer, gap and end mark.
TEST(AirComplementAndGroupFamiliesEmission, PairFrameEnds) {
  struct Row {
    int id;
    Tweak setup;
    std::vector<int32_t> head, tail;
  };
  const std::vector<Row> rows = {
      {711, {}, {6608, -7451, 574, -3468}, {574, -7515, 574}},
      {712, timer(90), {5960, -7240, 575, -1443}, {575, -7239, 575}},
      {713, {}, {5925, -7482, 528, -3462}, {528, -7456, 528}},
      {756, {}, {6000, -7500, 574, -3550}, {574, -7850, 574}},
      {708, {}, {6200, -7300, 546, -1649}, {546, -7300, 546}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const std::vector<int32_t> e = timingsOf(stateOf(row.id, row.setup));
    ASSERT_GE(e.size(), 101u);
    EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 4), row.head);
    EXPECT_EQ(std::vector<int32_t>(e.end() - 3, e.end()), row.tail);
  }
}

// 479 closes each of its two copies with a space and a lone mark; the long
// gap separates the copies.
TEST(AirComplementAndGroupFamiliesEmission, EndGapAndMarkCloseEveryCopy) {
  const std::vector<int32_t> e = timingsOf(c26(479));
  ASSERT_EQ(e.size(), 139u);
  EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 2), (std::vector<int32_t>{3300, -3250}));
  EXPECT_EQ(std::vector<int32_t>(e.begin() + 66, e.begin() + 72),
            (std::vector<int32_t>{3250, -3196, 813, -13196, 3300, -3250}));
  EXPECT_EQ(std::vector<int32_t>(e.end() - 3, e.end()), (std::vector<int32_t>{3250, -3196, 813}));
}
