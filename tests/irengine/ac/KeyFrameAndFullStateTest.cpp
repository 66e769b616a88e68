// SPDX-License-Identifier: GPL-3.0-or-later
// The 4D B2 key-frame protocols, the doubled-byte groups, the 8 + 19 byte
// frames, the single key-frame protocols (482 to 579) and the protocols that
// carry the whole state (679 to 697): worked examples, new-remote entry
// counts, a sweep over keys and bad field values, emission structure and the
// check values of the fixed key frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::entriesOf;
using airtest::framesHex;
using airtest::all;
using airtest::press;
using airtest::set;
using airtest::timer;
using airtest::Tweak;

namespace {

// Values for current_key. The sweep over bad input relies on 0, 804 and -1 not being among them.
constexpr int kPower = 800, kTempUp = 811, kWindHor = 834, kWindVer = 835, kWindDir = 870, kLight = 871,
              kSuper = 872, kSleep = 873, kFreshAir = 874, kAidHot = 875, kTimer = 876, kWet = 877, kAnion = 878,
              kPowerSaving = 879, kComfort = 880, kTempDisplay = 881, kQuickCool = 882, kQuickHot = 883;

// The state a newly added remote starts with.
air_state newRemote(int id) {
  // Fields not set here keep the defaults of air_state. The entry counts in idRows() hold for this
  // state, not for the one cool26With builds.
  air_state s;
  s.protocol = static_cast<uint16_t>(id);
  s.temp = 26;
  s.wind_amount = 4;
  s.temp_disp = 3;
  s.light = 1;
  return s;
}

// Stored without a narrowing cast, because the sweeps pass the smallest and largest int.
Tweak clicks(int n) {
  return [n](air_state& s) { s.click_count = n; };
}
// These return a Tweak and do not touch a state themselves, so they can be combined with all() and
// reused for several protocols.
const auto power = [](int v) { return set(&air_state::power, v); };
const auto mode = [](int v) { return set(&air_state::mode, v); };
const auto temp = [](int v) { return set(&air_state::temp, v); };
const auto dir = [](int v) { return set(&air_state::wind_dir, v); };

// A copy of what one encoder call produced, which lets two calls be compared after their buffers
// are gone.
struct Encoded {
  int result = 0;
  uint32_t carrier = 0;
  std::vector<int32_t> entries;
};

Encoded encode(const air_state& s) {
  Encoded e;
  IrTimingArray t;
  IrBlobBuffer blob;
  // A start value that differs from the carriers in the tables, so one the encoder fails to write
  // is noticed.
  e.carrier = 99;
  e.result = encode_air_state(s, e.carrier, t, blob);
  e.entries = entriesOf(t);
  return e;
}

struct Example {
  const char* name;
  int id;
  Tweak tweak;
  // The number of bytes and the frame breaks still have to match where a value is left open.
  std::string frames;  // "??" for bytes the example leaves open
  int entries;
  uint32_t carrier;
};

}  // namespace

