// SPDX-License-Identifier: GPL-3.0-or-later
// Protocols 407 to 480 one by one: the bytes of worked states, the entries
// the emitter writes for them, key frames that carry their checks as listed,
// and the signal of a few short codes written out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using StateSetup = std::function<void(air_state&)>;

// On, cool, 26 degrees, fan level 1, wind_dir 0; every other field 0.
air_state c26(int id) {
  air_state s;
  s.protocol = static_cast<uint16_t>(id);
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  return s;
}

// Base state first, then the changes, so a setup names only what differs from c26. An empty setup
// is skipped because calling an empty std::function throws.
air_state stateOf(int id, const StateSetup& setup) {
  air_state s = c26(id);
  if (setup) setup(s);
  return s;
}

// Captures by value, since the returned setup runs after this function's parameters are gone. It
// writes power even when the argument is omitted, so in a chain of changes it would override an
// earlier power.
StateSetup keyWith(int key, int power = 1) {
  return [key, power](air_state& s) {
    s.current_key = static_cast<int16_t>(key);
    s.power = static_cast<uint8_t>(power);
  };
}
StateSetup setTemp(int t) {
  return [t](air_state& s) { s.temp = static_cast<uint8_t>(t); };
}
// For cases where the temperature byte depends on both values, such as a mode that sends a fixed
// byte whatever the temperature.
StateSetup modeTemp(int mode, int t) {
  return [mode, t](air_state& s) {
    s.mode = static_cast<uint8_t>(mode);
    s.temp = static_cast<uint8_t>(t);
  };
}
StateSetup fan(int amount) {
  return [amount](air_state& s) { s.wind_amount = static_cast<uint8_t>(amount); };
}

// Position of one expected byte: `frame` picks the frame within the signal, `index` the byte
// within that frame, both counted from 0.
struct ByteAt {
  int frame, index;
  uint8_t value;
};

// One state with what it must produce. `frames` uses the format of airtest::framesHex: two hex
// digits per byte, spaces between bytes and " | " between frames. `entries` counts the marks and
// spaces of the whole signal, so it also covers repeated copies that the frame bytes may not show.
struct Example {
  int id;
  std::string what;
  StateSetup setup;
  std::string frames;         // all frames as hex; empty: check `bytes` only
  std::vector<ByteAt> bytes;  // single bytes
  int entries;
  uint32_t carrier;
};

