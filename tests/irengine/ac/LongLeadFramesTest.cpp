// SPDX-License-Identifier: GPL-3.0-or-later
// Long-lead air-conditioner frames: 35/36, the key-nibble frames, the 35- and
// 52-bit groups, the 83 06 and AA headers, the single frames, 156, 185, 250
// and 251.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::c26With;
using airtest::framesHex;
using airtest::key;
using airtest::timingsOf;
using airtest::Tweak;

namespace {

using Row = airtest::FrameRow;
using airtest::all;
using airtest::dir;
using airtest::fan;
using airtest::mode;
using airtest::plain;
using airtest::power;
using airtest::press;
using airtest::set;
using airtest::temp;

// A row holds, in order, a name, the protocol id, the tweak applied to the starting state (nullptr
// for none), the frame bytes in hex, the number of timing entries and the carrier, where 0 means
// that no carrier is set.
void expectRow(const Row& row) { airtest::expectFrameRow(row); }

}  // namespace

// The examples every protocol of these families is known by, and further
// states worked out by hand from the value tables.
TEST(LongLeadFrames, WorkedExamples) {
  // The entry counts can be worked out from the bits: two entries for the lead, two for each bit
  // and one closing mark. Four bytes give 2 + 64 + 1 = 67, ten bytes 163, and a 35-bit frame 2 +
  // 70 + 1 = 73. Where the last hex byte is not sent whole the count shows it: 79 entries are 38
  // bits, four bytes and six more. Check bytes can be recomputed too: for 35, C0 + 91 + 1A = 16B,
  // and the complement of 6B is 94.
  const std::vector<Row> rows = {
      // 35 / 36: complement of the byte sum; a power press computed from the state sets b1 bit 7.
      {"power on", 35, plain(all({power(1), mode(4), temp(26), press(800)})), "C0 91 1A 94", 67, 0},
      {"temp up", 35, plain(all({power(1), mode(4), temp(26), press(811)})), "C0 11 1A 14", 67, 0},
      {"power off frame is final", 35, plain(all({power(0), press(800)})), "C0 80 17 A8", 67, 0},
      {"power 2 marks the state frame", 35, all({power(2), press(800)}), "C0 81 1A A4", 67, 0},
      {"quick hot", 35, key(883), "C0 04 18 23", 67, 0},
      {"state", 36, nullptr, "0C 01 1A D8", 67, 0},
      {"power on frame", 36, key(800, 1), "0C 80 19 5A", 67, 0},
      {"power 2 sends the state", 36, key(800, 2), "0C 01 1A D8", 67, 0},
      // 39 / 242: key code in b0.
      {"auto ignores fan and temp (16, level 1)", 39, plain(all({mode(0), temp(16), fan(0), press(811)})),
       "C1 0B 00 00 00 00 00 03 00 CC", 163, 38900},
      {"auto ignores fan and temp (30, level 3)", 39, plain(all({mode(0), temp(30), fan(2), press(811)})),
       "C1 0B 00 00 00 00 00 03 00 CC", 163, 38900},
      {"swing key with wind_dir 0", 39, plain(all({mode(4), dir(0), press(870)})), "87 31 04 00 00 00 00 03 00 CC",
       163, 38900},
      {"direction key with wind_dir 1", 39, plain(all({mode(4), dir(1), press(870)})),
       "88 31 00 00 00 00 00 03 00 CC", 163, 38900},
      {"power off frame keeps the carrier", 39, key(800, 0), "43 02 00 00 00 00 00 03 00 CC", 163, 38900},
      {"state", 242, nullptr, "81 0A 04 00 00 00 00 03 00 CC", 163, 0},
      {"quick hot", 242, key(883), "C2 06 0C 00 00 00 00 03 00 CC", 163, 0},
      {"power 2 sends the power key code", 242, key(800, 2), "83 0A 04 00 00 00 00 03 00 CC", 163, 0},
      {"dry, wind_dir 2, temp down", 242, all({mode(2), dir(2), fan(1), temp(20), press(812)}),
       "92 2C 00 00 00 00 00 03 00 CC", 163, 0},
      // 159 / 228.
      {"state", 159, nullptr, "8C 0A 00 00 20 00 00 12 00 12 AA", 179, 0},
      {"power off", 159, key(800, 0), "43 01 00 00 20 00 00 12 00 12 AA", 179, 0},
      {"quick hot clears b2", 159, all({press(883)}), "9C 06 00 00 20 00 00 12 00 12 AA", 179, 0},
      {"direction key", 159, all({dir(2), press(870)}), "8C 0A 02 00 20 00 00 12 00 12 AA", 179, 0},
      {"auto, unlisted fan", 228, plain(all({mode(0), fan(3)})), "CC 00 00 00 20 00 00 12 00 12 AA", 179, 0},
      {"auto by direction and fan", 228, all({mode(0), dir(2), fan(1)}), "CC 25 00 00 20 00 00 12 00 12 AA", 179, 0},
      {"power off clears bit 7", 228, key(800, 0), "0C 0A 00 00 20 00 00 12 00 12 AA", 179, 0},
      // 66 and the 35-bit group (three fixed bits), 148 (four).
      {"direction key", 66, key(870), "49 0A 00 50 02", 73, 0},
      {"auto with fan level 2", 66, all({mode(0), fan(1), temp(20)}), "08 06 00 52 02", 73, 0},
      {"unlisted fan clears fan and swing bits", 147, plain(all({fan(3), dir(0)})), "08 00 40 08 00", 73, 0},
      {"auto, wind_dir 1, auto fan (16)", 149, plain(all({mode(0), dir(1), fan(4), temp(16)})), "08 05 00 50 02",
       73, 0},
      {"auto, wind_dir 1, auto fan (30)", 149, plain(all({mode(0), dir(1), fan(4), temp(30)})), "08 05 00 50 02",
       73, 0},
      {"auto, unlisted fan keeps t16", 149, all({mode(0), fan(3), temp(20)}), "08 04 00 50 02", 73, 0},
      {"auto", 267, all({mode(0), fan(1)}), "68 02 40 08 00", 73, 0},
      {"quick hot", 268, key(883), "0C 06 00 50 02", 73, 0},
      {"state", 148, nullptr, "48 00 01 00 01 2A 02", 107, 0},
      {"quick hot", 148, key(883), "0B 00 01 00 01 26 02", 107, 0},
      // The 52-bit group.
      {"cool, level 1, wind_dir 1", 272, plain(all({mode(4), temp(26), fan(0), dir(1)})), "18 00 12 00 12 2A 02",
       107, 0},
      {"cool, level 1, wind_dir 0", 272, plain(all({mode(4), temp(26), fan(0), dir(0)})), "98 00 12 00 12 2A 02",
       107, 0},
      {"state", 233, nullptr, "88 00 10 30 00 29 02", 107, 0},
      {"temp 16 clamps to 17", 233, temp(16), "88 00 10 30 00 20 02", 107, 0},
      {"auto table", 266, all({mode(0), dir(3), fan(1)}), "6C 00 12 00 60 2A 02", 107, 0},
      // 83 06 header.
      {"state", 168, nullptr, "83 06 00 A2 00 00", 99, 0},
      {"direction key, six 0 bits", 169, all({fan(0), press(870)}), "83 06 83 A2 00", 79, 0},
      {"state", 258, nullptr, "83 06 00 82 00 00 00", 115, 0},
      {"power 2 sends the power frame", 258, key(800, 2), "83 06 04 B1 00 00 00", 115, 0},
      // AA header with sums.
      {"temp 31 unclamped", 76, plain(all({mode(4), temp(31)})), "AA 10 71 31 5C", 83, 41000},
      {"temp 16 as 18", 76, plain(all({mode(4), temp(16)})), "AA 10 71 18 43", 83, 41000},
      {"temp 100 keeps the low 8 bits", 76, plain(all({mode(4), temp(100)})), "AA 10 71 A0 CB", 83, 41000},
      {"state", 173, nullptr, "AA 8B 23 3F 9F 3F CB", 115, 0},
      // Single frames.
      {"state", 94, nullptr, "8C 0A 0C 10 AA", 83, 39300},
      {"power off keeps the carrier", 94, key(800, 0), "43 0A 0C 10 AA", 83, 39300},
      {"state", 99, nullptr, "20 20 A2 A2 10 10 20 20", 131, 0},
      {"power 2 sends the power frame", 99, key(800, 2), "40 40 A1 A1 10 10 40 40", 131, 0},
      {"state", 146, nullptr, "08 1B 08 10 0C", 83, 0},
      {"state", 241, nullptr, "00 19 80 01 77", 83, 0},
      {"direction key without swing", 241, all({dir(1), press(870)}), "00 19 40 01 77", 83, 0},
      {"state", 74, nullptr, "33 EF EE E5 F8", 83, 0},
      {"state, five 0 bits", 200, nullptr, "96 A0 55 00 00 00", 93, 0},
      // 156, 185, 250, 251.
      {"power off", 156, plain(all({power(0), press(800)})), "88 C0 05 01", 59, 0},
      {"state", 156, nullptr, "88 00 B5 00", 59, 0},
      {"direction key", 156, key(870), "88 10 00 01", 59, 0},
      {"quick cool", 185, all({mode(2), temp(18), fan(1), press(882)}),
       "56 76 00 00 20 00 00 00 0C 00 0C 14 05 0C 48", 243, 0},
      {"state", 185, all({press(811)}), "56 76 00 00 20 00 00 00 0C 00 0C 14 05 0C 48", 243, 0},
      {"temp up", 250, nullptr, "03 03 03 00 B0 00 00 00 00 00 0F 00", 391, 0},
      {"power off", 250, key(800, 0), "03 03 00 00 00 00 00 00 00 00 01 01", 391, 0},
      {"power 2 keeps the power key code", 250, key(800, 2), "03 03 03 00 B0 00 00 00 00 00 01 00", 391, 0},
      {"quick hot, wind_dir 0", 251, plain(all({dir(0), press(883)})), "F9 18 6C 00", 73, 0},
      {"quick hot, wind_dir 3", 251, plain(all({dir(3), press(883)})), "F9 18 6C 00", 73, 0},
      {"state", 251, nullptr, "F8 48 AC 00", 73, 0},
  };
  // Each row stands alone, so rows can be added or reordered freely. A new row needs its entry
  // count worked out from the bit count, not copied from a neighbour with another frame length.
  for (const Row& row : rows) expectRow(row);
}

