// SPDX-License-Identifier: GPL-3.0-or-later
// Long-lead air-conditioner frames of the 84-bit key-nibble family, the
// mode-nibble frames, the 83 06, AA, 6A, C0 and 88 families, the 35- and
// 52-bit groups and the single frames 288 to 342.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::c26With;
using airtest::framesHex;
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

void expectRow(const Row& row) { airtest::expectFrameRow(row); }

}  // namespace

TEST(LongLeadFrameFamilies, WorkedExamples) {
  // These two frames are shared by the rows for power 0, 1 and 2, which states that the power key
  // sends one fixed frame whatever the power value is.
  const std::string k274 = "4C 0A 30 20 04 20 09 92 20 39 03";
  const std::string k288 = "00 12 00 00 00 00 00 00 FF 00 00 19";
  // The columns are name, protocol, tweak, bytes, entries and carrier. The first group has 274
  // holding its temperature code between 0 and 14, so 31 and 40 both give 3E, while 288 writes 40
  // as the digits 40. A last byte may be partial: the 171 entries of 274 are 3 + 84 * 2, ten bytes
  // and 4 bits. For 342 the last three bytes are the complements of the first three, 0A 40 AB
  // against F5 BF 54.
  const std::vector<Row> rows = {
      // Temperatures outside the coded range clamp; 288's decimal digits do not.
      {"temp 15 clamps to 0", 274, plain(all({mode(4), temp(15)})), "80 30 38 20 04 20 09 92 20 39 03", 171, 0},
      {"temp 31 clamps to 14", 274, plain(all({mode(4), temp(31)})), "80 3E 38 20 04 20 09 92 20 39 03", 171, 0},
      {"temp 40 clamps to 14", 274, plain(all({mode(4), temp(40)})), "80 3E 38 20 04 20 09 92 20 39 03", 171, 0},
      {"decimal 31", 288, plain(all({mode(4), temp(31)})), "10 12 00 00 00 00 00 00 31 41 00 19", 195, 0},
      {"decimal 40", 288, plain(all({mode(4), temp(40)})), "10 12 00 00 00 00 00 00 40 41 00 19", 195, 0},
      // An unlisted fan value clears b0 before the mode code is added.
      {"fan 3 keeps the mode only", 337, plain(all({mode(4), fan(3)})), "09 00 40 08 00", 73, 0},
      {"fan 3 keeps the mode only", 346, plain(all({mode(4), fan(3)})), "08 00 12 30 00 20 02", 107, 0},
      {"wind_dir 2 sets bit 7", 337, plain(all({mode(4), dir(2)})), "B9 00 40 08 00", 73, 0},
      // Power above 1.
      {"power 2: b0 - 9", 273, all({power(2), press(800)}), "83 0A 02 00 20 00 00 12 00 12 AA", 179, 0},
      {"power 2: b0 - 9", 285, all({power(2), press(800)}), "83 0A 0C 10 AA", 83, 0},
      {"power 2: fan | 4", 281, all({power(2), fan(0), press(800)}), "83 06 05 82 00 00", 99, 0},
      {"power 2: mode ^ 8, C", 372, all({power(2), press(800)}), "0C 0A 10 10 0A 20 09 92 20 39 03", 171, 0},
      {"power 2: state + 80", 367, all({power(2), press(800)}), "C0 81 1A A4", 67, 0},
      {"power 2: b1 + 40", 328, all({power(2), press(800)}), "9D C0 1E 1A", 135, 0},
      {"power 2: key code 5 kept", 303, all({power(2), press(800)}), "C3 97 E0 00 40 00 20 00 00 20 E0 05 9F", 211,
       0},
      // One power frame for every power value.
      {"power 0", 274, all({power(0), press(800)}), k274, 171, 0},
      {"power 1", 274, all({power(1), press(800)}), k274, 171, 0},
      {"power 2", 274, all({power(2), press(800)}), k274, 171, 0},
      {"power 0", 288, all({power(0), press(800)}), k288, 195, 0},
      {"power 1", 288, all({power(1), press(800)}), k288, 195, 0},
      {"power 2", 288, all({power(2), press(800)}), k288, 195, 0},
      {"power 0", 321, all({power(0), press(800)}), "40 80 1B 24 00", 167, 0},
      {"power 1", 321, all({power(1), press(800)}), "40 80 1B 24 00", 167, 0},
      {"power 2", 321, all({power(2), press(800)}), "40 80 1B 24 00", 167, 0},
      {"power 0", 353, all({power(0), press(800)}), "83 06 04 C1 00", 83, 0},
      {"power 1", 353, all({power(1), press(800)}), "83 06 04 C1 00", 83, 0},
      {"power 2", 353, all({power(2), press(800)}), "83 06 04 C1 00", 83, 0},
      // Key frames and their checks.
      {"power off", 385, plain(all({power(0), press(800)})), "AA 00 00 0B B5", 83, 0},
      {"power on", 299, plain(all({power(1), press(800)})), "80 00 1B 80 00 00 00 1B", 131, 0},
      {"power off clears b9", 303, plain(all({power(0), press(800)})), "C3 B7 E0 00 40 00 00 00 00 00 E0 05 7F",
       211, 0},
      {"carrier", 342, nullptr, "0A 40 AB F5 BF 54", 101, 38500},
      {"carrier with the power frame", 342, all({power(0), press(800)}), "0A 00 80 F5 FF 7F", 101, 38500},
      // The state frames of each family.
      {"wind-dir key, swing", 292, press(870), "87 0A 14 10 0A 20 09 92 20 39 03", 171, 0},
      {"temp up", 375, nullptr, "85 0A 18 00 00 00 00 00 00 50 05", 171, 0},
      {"temp in b1, fan in b2", 284, nullptr, "08 14 08 10 0C", 83, 0},
      {"wind-dir key adds 20", 363, press(870), "A8 22 08 00 00 00 00 00 0C", 147, 0},
      {"auto, wind_dir 3", 355, plain(all({mode(0), temp(26), dir(3)})), "83 06 01 D1 00", 79, 0},
      {"auto fan 4", 354, nullptr, "83 06 04 82 00 00 00", 115, 0},
      {"no temperature", 298, nullptr, "AA 10 11 00 CB", 83, 0},
      {"decimal temperature", 386, nullptr, "AA 10 11 26 F1", 83, 0},
      {"decimal temperature", 402, nullptr, "AA 1C 11 26 FD", 83, 0},
      {"nibble sum + 16", 349, nullptr, "6A 76 54 00 20 80 00 00 30", 147, 0},
      {"heat b2, swing 8", 376, plain(all({mode(3), temp(20)})), "6A 70 41 00 11 88 00 00 2E", 147, 0},
      {"complement of the sum", 365, nullptr, "C0 01 1A 24", 67, 0},
      {"nibble check", 394, nullptr, "88 08 A5 07", 59, 0},
      {"auto b2 OR 1C", 299, plain(all({mode(0), temp(26), dir(1)})), "80 30 1E 80 00 00 00 4E", 131, 0},
      {"temp up", 303, nullptr, "C3 97 E0 00 40 00 20 00 00 20 E0 00 9A", 211, 0},
      {"cool", 328, nullptr, "9D 80 1E 1A", 135, 0},
      {"swing adds 0F", 336, nullptr, "69 12 00 0A", 67, 0},
      {"cool", 341, nullptr, "23 CB 06 E9 58 30 00 00 00 71 0C", 171, 0},
      {"auto by fan", 341, plain(all({mode(0), fan(1)})), "23 CB 06 E9 98 30 00 00 00 B1 0C", 171, 0},
  };
  for (const Row& row : rows) expectRow(row);
}