// Several rows come in pairs around a limit. 443 sends 15 degrees as 0x15, not 0x0F, so its byte
// reads as decimal digits. 479 in cool mode switches from 0x80 to 0x81 between 29 and 30 degrees.
// 447 sends 0x07 at both 16 and 30 degrees in fan and dry mode, so the temperature has no effect
// on that byte. The rows for 461 and 433 have neither frames nor bytes and check just the entry
// count and carrier.
const std::vector<Example>& examples() {
  static const std::vector<Example> rows = {
      {443, "decimal temperature 15", setTemp(15), "", {{0, 0, 0x15}}, 129, 0},
      {443, "decimal temperature 31", setTemp(31), "", {{0, 0, 0x31}}, 129, 0},
      {444, "decimal temperature 15", setTemp(15), "", {{0, 0, 0x15}}, 129, 0},
      {444, "decimal temperature 31", setTemp(31), "", {{0, 0, 0x31}}, 129, 0},
      // wind_amount 3 takes the fan table's other entry.
      {434, "fan 3", fan(3), "", {{2, 0, 0x01}, {2, 1, 0x00}}, 59, 0},  // fan 0, then mode code 2 (0 0000 0010)
      {436, "fan 3", fan(3), "", {{0, 2, 0xF0}}, 211, 0},
      {439, "fan 3", fan(3), "", {{1, 1, 0x40}}, 53, 0},
      {436, "power off", keyWith(airkey::kPower, 0), "5A F0 B4 D2 78 D2 E1 F0 0F 0F 0F 0F 0F", {}, 211, 0},
      {436, "power on", keyWith(airkey::kPower, 1), "5A F0 B4 D2 78 D2 E1 F0 0F 0F 0F 0F 0F", {}, 211, 0},
      {447, "fan mode 16", modeTemp(1, 16), "", {{0, 7, 0x07}}, 227, 0},
      {447, "fan mode 30", modeTemp(1, 30), "", {{0, 7, 0x07}}, 227, 0},
      {447, "dry mode 16", modeTemp(2, 16), "", {{0, 7, 0x07}}, 227, 0},
      {447, "dry mode 30", modeTemp(2, 30), "", {{0, 7, 0x07}}, 227, 0},
      {435, "power on", keyWith(airkey::kPower, 1), "23 CB 26 01 00 24 08 89 08 00 00 00 00 D0", {}, 227, 0},
      {435, "temperature up", keyWith(airkey::kTempUp), "23 CB 26 01 00 24 03 85 05 00 00 00 00 C6", {}, 227, 0},
      {443, "power on", keyWith(airkey::kPower, 1), "01 | 41 00 26 01 32 00 1D", {}, 129, 0},
      {448, "power off", keyWith(airkey::kPower, 0), "BB 09 23 1E 03 1E 4B", {}, 115, 0},
      {448, "power on", keyWith(airkey::kPower, 1), "BB 89 23 1E 03 1E CB", {}, 115, 0},
      {442, "quick hot", keyWith(airkey::kQuickHot), "83 00 00 00 F0 26 0A", {}, 109, 0},
      {453, "power off", keyWith(airkey::kPower, 0), "AA 03 00 30 00 03 00 06 00 0A 00 00", {}, 195, 0},
      {453, "temperature up", keyWith(airkey::kTempUp), "AA 9B F0 B0 00 33 00 26 00 0A 00 48", {}, 195, 0},
      {460, "temperature up", keyWith(airkey::kTempUp), "40 00 14 80 43 84 2C 77 23 00 68 00 00 03 00 00 4E", {}, 275,
       0},
      {476, "power on", keyWith(airkey::kPower, 1), "01 12 BF 21 93 01 F0", {}, 115, 0},
      {476, "power off", keyWith(airkey::kPower, 0), "01 F2 BE 21 93 01 C0", {}, 115, 0},
      {459, "cool 15", modeTemp(4, 15), "", {{0, 8, 0x15}}, 195, 0},
      {459, "cool 31", modeTemp(4, 31), "", {{0, 8, 0x31}}, 195, 0},
      {459, "auto", modeTemp(0, 26), "", {{0, 8, 0xFF}}, 195, 0},
      {479, "auto", modeTemp(0, 26), "", {{0, 0, 0x80}}, 139, 0},
      {479, "dry", modeTemp(2, 26), "", {{0, 0, 0x80}}, 139, 0},
      {479, "cool 29", modeTemp(4, 29), "", {{0, 0, 0x80}}, 139, 0},
      {479, "cool 30", modeTemp(4, 30), "", {{0, 0, 0x81}}, 139, 0},
      {479, "cool 31", modeTemp(4, 31), "", {{0, 0, 0x81}}, 139, 0},
      {461, "temperature up", keyWith(airkey::kTempUp), "", {}, 227, 38900},
      {461, "power off", keyWith(airkey::kPower, 0), "", {}, 227, 38900},
      {461, "power on", keyWith(airkey::kPower, 1), "", {}, 227, 38900},
      {461, "quick cool", keyWith(airkey::kQuickCool), "", {}, 227, 38900},
      {461, "quick hot", keyWith(airkey::kQuickHot), "", {}, 227, 38900},
      {474, "power off", keyWith(airkey::kPower, 0), "88 C0 05 01", {}, 59, 0},
      {433, "quick cool", keyWith(airkey::kQuickCool), "", {}, 37, 0},
      {449, "temperature up", keyWith(airkey::kTempUp), "9F 60 66 99 00 EA | A5", {}, 117, 0},
  };
  return rows;
}

}  // namespace