// 156 power off, written out: 88 C0 05 and the check nibble 1, most
// significant bit first, each bit a space and the mark after it.
TEST(LongLeadFrames, Msb28PowerOffTimings) {
  // Power is not set here, so the test relies on it defaulting to 0; with key 800 that selects the
  // power off frame, the same bytes as in the table row for 156.
  air_state s{};
  s.protocol = 156;
  s.current_key = 800;
  // There are 59 entries: the lead pair, one opening mark, then 28 bits of a space and a mark. A 1
  // is -1404, 539 and a 0 is -590, 518, so the mark length depends on the bit before it as well.
  // The check is the low nibble of the nibble sum: 8 + 8 + C + 0 + 0 + 5 = 21 hex, which leaves 1.
  const std::vector<int32_t> expected = {
      8249, -4106, 539,
      // 88
      -1404, 539, -590, 518, -590, 518, -590, 518, -1404, 539, -590, 518, -590, 518, -590, 518,
      // C0
      -1404, 539, -1404, 539, -590, 518, -590, 518, -590, 518, -590, 518, -590, 518, -590, 518,
      // 05
      -590, 518, -590, 518, -590, 518, -590, 518, -590, 518, -1404, 539, -590, 518, -1404, 539,
      // check 1
      -590, 518, -590, 518, -590, 518, -1404, 539};
  EXPECT_EQ(timingsOf(s), expected);
}