TEST(KeyFrameAndFullState, WorkedExamples) {
  // Several rows come in pairs around a limit. 685 ignores 29 minutes and takes 30; 90 minutes
  // becomes 61 1E, one hour on top of 60 and 30 minutes, and the bytes add up to 266, so the last
  // is 66. 692 takes 60 to 779 minutes and sends 00 00 outside. The click byte of 695 moves up
  // once per 59 clicks: 58 gives FF, 59 gives 00 and 118 gives 01. 688 sends the low byte of the
  // count: 300 is 12C, hence 2C.
  const std::vector<Example> rows = {
      {"484 swing key: frame A alone", 484, all({press(kWindDir)}), "4D B2 F0 0F 07 F8", 99, 0},
      {"484 state: A A B B", 484, {}, "4D B2 07 F8 00 FF | 4D B2 07 F8 00 FF | 4D B2 FC 03 0B F4 | 4D B2 FC 03 0B F4",
       399, 0},
      {"485 swing key: once", 485, press(kWindDir), "4C B3 F0 0F 07 F8", 99, 0},
      {"482 swing key, wind_dir 1", 482, all({dir(1), press(kWindDir)}), "4D B2 F0 0F 07 F8", 99, 0},
      {"482 swing key, wind_dir 0", 482, press(kWindDir), "4D B2 D6 29 07 F8 | 4D B2 D6 29 07 F8", 199, 0},
      {"494 power off: 4 bytes", 494, all({power(0), press(kPower)}), "14 EB C1 3E", 67, 0},
      {"494 swing key: 4 bytes", 494, press(kWindDir), "14 EB C7 38", 67, 0},
      {"501 swing key: frame 1 alone", 501, press(kWindDir), "28 61 9D 08 F7 FF 00", 115, 0},
      {"493 temp up", 493, {}, "19 22 00 00 00 00 26 78 ??", 149, 0},
      {"532 temp 31", 532, temp(31), "2F D0 15 EA 1D E2", 101, 0},
      {"579 temp 31", 579, temp(31), "2F D0 25 DA 1D E2", 101, 0},
      {"500 stores its carrier", 500, {}, "4E 41 0F ??", 131, 38500},
      {"500 power off", 500, all({power(0), press(kPower)}), "86 60 2F ??", 131, 38500},
      {"685 timer 29: no timer fields", 685, timer(29), "C3 97 00 00 60 00 20 00 00 20 00 00 ??", 211, 0},
      {"685 timer 30", 685, timer(30), "C3 97 00 00 ?? ?? 20 00 00 60 00 0D ??", 211, 0},
      {"685 timer 90", 685, timer(90), "C3 97 00 00 61 1E 20 00 00 60 00 0D 66", 211, 0},
      {"680 temp up", 680, {}, "19 0A 00 50 02 | 00 23 00 F0", 139, 37400},
      {"680 timer 90", 680, timer(90), "19 9A 01 50 02 | 00 23 00 00 | 19 9A 01 60 02 | 00 A0 05 81", 279, 37400},
      {"680 dry mode, power off", 680, all({mode(2), power(0)}), "12 ?? ?? ?? ?? | ?? ?? ?? ??", 139, 37400},
      {"692 timer 150", 692, timer(150), "40 00 14 80 43 98 2C 40 23 68 68 BB 02 21 00 00 6F", 275, 0},
      {"692 timer 59", 692, timer(59), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 00 00 ?? ?? ?? ??", 275, 0},
      {"692 timer 60", 692, timer(60), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? FB 02 ?? ?? ?? ??", 275, 0},
      {"692 timer 779", 692, timer(779), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 0B 06 ?? ?? ?? ??", 275, 0},
      {"692 timer 780", 692, timer(780), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 00 00 ?? ?? ?? ??", 275, 0},
      {"693 power off: two frames", 693, all({power(0), press(kPower)}),
       "01 D2 0F 00 00 00 00 | 01 12 AF 81 91 0D C0", 231, 0},
      {"693 power on", 693, press(kPower), "01 F2 AE 81 91 0D F0", 115, 0},
      {"694 quick hot", 694, press(kQuickHot),
       "11 DA 27 00 C5 00 00 D7 | 11 DA 27 00 42 00 00 54 | 11 DA 27 00 00 49 2C 00 AF 00 00 06 60 00 00 C1 80 00 0D",
       583, 0},
      {"695 click 0", 695, clicks(0), "?? ?? ?? FF ?? ?? ?? ?? 0C", 147, 0},
      {"695 click 58", 695, clicks(58), "?? ?? ?? FF ?? ?? ?? ?? 0C", 147, 0},
      {"695 click 59", 695, clicks(59), "?? ?? ?? 00 ?? ?? ?? ?? 0C", 147, 0},
      {"695 click 117", 695, clicks(117), "?? ?? ?? 00 ?? ?? ?? ?? 0C", 147, 0},
      {"695 click 118", 695, clicks(118), "?? ?? ?? 01 ?? ?? ?? ?? 0C", 147, 0},
      {"695 click 176", 695, clicks(176), "?? ?? ?? 01 ?? ?? ?? ?? 0C", 147, 0},
      {"688 click 300", 688, clicks(300), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 2C ?? ?? ??", 243, 0},
      {"688 click 301", 688, clicks(301), "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 2D ?? ?? ??", 243, 0},
      {"681 temp 31", 681, temp(31), "23 CB 26 01 00 ?? ?? 00 ?? ?? ?? ?? ?? ??", 227, 39500},
      {"681 temp 32", 681, temp(32), "23 CB 26 01 00 ?? ?? 00 ?? ?? ?? ?? ?? ??", 227, 39500},
      {"681 temp 40", 681, temp(40), "23 CB 26 01 00 ?? ?? 00 ?? ?? ?? ?? ?? ??", 227, 39500},
      {"681 temp 15", 681, temp(15), "23 CB 26 01 00 ?? ?? 0F ?? ?? ?? ?? ?? ??", 227, 39500},
      {"681 power key sets b8", 681, all({power(2), press(kPower)}), "?? ?? ?? ?? ?? ?? ?? ?? 40 ?? ?? ?? ?? ??", 227,
       39500},
      {"507 power 2: b0 62, m 1", 507, all({power(2), press(kPower)}), "62 ?? 01 | 99 ?? 0E | 62 ?? 01", 125, 0},
      {"507 temp up", 507, {}, "72 2A 01 | 89 D5 0E | 72 2A 01", 125, 0},
      {"690 power 2: key nibble 0", 690, all({power(2), press(kPower)}), "A5 A0 ?? ?? ?? ?? ?? ?? ??", 149, 0},
      {"697 timer 90", 697, timer(90), "83 06 ?? ?? 03 00", 99, 0},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    const air_state s = airtest::cool26With(row.id, row.tweak);
    const std::string hex = framesHex(s);
    // Compares against the pattern, so the message has to print the actual text to show which byte
    // differs.
    EXPECT_TRUE(airtest::matchesHex(hex, row.frames)) << hex << "\n  expected " << row.frames;
    const Encoded e = encode(s);
    EXPECT_GE(e.result, 32);
    EXPECT_EQ(static_cast<int>(e.entries.size()), row.entries);
    EXPECT_EQ(e.carrier, row.carrier);
  }
}

// The power key sends one frame whatever the power state.
TEST(KeyFrameAndFullState, PowerFrameIgnoresPowerState) {
  // Protocol id and the entry count of its power frame.
  const std::vector<std::pair<int, int>> ids = {{486, 211}, {490, 271}, {496, 271}, {579, 101}, {697, 99}};
  for (const auto& [id, entries] : ids) {
    SCOPED_TRACE(id);
    // The two states differ in the power field alone. Both the bytes and the finished signal must
    // come out equal, since the remote sends a toggle here.
    const air_state off = airtest::cool26With(id, all({power(0), press(kPower)}));
    const air_state on = airtest::cool26With(id, all({power(1), press(kPower)}));
    EXPECT_EQ(framesHex(off), framesHex(on));
    EXPECT_EQ(encode(off).entries, encode(on).entries);
    EXPECT_EQ(static_cast<int>(encode(on).entries.size()), entries);
  }
}

// A timer switch without a timer press adds no timer fields.
TEST(KeyFrameAndFullState, TimerSwitchAloneAddsNothing) {
  // Covers the protocols that carry the whole state, whose ids run from 679 to 697 without a hole.
  for (int id = 679; id <= 697; ++id) {
    SCOPED_TRACE(id);
    const air_state plain = airtest::cool26With(id, {});
    // The timer is switched on and has a value, yet the key is not the timer key. With that key
    // the same 90 minutes would change the frames, as the 685 and 680 rows of the worked examples
    // show.
    const air_state withTimer = airtest::cool26With(id, all({set(&air_state::timer, 1), [](air_state& s) {
                                                   s.timer_value = 90;
                                                 }}));
    EXPECT_EQ(framesHex(plain), framesHex(withTimer));
  }
}

namespace {

// The entry count belongs to newRemote(); the carrier is also used by the sweeps and must hold for
// any press on that protocol.
struct IdRow {
  int id;
  int newRemoteEntries;
  uint32_t carrier;
};

const std::vector<IdRow>& idRows() {
  // A local static is built on the first call and then shared by the tests, so the reference
  // handed out stays valid until the program ends.
  static const std::vector<IdRow> rows = {
      {482, 199, 0}, {484, 399, 0}, {485, 199, 0}, {486, 211, 0}, {487, 229, 0},   {488, 201, 0},
      {490, 271, 0}, {491, 171, 0}, {492, 91, 0},  {493, 149, 0}, {494, 131, 0},   {496, 271, 0},
      {497, 73, 0},  {498, 91, 0},  {499, 135, 0}, {500, 131, 38500}, {501, 231, 0}, {507, 125, 0},
      {508, 439, 0}, {509, 439, 0}, {532, 101, 0}, {579, 101, 0}, {679, 101, 0},   {680, 139, 37400},
      {681, 227, 39500}, {682, 73, 0}, {683, 199, 0}, {684, 199, 0}, {685, 211, 0}, {686, 211, 0},
      {687, 243, 0}, {688, 243, 0}, {689, 583, 0}, {690, 149, 0}, {691, 439, 0},   {692, 275, 0},
      {693, 115, 0}, {694, 583, 0}, {695, 147, 0}, {696, 229, 0}, {697, 99, 0},
  };
  return rows;
}

// Checks what must hold for a code whatever its input: accepted by the encoder, bounded in length,
// right carrier, a mark at the end and the same result on a second run. The exact bytes are left
// to other tests.
void expectCode(const air_state& s, uint32_t carrier) {
  const Encoded first = encode(s);
  EXPECT_GE(first.result, 32);
  EXPECT_LE(first.entries.size(), 1024u);
  EXPECT_EQ(first.carrier, carrier);
  // back() on an empty vector is undefined, so this has to come first. A failing ASSERT leaves
  // just this function, and the calling sweep goes on with its next case.
  ASSERT_FALSE(first.entries.empty());
  // Marks are positive and spaces negative, so a signal that ended in a gap would fail here.
  EXPECT_GT(first.entries.back(), 0) << "the signal ends with a mark";
  // Encodes the same state a second time; a difference would mean that something is carried over
  // from one call to the next.
  EXPECT_EQ(encode(s).entries, first.entries);
}

}  // namespace

TEST(KeyFrameAndFullState, DispatchAndNewRemoteCounts) {
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    // An id has to be known in two places, the dispatch table and the registry, and one could be
    // updated without the other.
    EXPECT_TRUE(airInDispatchTable(row.id));
    EXPECT_NE(airProtocolRegistry().find(row.id), nullptr);
    const Encoded e = encode(newRemote(row.id));
    EXPECT_GE(e.result, 32);
    EXPECT_EQ(static_cast<int>(e.entries.size()), row.newRemoteEntries);
    EXPECT_EQ(e.carrier, row.carrier);
  }
  // Presses that double the signal: a timer on 680 sends a second pair, 2 * 139 + 1 = 279, and
  // power off on 693 sends two frames, 2 * 115 + 1 = 231.
  EXPECT_EQ(static_cast<int>(encode(newRemote(680)).entries.size()), 139);
  EXPECT_EQ(static_cast<int>(encode(airtest::cool26With(680, timer(90))).entries.size()), 279);
  EXPECT_EQ(static_cast<int>(encode(airtest::cool26With(693, all({power(0), press(kPower)}))).entries.size()), 231);
}

TEST(KeyFrameAndFullState, KeySweep) {
  // Switch-like keys appear with their field on, and power, direction and the two swing keys with
  // both values, so that branches on the value are reached as well as those on the key.
  const std::vector<Tweak> cases = {
      press(kTempUp),
      all({power(0), press(kPower)}),
      all({power(1), press(kPower)}),
      press(kQuickCool),
      press(kQuickHot),
      all({dir(0), press(kWindDir)}),
      all({dir(1), press(kWindDir)}),
      timer(90),
      timer(0),
      all({set(&air_state::wind_hor, 0), press(kWindHor)}),
      all({set(&air_state::wind_hor, 1), press(kWindHor)}),
      all({set(&air_state::wind_ver, 0), press(kWindVer)}),
      all({set(&air_state::wind_ver, 1), press(kWindVer)}),
      all({set(&air_state::sleep, 1), press(kSleep)}),
      all({set(&air_state::super_mode, 1), press(kSuper)}),
      all({set(&air_state::light, 1), press(kLight)}),
      all({set(&air_state::fresh_air, 1), press(kFreshAir)}),
      all({set(&air_state::wet, 1), press(kWet)}),
      all({set(&air_state::comfort, 1), press(kComfort)}),
      all({set(&air_state::power_saving, 1), press(kPowerSaving)}),
      all({set(&air_state::anion, 1), press(kAnion)}),
      all({set(&air_state::temp_disp, 1), press(kTempDisplay)}),
      all({mode(3), set(&air_state::aid_hot, 1), press(kAidHot)}),
  };
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    // The new-remote state goes first because it sets fields differently from the states in the
    // list.
    expectCode(newRemote(row.id), row.carrier);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(i);
      expectCode(airtest::cool26With(row.id, cases[i]), row.carrier);
    }
  }
}

TEST(KeyFrameAndFullState, BadInputSweep) {
  // Values beside and far beyond the usual ranges. The results are not compared with fixed bytes;
  // expectCode just demands a well-formed, repeatable code for each.
  std::vector<Tweak> cases;
  // 15 and 31 to 32 lie at the edges of the temperature ranges, 99 and 100 at the step to three
  // digits, and 255 is the largest value the field can hold.
  for (int v : {0, 15, 31, 32, 99, 100, 255}) cases.push_back(temp(v));
  for (int v : {5, 255}) cases.push_back(mode(v));
  for (int v : {3, 255}) cases.push_back(set(&air_state::wind_amount, v));
  for (int v : {4, 255}) cases.push_back(dir(v));
  for (int v : {2, 255}) cases.push_back(power(v));
  // For on/off fields 2 is the first value beyond the switch and 255 the last one that fits. The
  // inner loop walks member pointers, so a new uint8_t switch needs one more name in the list.
  for (int v : {2, 255})
    for (uint8_t air_state::*f : {&air_state::wind_hor, &air_state::wind_ver, &air_state::super_mode,
                                  &air_state::sleep, &air_state::aid_hot, &air_state::timer, &air_state::power_saving,
                                  &air_state::anion, &air_state::comfort, &air_state::fresh_air, &air_state::light,
                                  &air_state::wet, &air_state::mute})
      cases.push_back(set(f, v));
  cases.push_back(set(&air_state::temp_disp, 4));
  for (int v : {-1, 1, 2147483647}) cases.push_back(timer(v));
  // The smallest int is written as a subtraction because 2147483648 is no int literal; negating it
  // would give a wider type, and the list could not deduce one common type.
  for (int v : {-2147483647 - 1, 2147483647}) cases.push_back(clicks(v));
  for (int k : {0, 804, -1}) cases.push_back(press(k));
  // Power 0 and 2 with the largest timer, for the power-dependent timer branches.
  for (int p : {0, 2}) cases.push_back(all({power(p), timer(2147483647)}));
  // Runs the complete list for each protocol. The two trace numbers, id and case index, are needed
  // to find a failing combination, as the tweaks have no names.
  for (const IdRow& row : idRows()) {
    SCOPED_TRACE(row.id);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(i);
      expectCode(airtest::cool26With(row.id, cases[i]), row.carrier);
    }
  }
}

// ---- Emission ------------------------------------------------------------------

TEST(KeyFrameAndFullStateEmission, TimerFramePairOf680) {
  const std::vector<int32_t> e = encode(airtest::cool26With(680, timer(90))).entries;
  // A pair is 2 lead entries, 70 for 35 bits, a mark, a gap, 64 for 32 bits and a mark: 139. Two
  // pairs and the gap at index 139 make 279, so an index in the second pair is that of the first
  // plus 140.
  ASSERT_EQ(e.size(), 279u);
  EXPECT_EQ(e[0], 8980);
  EXPECT_EQ(e[1], -4490);
  EXPECT_EQ(e[72], 641);  // after frame A's 35 bits
  EXPECT_EQ(e[73], -19992);
  EXPECT_EQ(e[138], 641);  // after frame B's 32 bits, no lead before them
  EXPECT_EQ(e[139], -40228);
  EXPECT_EQ(e[140], 8980);
  EXPECT_EQ(e[141], -4490);
  EXPECT_EQ(e[212], 641);
  EXPECT_EQ(e[213], -19992);
  EXPECT_EQ(e[278], 641);
}

TEST(KeyFrameAndFullStateEmission, PreambleOf694) {
  const std::vector<int32_t> e = encode(airtest::cool26(694)).entries;
  ASSERT_EQ(e.size(), 583u);
  // Five short mark and space pairs open the signal; a sixth mark with a much longer space follows
  // at 10 and 11, and the first real lead starts at 12.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e[static_cast<size_t>(2 * i)], 437);
    EXPECT_EQ(e[static_cast<size_t>(2 * i + 1)], -420);
  }
  EXPECT_EQ(e[10], 437);
  EXPECT_EQ(e[11], -25108);
  EXPECT_EQ(e[12], 3411);
  EXPECT_EQ(e[13], -1705);
  // An eight-byte frame is 2 + 128 + 1 = 131 entries, so its gap is at 12 + 131 = 143. The second
  // frame starts one later and puts its own gap at 144 + 131 = 275, with a slightly different
  // length. The remaining 307 entries are the 19-byte frame.
  EXPECT_EQ(e[12 + 131], -34500);
  EXPECT_EQ(e[12 + 131 + 1 + 131], -34466);
}