TEST(AirLateFrames, WorkedExamples) {
  for (const Example& e : examples()) {
    SCOPED_TRACE(std::to_string(e.id) + " " + e.what);
    const air_state s = stateOf(e.id, e.setup);
    const AirFrames frames = air_frames(s);
    if (!e.frames.empty()) {
      EXPECT_EQ(airtest::framesHex(s), e.frames);
    }
    for (const ByteAt& b : e.bytes) {
      // Stops before the frame array is indexed past the frames this state has. The byte index has
      // no such check, so a row must name a byte that exists.
      ASSERT_LT(b.frame, frames.count);
      EXPECT_EQ(frames.frame[static_cast<size_t>(b.frame)][static_cast<size_t>(b.index)], b.value)
          << "frame " << b.frame << " byte " << b.index;
    }
    // A start value that no row expects, so the comparison below fails if the encoder leaves the
    // carrier untouched.
    uint32_t carrier = 99;
    IrTimingArray timings;
    IrBlobBuffer blob;
    // The return value is 0 for an id without a code, as the sweep test checks; a real code gives
    // at least 32. The entry count below comes from timingsOf, not from the buffers passed here.
    EXPECT_GE(encode_air_state(s, carrier, timings, blob), 32);
    EXPECT_EQ(airtest::timingsOf(s).size(), static_cast<size_t>(e.entries));
    EXPECT_EQ(carrier, e.carrier);
  }
}

// Protocols whose power frame does not depend on the power value.
TEST(AirLateFrames, OnePowerFrameForEveryPowerValue) {
  struct Row {
    int id, entries;
  };
  for (const Row& r : std::vector<Row>{{436, 211}, {454, 83}, {459, 195}, {468, 53}, {470, 179}, {479, 139}}) {
    SCOPED_TRACE(r.id);
    const air_state off = stateOf(r.id, keyWith(airkey::kPower, 0));
    const air_state on = stateOf(r.id, keyWith(airkey::kPower, 1));
    EXPECT_EQ(airtest::framesHex(off), airtest::framesHex(on));
    // The base state is already on, so it differs from `on` in the key alone. Without this check a
    // protocol that ignored the power key would pass the equality above.
    EXPECT_NE(airtest::framesHex(on), airtest::framesHex(c26(r.id)));
    EXPECT_EQ(airtest::timingsOf(on).size(), static_cast<size_t>(r.entries));
  }
}