// 251: each byte most significant bit first, a 2000/1960 separator between
// bytes, the trailer 500 after the last bit.
TEST(LongLeadFrames, SeparatorsBetweenBytes) {
  const air_state s = c26With(251, key(883));  // F9 18 6C 00
  const std::vector<int32_t> t = timingsOf(s);
  // The size must hold before the fixed positions below are read. 73 is the lead pair, 32 bits of
  // two entries, three separators of two entries and the trailer.
  ASSERT_EQ(t.size(), 73u);
  EXPECT_EQ(t[0], 8610);
  EXPECT_EQ(t[1], -4270);
  // F9 = 1111 1001: the first bit is a 1, the last a 1.
  EXPECT_EQ(t[2], 500);
  // In this protocol the mark comes first in a bit and the space carries the value, so the spaces
  // of the first byte sit at the odd positions 3 to 17, from bit 7 down to bit 0.
  EXPECT_EQ(t[3], -1500);
  EXPECT_EQ(t[17], -1500);
  // The loop starts at 1 because a separator stands before the second, third and fourth byte; the
  // first byte follows the lead directly.
  for (int byte = 1; byte < 4; ++byte) {
    // One byte with its separator takes 16 + 2 = 18 entries. The first byte fills entries 2 to 17,
    // so the separators start at 18, 36 and 54, and the second byte has its first mark at 20 and
    // its first space at 21.
    const size_t sep = 2 + static_cast<size_t>(byte) * 18 - 2;
    SCOPED_TRACE(byte);
    EXPECT_EQ(t[sep], 2000);
    EXPECT_EQ(t[sep + 1], -1960);
    // The bit mark straight after the separator shows that the separator is an extra pair and does
    // not replace part of the next byte.
    EXPECT_EQ(t[sep + 2], 500);
  }
  // 18 = 0001 1000: second byte starts with three 0 bits.
  EXPECT_EQ(t[21], -490);
  // No separator follows the last byte. It is 00, so the space before the trailer has the length
  // of a 0 bit.
  EXPECT_EQ(t.back(), 500);
  EXPECT_EQ(t[t.size() - 2], -490);
}