// 394 with power off, written out: lead, first mark, then 88 C0 05 and the
// check 1, most significant bit first.
TEST(LongLeadFrameFamilies, Msb28PowerOffTimings) {
  // Lead and first mark come before the loop, so each bit adds a space and then the mark that ends
  // it. That gives 3 + 28 * 2 = 59 entries and needs no separate closing mark.
  std::vector<int32_t> expected = {8249, -4106, 539};
  // The last four digits are the check: the nibbles of C0 and 05 add up to 12 + 5 = 17, and the
  // low four bits of that are 1. The leading 88 is not counted.
  for (char c : std::string("1000100011000000000001010001")) {
    // Both parts depend on the bit: a 1 has the long space and a mark of 539, a 0 the short space
    // and a mark of 518.
    if (c == '1') expected.insert(expected.end(), {-1450, 539});
    else expected.insert(expected.end(), {-590, 518});
  }
  const std::vector<int32_t> got = timingsOf(c26With(394, airtest::key(800, 0)));
  // The size is compared on its own first, so a missing or extra bit is reported as a count before
  // the full lists are compared.
  EXPECT_EQ(got.size(), 59u);
  EXPECT_EQ(got, expected);
}

// The repeated frames keep their lead; 342 closes with a gap and a mark.
TEST(LongLeadFrameFamilies, RepeatsAndClosingMarks) {
  const std::vector<int32_t> t321 = timingsOf(c26With(321, nullptr));
  // One frame of 40 bits takes 3 + 80 = 83 entries, so its closing mark is at 82, the gap at 83
  // and the lead of the repeat at 84.
  ASSERT_EQ(t321.size(), 167u);
  EXPECT_EQ(t321[82], 640);
  EXPECT_EQ(t321[83], -50000);
  EXPECT_EQ(t321[84], 8184);
  const std::vector<int32_t> t328 = timingsOf(c26With(328, nullptr));
  // With 32 bits a frame takes 67 entries, which puts the gap at 67 and the second lead at 68.
  ASSERT_EQ(t328.size(), 135u);
  EXPECT_EQ(t328[67], -8350);
  EXPECT_EQ(t328[68], 4650);
  const std::vector<int32_t> t342 = timingsOf(c26With(342, nullptr));
  // The 48 bits with lead and first mark take 99 entries; the gap and one more mark bring that to
  // 101.
  ASSERT_EQ(t342.size(), 101u);
  EXPECT_EQ(std::vector<int32_t>(t342.end() - 3, t342.end()), (std::vector<int32_t>{463, -7515, 463}));
}