// Key frames whose listed check differs from what the rule would give send
// the listed value.
TEST(AirLateFrames, ListedChecksAreSentLiterally) {
  // `frame` and `index` locate the listed byte, and `value` is what must be sent there.
  struct Row {
    int id;
    StateSetup key;
    int frame, index;
    uint8_t value;
  };
  // 435 shows the difference. Its temperature-up frame ends in C6, the low byte of the sum of the
  // bytes before it. The bytes of its power-on frame add up to 0x1D2, which would give D2, yet D0
  // is listed and must be sent.
  const std::vector<Row> rows = {
      {435, keyWith(airkey::kPower, 1), 0, 13, 0xD0},
      {442, keyWith(airkey::kQuickHot), 0, 6, 0x0A},
      {443, keyWith(airkey::kPower, 1), 1, 6, 0x1D},
      {448, keyWith(airkey::kPower, 0), 0, 6, 0x4B},
      {448, keyWith(airkey::kPower, 1), 0, 6, 0xCB},
      {453, keyWith(airkey::kPower, 0), 0, 11, 0x00},
      {460, keyWith(airkey::kPower, 0), 0, 16, 0x3B},
      {460, keyWith(airkey::kPower, 1), 0, 16, 0x46},
      {460, keyWith(airkey::kQuickHot), 0, 16, 0x37},
      {460, keyWith(airkey::kQuickCool), 0, 16, 0x49},
      {476, keyWith(airkey::kPower, 1), 0, 1, 0x12},
      {476, keyWith(airkey::kPower, 0), 0, 1, 0xF2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // The listed byte has to stay the same whatever the mode. A check recomputed from a frame that
    // follows the mode could change here.
    for (int mode : {0, 3, 4}) {
      air_state s = stateOf(r.id, r.key);
      s.mode = static_cast<uint8_t>(mode);
      EXPECT_EQ(air_frames(s).frame[static_cast<size_t>(r.frame)][static_cast<size_t>(r.index)], r.value);
    }
  }
  // 441's key frames keep the state's flag field but send fixed parity bits.
  const std::vector<std::pair<StateSetup, int>> parity = {{keyWith(airkey::kPower, 0), 0},
                                                     {keyWith(airkey::kPower, 1), 1},
                                                     {keyWith(airkey::kQuickHot), 1},
                                                     {keyWith(airkey::kQuickCool), 0}};
  // Both wind_dir values are tried because they reach the flag field, while the parity bit must
  // keep its listed value.
  for (const auto& [key, bit] : parity)
    for (int dir : {0, 1}) {
      air_state s = stateOf(441, key);
      s.wind_dir = static_cast<uint8_t>(dir);
      const AirFrame f = air_frames(s).frame[0];
      // 17 bits are two full bytes and one more bit, which sits in bit 0 of the third byte. The
      // mask below is right only for this length.
      ASSERT_EQ(f.bits, 17);
      EXPECT_EQ(f[2] & 1, bit);
    }
}

// Every other key frame's listed check equals its rule over the frame as sent.
TEST(AirLateFrames, ListedChecksFollowTheirRules) {
  // Adds the two halves of a byte: 0x5A gives 10 + 5 = 15.
  const auto nib = [](uint8_t b) { return (b & 0xF) + (b >> 4); };
  // Both ends are included, so nibbles(f, 1, 2) covers two bytes. The result is not masked; each
  // rule cuts it to the width it needs.
  const auto nibbles = [&](const AirFrame& f, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += nib(f[static_cast<size_t>(i)]);
    return n;
  };
  // Counts the set bits from byte `from` through byte `to`. The cast is needed because
  // std::popcount accepts unsigned integer types only and the explicit type keeps the call
  // unambiguous.
  const auto ones = [](const AirFrame& f, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += std::popcount(static_cast<unsigned>(f[static_cast<size_t>(i)]));
    return n;
  };
  // Both functions read the same frame: `expected` computes the check from the data, `sent`
  // extracts the check as transmitted. Changing the listed data without its check, or the reverse,
  // makes them differ.
  struct Rule {
    int id;
    std::function<int(const AirFrame&)> expected;
    std::function<int(const AirFrame&)> sent;
  };
  // In 474 power off, 88 C0 05 01, the nibbles of C0 and 05 add up to 17, and the low four bits
  // give the 1 in the last byte. 464 packs its check into the high half of byte 5, so the low half
  // still counts as data. 433 sends 1 when the number of ones is even, which makes the total odd.
  // The lambdas hold the helpers by reference, so this table must not outlive the test.
  const std::vector<Rule> rules = {
      {408, [&](const AirFrame& f) { return 3 + ones(f, 1, 4); }, [](const AirFrame& f) { return f[5]; }},
      {478, [&](const AirFrame& f) { return 3 + ones(f, 1, 4); }, [](const AirFrame& f) { return f[5]; }},
      {480, [&](const AirFrame& f) { return (3 + ones(f, 1, 4)) & 0x3F; }, [](const AirFrame& f) { return f[5]; }},
      {433, [&](const AirFrame& f) { return ones(f, 0, 1) % 2 == 0 ? 1 : 0; }, [](const AirFrame& f) { return f[2]; }},
      {438, [](const AirFrame& f) { return (f[1] + f[2] + f[3] + f[4] + f[5]) & 0xFF; },
       [](const AirFrame& f) { return f[6]; }},
      {452, [&](const AirFrame& f) { return nibbles(f, 3, 5); }, [](const AirFrame& f) { return f[9]; }},
      {454, [](const AirFrame& f) { return ~(f[0] + f[1] + f[2]) & 0xFF; }, [](const AirFrame& f) { return f[3]; }},
      {461, [&](const AirFrame& f) { return nibbles(f, 0, 12) & 0xFF; }, [](const AirFrame& f) { return f[13]; }},
      {464, [&](const AirFrame& f) { return (nibbles(f, 0, 4) + (f[5] & 0xF)) & 0xF; },
       [](const AirFrame& f) { return f[5] >> 4; }},
      {465, [&](const AirFrame& f) { return nibbles(f, 0, 7) & 0xFF; }, [](const AirFrame& f) { return f[8]; }},
      {466, [&](const AirFrame& f) { return nibbles(f, 0, 10) & 0xFF; }, [](const AirFrame& f) { return f[11]; }},
      {474, [&](const AirFrame& f) { return nibbles(f, 1, 2) & 0xF; }, [](const AirFrame& f) { return f[3]; }},
  };
  const std::vector<StateSetup> keys = {keyWith(airkey::kPower, 0), keyWith(airkey::kPower, 1),
                                   keyWith(airkey::kQuickCool), keyWith(airkey::kQuickHot)};
  for (const Rule& r : rules)
    for (size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE(std::to_string(r.id) + " key frame " + std::to_string(k));
      // These rules concern the first frame only; later frames of a signal are not looked at here.
      const AirFrame f = air_frames(stateOf(r.id, keys[k])).frame[0];
      EXPECT_EQ(r.sent(f), r.expected(f));
    }
}

TEST(AirLateFrames, Msb28PowerOffSignal) {
  // 88 C0 05, then the check nibble 1, most significant bit first.
  std::vector<int32_t> expected = {8220, -4139, 510};
  // The space carries the value and the mark after it closes the bit. The mark length also differs
  // slightly, 500 after a one and 490 after a zero. Since the lead already ends in a mark, each
  // bit can begin with its space.
  const auto bit = [&](bool one) {
    expected.push_back(one ? -1450 : -620);
    expected.push_back(one ? 500 : 490);
  };
  for (uint8_t b : {0x88, 0xC0, 0x05})
    for (int k = 7; k >= 0; --k) bit(((b >> k) & 1) != 0);
  // Only four bits are sent for the check, giving 0, 0, 0, 1. With 24 data bits that makes 28
  // bits, or 3 + 2 * 28 = 59 entries.
  for (int k = 3; k >= 0; --k) bit(((1 >> k) & 1) != 0);
  ASSERT_EQ(expected.size(), 59u);
  EXPECT_EQ(airtest::timingsOf(stateOf(474, keyWith(airkey::kPower, 0))), expected);
}

TEST(AirLateFrames, ParityFieldQuickCoolSignal) {
  // Flags 0x20 (8 bits), temperature 21 (5), mode 1 (3), parity 0.
  std::vector<int32_t> expected = {794, -15150, 560};
  // Appends `v` most significant bit first, `width` bits wide. 21 in five bits goes out as 1, 0,
  // 1, 0, 1, a long space standing for one and a short space for zero.
  const auto field = [&](unsigned v, int width) {
    for (int k = width - 1; k >= 0; --k) {
      expected.push_back(((v >> k) & 1u) != 0 ? -7432 : -3300);
      expected.push_back(814);
    }
  };
  field(0x20, 8);
  field(21, 5);
  field(1, 3);
  // The flags hold one set bit, the temperature three and the mode one. Five is already odd, so
  // the parity bit is 0. The four fields make 17 bits, or 3 + 2 * 17 = 37 entries.
  field(0, 1);
  ASSERT_EQ(expected.size(), 37u);
  EXPECT_EQ(airtest::timingsOf(stateOf(433, keyWith(airkey::kQuickCool))), expected);
}

TEST(AirLateFrames, ClosingEntries) {
  struct Row {
    int id;
    std::vector<int32_t> tail;  // the last entries of the signal
  };
  // 449 ends with a separate one-byte frame, A5. Its bits are mark first, so the last one ends in
  // a space and a final mark of 430 has to close it. The tail is therefore the first frame's
  // closing mark and the 7600 gap, the 16 entries of A5, and that last mark.
  std::vector<int32_t> a5;
  airtest::appendMarkFirstBits(a5, {0xA5}, 430, 900, 2830);
  std::vector<int32_t> tail449 = {430, -7600};
  tail449.insert(tail449.end(), a5.begin(), a5.end());
  tail449.push_back(430);
  const std::vector<Row> rows = {
      {449, tail449},
      {456, {864, -7600, 7245}},
      {471, {510, -7550, 510}},
      {472, {-7550, 510}},
      {442, {-3366, 460}},
      {479, {3250, -3196, 813}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const std::vector<int32_t> t = airtest::timingsOf(c26(r.id));
    // Without this, a signal shorter than the tail would put the start iterator below before the
    // beginning of the vector.
    ASSERT_GE(t.size(), r.tail.size());
    EXPECT_EQ(std::vector<int32_t>(t.end() - static_cast<long>(r.tail.size()), t.end()), r.tail);
  }
}

TEST(AirLateFrames, BlocksAndRepeatsHaveTheirInnerEntries) {
  // Entry index -> value, for the structure between blocks and copies.
  struct Row {
    // Even indexes are marks and odd ones spaces, because a signal starts with a mark and the two
    // alternate.
    int id;
    std::vector<std::pair<int, int32_t>> at;
  };
  // With a lead, entries 0 to 2 are lead mark, lead space and first mark, and bit n (from 0) takes
  // entries 3 + 2n and 4 + 2n. Eight bits thus end at entry 18, which puts the block gap of 439
  // and 468 at 19. For whole repeats the gap sits in the middle: 469 has 105 entries, the gap at
  // 105, then 105 more, 211 in total.
  const std::vector<Row> rows = {
      // lead, mark, 8 bits; space 3770 and mark 636 before the two bytes.
      {439, {{0, 7417}, {1, -3832}, {2, 637}, {19, -3770}, {20, 636}}},
      {468, {{0, 7250}, {1, -4128}, {2, 560}, {19, -4369}, {20, 560}}},
      // 7 bits, 8 bits, 8 bits with 4420/510 between; 30350 before the copy.
      {440, {{17, -4420}, {18, 510}, {35, -4420}, {36, 510}, {53, -30350}, {54, 7518}, {55, -3956}, {56, 465}}},
      // no lead: first mark, 9 bits, then 40050 and a mark per group.
      {434, {{0, 814}, {19, -40050}, {20, 814}, {39, -40050}, {40, 814}}},
      // the second copy's lead is 5800/1960.
      {469, {{0, 5880}, {105, -9700}, {106, 5800}, {107, -1960}, {108, 485}}},
      {470, {{89, -8350}, {90, 4171}, {91, -1781}, {92, 610}}},
      {479, {{69, -13196}, {70, 3300}, {71, -3250}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const std::vector<int32_t> t = airtest::timingsOf(c26(r.id));
    for (const auto& [i, v] : r.at) {
      // Checked before the access, since operator[] does not test its index.
      ASSERT_LT(static_cast<size_t>(i), t.size());
      EXPECT_EQ(t[static_cast<size_t>(i)], v) << "entry " << i;
    }
  }
}

TEST(AirLateFrames, FrameLengthsThatDependOnTheKey) {
  // 467 sends one more byte for the power key (power 0 or 1 only).
  EXPECT_EQ(airtest::timingsOf(c26(467)).size(), 75u);
  // The two power values differ in more than the extra byte, so both frames are written out in
  // full.
  EXPECT_EQ(airtest::framesHex(stateOf(467, keyWith(airkey::kPower, 1))), "D4 35 A7 85 AF 00");
  EXPECT_EQ(airtest::framesHex(stateOf(467, keyWith(airkey::kPower, 0))), "D4 35 A5 A5 A0 0F");
  // 91 is 75 plus 16, two entries for each of the eight added bits. Power 2 below is neither on
  // nor off and falls back to the short length.
  EXPECT_EQ(airtest::timingsOf(stateOf(467, keyWith(airkey::kPower, 1))).size(), 91u);
  EXPECT_EQ(airtest::timingsOf(stateOf(467, keyWith(airkey::kPower, 2))).size(), 75u);
  // 480 sends only the six low bits of its check.
  const AirFrame f480 = air_frames(c26(480)).frame[0];
  // Five full bytes and six bits make 46. The stored check must be below 0x40, so that no set bit
  // lies outside the part that is sent.
  EXPECT_EQ(f480.bits, 46);
  EXPECT_LT(f480[5], 0x40);
}