// 250: lead, first mark and 96 space-first bits, the gap, and all of it again.
TEST(LongLeadFrames, TwelveBytesSentTwice) {
  const std::vector<int32_t> t = timingsOf(c26With(250, nullptr));
  // 391 is 195 + 1 + 195. One copy has the lead pair, the first mark and 96 bits of a space and a
  // mark: 2 + 1 + 192 = 195.
  ASSERT_EQ(t.size(), 391u);
  const std::vector<int32_t> first(t.begin(), t.begin() + 195);
  // Entry 195 is the gap between the copies, so the second copy starts at 196 and runs to the end.
  // No gap follows it.
  const std::vector<int32_t> second(t.begin() + 196, t.end());
  EXPECT_EQ(first, second);
  EXPECT_EQ(t[0], 8758);
  EXPECT_EQ(t[1], -4379);
  // The mark that opens the bits is 560, while the mark after a 0 bit is 540; the two must not be
  // merged into one constant.
  EXPECT_EQ(t[2], 560);
  EXPECT_EQ(t[194], 540);  // the mark after the last (0) bit
  EXPECT_EQ(t[195], -20149);
}

// Frames whose key frames carry their check byte: the listed check equals the
// protocol's rule over the listed bytes.
TEST(LongLeadFrames, ListedChecksFollowTheRule) {
  // A rule takes a finished frame and returns the value its last byte must have. It is a plain
  // function pointer, so the lambdas below cannot capture anything.
  struct Check {
    int protocol;
    int (*rule)(const AirFrame&);
  };
  // Both ends of the index ranges count. For 74 the state frame gives 33 + EF + EE + E5 + 3 = 2F8,
  // so the check is F8. For 76, AA + 10 + 71 + 31 = 15C gives 5C. For 185 the nibbles of the first
  // fourteen bytes are added instead of the bytes, and the quick cool frame in the table above
  // sums to 48 hex.
  const std::vector<Check> checks = {
      {74, [](const AirFrame& f) { return (airByteSum(f, 0, 3) + 3) & 0xFF; }},
      {76, [](const AirFrame& f) { return int{airByteSum(f, 0, 3)}; }},
      {185, [](const AirFrame& f) { return int{airNibbleSum(f, 0, 13)}; }},
  };
  // Power off, power on, quick cool and quick hot: the keys whose frames are listed with a check
  // byte instead of being built from the state.
  const std::vector<Tweak> keys = {key(800, 0), key(800, 1), key(882), key(883)};
  for (const Check& c : checks)
    for (size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE("protocol " + std::to_string(c.protocol) + " key frame " + std::to_string(k));
      const AirFrames frames = air_frames(c26With(c.protocol, keys[k]));
      // A failed assertion leaves the whole test, so the remaining protocols and keys are not
      // checked in that run.
      ASSERT_EQ(frames.count, 1);
      const AirFrame& f = frames.frame[0];
      // The check is found from the frame's own length, so one comparison serves frames of 5 and
      // of 15 bytes.
      EXPECT_EQ(f[static_cast<size_t>(f.size() - 1)], c.rule(f));
    }
}