// Every key frame carrying a check: the protocol's rule over the frame as
// sent gives the check byte sent.
TEST(LongLeadFrameFamilies, KeyFrameChecksFollowTheRule) {
  using Rule = std::function<uint8_t(const AirFrame&)>;
  // The two numbers are the first and last byte counted, both included. For AA 10 11 26 the sum is
  // F1, the byte at index 4.
  const Rule sum04 = [](const AirFrame& f) { return airByteSum(f, 0, 3); };
  // Byte 0 stays out of the sum and 16 is added. For 6A 76 54 00 20 80 00 00 the nibbles give 13 +
  // 9 + 2 + 8 = 32, so the check is 48, or 30 in hex.
  const Rule nibble16 = [](const AirFrame& f) { return static_cast<uint8_t>(16 + airNibbleSum(f, 1, 7)); };
  // C0 + 01 + 1A is DB, and its complement 24 is the check byte.
  const Rule notSum = [](const AirFrame& f) { return airNot(airByteSum(f, 0, 2)); };
  // The frame has 28 bits, so its last byte carries only four, and the sum must be cut to the same
  // width.
  const Rule nibble4 = [](const AirFrame& f) { return static_cast<uint8_t>(airNibbleSum(f, 1, 2) & 0xF); };
  struct Family {
    std::vector<int> ids;
    // Index of the check byte, which need not be the last: 321 sends one more byte after its check
    // at index 3.
    int checkByte;
    Rule rule;
  };
  // Each rule must read only bytes before its check byte, or the check would depend on itself. Ids
  // share a row when both index and rule agree, and 321 uses the same rule as 365 in a longer
  // frame.
  const std::vector<Family> families = {
      {{298, 385, 386, 402}, 4, sum04},
      {{349, 376, 380}, 8, nibble16},
      {{365, 367}, 3, notSum},
      {{394, 400}, 3, nibble4},
      {{299}, 7, [](const AirFrame& f) { return airByteSum(f, 0, 6); }},
      {{303}, 12, [](const AirFrame& f) { return airByteSum(f, 0, 11); }},
      {{321}, 3, notSum},
  };
  // The order gives the number shown in a failure message: 0 is power off, 1 is power on, then
  // keys 882 and 883.
  const std::vector<Tweak> keyFrames = {airtest::key(800, 0), airtest::key(800, 1), airtest::key(882),
                                        airtest::key(883)};
  for (const Family& fam : families)
    for (int id : fam.ids)
      for (size_t k = 0; k < keyFrames.size(); ++k) {
        SCOPED_TRACE("protocol " + std::to_string(id) + " key frame " + std::to_string(k));
        const AirFrames frames = air_frames(c26With(id, keyFrames[k]));
        // One frame is expected even for 321, whose signal holds two: the repeat is added when the
        // timings are made and is not a frame of its own.
        ASSERT_EQ(frames.count, 1);
        // The rule is applied to the frame that was built, so no byte values are listed here; the
        // worked examples pin the bytes and this pins how they relate.
        EXPECT_EQ(frames.frame[0][static_cast<size_t>(fam.checkByte)], fam.rule(frames.frame[0]));
      }
}