namespace {

// Spot checks of one signal: only the listed positions are compared, which keeps the rows short
// where leads and gaps vary between copies.
struct LayoutRow {
  int id;
  Tweak tweak;
  size_t entries;
  std::vector<std::pair<size_t, int32_t>> at;  // index -> entry; index counted from the end when >= 10000
};

}  // namespace

TEST(KeyFrameAndFullStateEmission, DoubledByteLayouts) {
  // Larger than the 1024 entries a code may have, so an index from the front cannot be mistaken
  // for one from the end.
  constexpr size_t kEnd = 10000;  // kEnd + k: k-th entry from the end (0 = last)
  // The length tells the layout. Three copies in one run are 3 * 66 + 3 = 201, with one tail at
  // the end. Three copies that each close with their own tail and are split by gaps are 3 * 69 + 2
  // = 209, which puts the gaps at 69 and 139. Two runs of two copies are 2 * 135 + 1 = 271 with
  // the gap at 135.
  const std::vector<LayoutRow> rows = {
      {488, {}, 201, {{0, 3404}, {1, -3539}, {66, 3404}, {kEnd + 0, 834}, {kEnd + 1, -3539}}},
      {488, all({dir(0), press(kWindDir)}), 201, {{0, 3455}, {1, -3456}, {kEnd + 0, 866}}},
      {488, all({dir(1), press(kWindDir)}), 209,
       {{66, 3455}, {68, 886}, {69, -14000}, {70, 3455}, {138, 886}, {139, -14000}, {kEnd + 0, 866}}},
      {490, {}, 271, {{132, 3455}, {134, 886}, {135, -14609}, {136, 3455}, {kEnd + 0, 886}}},
      {490, all({dir(0), press(kWindDir)}), 201, {{0, 3455}, {kEnd + 0, 886}}},
      {490, all({dir(1), press(kWindDir)}), 209, {{68, 886}, {69, -14609}, {138, 886}, {139, -14000}, {kEnd + 0, 886}}},
      {496, {}, 271,
       {{132, 3427}, {133, -3410}, {134, 865}, {135, -14000}, {136, 3452}, {137, -3455}, {202, 3455},
        {kEnd + 0, 866}}},
      {496, all({dir(0), press(kWindDir)}), 201, {{0, 3455}, {kEnd + 0, 845}}},
      {496, all({dir(1), press(kWindDir)}), 209,
       {{66, 3427}, {69, -14000}, {70, 3452}, {71, -3455}, {136, 3427}, {139, -14000}, {140, 3452},
        {kEnd + 2, 3455}, {kEnd + 1, -3410}, {kEnd + 0, 865}}},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(row.id);
    const std::vector<int32_t> e = encode(airtest::cool26With(row.id, row.tweak)).entries;
    ASSERT_EQ(e.size(), row.entries);
    for (const auto& [index, value] : row.at) {
      // With 201 entries, kEnd + 0 becomes index 200 and kEnd + 1 becomes 199. The size assertion
      // above ensures that the result lies inside the vector.
      const size_t i = index >= kEnd ? e.size() - 1 - (index - kEnd) : index;
      EXPECT_EQ(e[i], value) << "entry " << i;
    }
  }
}

TEST(KeyFrameAndFullStateEmission, InvertedCopyOf499) {
  const std::vector<int32_t> e = encode(airtest::cool26(499)).entries;
  // Two copies of 2 + 64 + 1 = 67 entries and the gap between them, so the second copy starts at
  // 68.
  ASSERT_EQ(e.size(), 135u);
  EXPECT_EQ(e[66], 574);
  EXPECT_EQ(e[67], -41005);
  EXPECT_EQ(e[68], 8971);
  // Index 3 is the space of the first bit, and 68 + 3 the same place in the second copy. One copy
  // must have 597 where the other has 1667, which sums to -2264; equal bits would give -1194 or
  // -3334.
  for (size_t k = 0; k < 32; ++k) {
    const int32_t first = e[3 + 2 * k];
    const int32_t second = e[68 + 3 + 2 * k];
    EXPECT_EQ(first + second, -(597 + 1667)) << "bit " << k;
  }
}

TEST(KeyFrameAndFullStateEmission, TailsOf487And493) {
  const std::vector<int32_t> e487 = encode(airtest::cool26(487)).entries;
  // Fourteen bytes: 2 + 224 entries, then mark, gap and end mark at 226 to 228.
  ASSERT_EQ(e487.size(), 229u);
  EXPECT_EQ(e487[226], 400);
  EXPECT_EQ(e487[227], -8100);
  EXPECT_EQ(e487[228], 400);
  const std::vector<int32_t> e493 = encode(airtest::cool26(493)).entries;
  // Nine bytes take 2 + 144 entries, so the closing mark is at 146, followed by a gap and an end
  // mark far longer than the usual ones.
  ASSERT_EQ(e493.size(), 149u);
  EXPECT_EQ(e493[147], -21450);
  EXPECT_EQ(e493[148], 5000);
}

// ---- Check values of the fixed key frames ---------------------------------------

namespace {

// The sums cover a range given by the row; the three rules named after an id work on fixed bytes
// and one nibble of result.
enum class Rule { ByteSum, NibbleSum, NibbleSumMinus8, Check492, Check498, Check493 };

struct CheckRow {
  int id;
  int frame;
  // Both ends are included. For the rules tied to one id, from and to are not read and just record
  // the range.
  int from, to, at;  // checked bytes and the check's byte
  Rule rule;
};

// Adds both halves of each byte from from to to, the last one included: 43 98 gives 4 + 3 + 9 + 8
// = 24.
int nibbles(const AirFrame& f, int from, int to) {
  int n = 0;
  for (int i = from; i <= to; ++i) n += (f.bytes[static_cast<size_t>(i)] & 0x0F) + (f.bytes[static_cast<size_t>(i)] >> 4);
  return n;
}

// Recomputes the check from the frame's other bytes, so a typing error in a fixed key frame shows
// up as a mismatch.
int expectedCheck(const AirFrame& f, const CheckRow& r) {
  switch (r.rule) {
    case Rule::ByteSum: {
      int sum = 0;
      for (int i = r.from; i <= r.to; ++i) sum += f.bytes[static_cast<size_t>(i)];
      return sum & 0xFF;
    }
    case Rule::NibbleSum: return nibbles(f, r.from, r.to) & 0xFF;
    // The timer row of 692 in the worked examples shows the rule: the nibbles of its first 16
    // bytes sum to 77 hex, and 8 less is the 6F at its end.
    case Rule::NibbleSumMinus8: return (nibbles(f, r.from, r.to) - 8) & 0xFF;
    // The difference can be negative; the mask then still gives a value from 0 to 15, for instance
    // 31 - 60 = -29 becomes 3.
    case Rule::Check492: return (31 - nibbles(f, 0, 1)) & 0x0F;
    case Rule::Check498: return (29 - (f.bytes[0] & 0x0A) - nibbles(f, 1, 1)) & 0x0F;
    // The sum's low nibble moves to the upper half of the byte: a sum of 25 hex gives 50.
    case Rule::Check493: return ((nibbles(f, 0, 7) & 0x0F) << 4);
  }
  // Reached by none of the listed rules; -1 cannot equal a byte, so a rule added without a case
  // would fail the comparison.
  return -1;
}

// The check value of a 44-bit frame sent most significant bit first sits in the low nibble of byte 5.
int sentCheck(const AirFrame& f, const CheckRow& r) { return f.bytes[static_cast<size_t>(r.at)]; }

}  // namespace

TEST(KeyFrameAndFullStateChecks, KeyFrameChecksFollowTheirRule) {
  // The frame index matters where a code sends several frames: for 508, 509 and 691 the check is
  // in the second, for 694 in the third. 486 starts its sum at byte 5, leaving the first five
  // bytes out.
  const std::vector<CheckRow> rows = {
      {486, 0, 5, 11, 12, Rule::NibbleSum},  {487, 0, 0, 12, 13, Rule::ByteSum},
      {492, 0, 0, 1, 5, Rule::Check492},     {493, 0, 0, 7, 8, Rule::Check493},
      {498, 0, 0, 1, 5, Rule::Check498},     {508, 1, 0, 17, 18, Rule::ByteSum},
      {509, 1, 0, 17, 18, Rule::ByteSum},    {681, 0, 0, 12, 13, Rule::ByteSum},
      {685, 0, 0, 11, 12, Rule::ByteSum},    {686, 0, 0, 11, 12, Rule::ByteSum},
      {687, 0, 0, 13, 14, Rule::NibbleSum},  {689, 0, 0, 16, 17, Rule::ByteSum},
      {690, 0, 0, 7, 8, Rule::ByteSum},      {691, 1, 0, 17, 18, Rule::ByteSum},
      {692, 0, 0, 15, 16, Rule::NibbleSumMinus8}, {694, 2, 0, 17, 18, Rule::ByteSum},
      {696, 0, 0, 12, 13, Rule::ByteSum},
  };
  // The names are more than trace text: the exceptions in the loop below are chosen by them, so
  // renaming one changes which frames are checked.
  const std::vector<std::pair<const char*, Tweak>> keys = {
      {"power off", all({power(0), press(kPower)})},
      {"power on", all({power(1), press(kPower)})},
      {"quick cool", press(kQuickCool)},
      {"quick hot", press(kQuickHot)},
  };
  for (const CheckRow& row : rows)
    for (const auto& [name, tweak] : keys) {
      // The first 18 bytes of this frame add up to 3DD, so the rule would ask for DD, while the
      // frame carries 0D. The name is turned into a string because comparing const char* values
      // would compare addresses.
      if (row.id == 694 && std::string(name) == "quick hot") continue;  // sent as listed, see below
      // rfind with position 0 tests for a prefix, which matches both power entries.
      if (row.id == 681 && std::string(name).rfind("power", 0) == 0) continue;  // no fixed power frames
      SCOPED_TRACE(std::to_string(row.id) + " " + name);
      const AirFrames frames = air_frames(airtest::cool26With(row.id, tweak));
      // Must stop the test before the frame is indexed, in case a press yields fewer frames than
      // the row expects.
      ASSERT_GT(frames.count, row.frame);
      const AirFrame& f = frames.frame[static_cast<size_t>(row.frame)];
      EXPECT_EQ(sentCheck(f, row), expectedCheck(f, row));
    }
}

// Key frames whose listed check differs from their rule send the listed value.
TEST(KeyFrameAndFullStateChecks, ListedChecksAreSentAsListed) {
  struct Literal {
    int id;
    Tweak tweak;
    int frame, at, value;
  };
  // These values are pinned as constants, not computed. 688 has no row in the rule table at all,
  // so this is where its check bytes are covered.
  const std::vector<Literal> rows = {
      {688, all({power(0), press(kPower)}), 0, 14, 0x51}, {688, all({power(1), press(kPower)}), 0, 14, 0x43},
      {688, press(kQuickHot), 0, 14, 0x3D},               {688, press(kQuickCool), 0, 14, 0x48},
      {693, all({power(1), press(kPower)}), 0, 1, 0xF2},  {694, press(kQuickHot), 2, 18, 0x0D},
  };
  for (const Literal& row : rows) {
    SCOPED_TRACE(row.id);
    const AirFrames frames = air_frames(airtest::cool26With(row.id, row.tweak));
    // Guards the index into frame, as a press may send fewer frames.
    ASSERT_GT(frames.count, row.frame);
    EXPECT_EQ(frames.frame[static_cast<size_t>(row.frame)].bytes[static_cast<size_t>(row.at)], row.value);
  }
}
