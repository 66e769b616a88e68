// SPDX-License-Identifier: GPL-3.0-or-later
// The long summed frames: the 14-byte 23 CB 26 frame (byte sum), the 17- and
// 19-byte 40 00 14 80 frame (nibble sum minus 8), the 15-byte 14 63 frame
// (complement check) and the 13-byte 4D 75 B2 8A 0F frame (nibble sum).
// Worked states of each member, each member's own lead, the bit-dependent
// marks of 763 and 767, the short frames and the check bytes of the key
// frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::entriesOf;
using airtest::framesHex;
using airtest::all;
using airtest::set;
using airtest::timer;
using airtest::Tweak;


namespace {

// One worked state: the row's tweak is applied to the shared base state for protocol id, and the
// result is compared with the frame bytes and with the number of timing entries.
struct Example {
  const char* what;
  int id;
  // May be null, as in the 737 temperature key row, which then uses the base state as it is.
  Tweak tweak;
  const char* frames;  // "" for no code
  int entries;         // 0 for no code
};

// The table is a function-local static, so the tweaks are built on the first call and not during
// static initialisation. Entry counts follow from the frame length: 2 for the lead, 16 per byte (a
// mark and a space per bit) and 1 closing mark. So 14 bytes give 2 + 224 + 1 = 227, and 722's
// extra closing bit adds 2 more for 229. That single bit shows up in the hex text as one more
// byte, 00.
const std::vector<Example>& examples() {
  static const std::vector<Example> rows = {
      // 14 bytes 23 CB 26, byte sum
      {"702 power on frame", 702, airtest::key(airkey::kPower, 1), "23 CB 26 02 00 24 08 07 38 00 00 00 00 81", 227},
      {"704 power off frame", 704, airtest::key(airkey::kPower, 0), "23 CB 26 01 00 20 08 00 38 00 00 00 00 75", 227},
      {"705 power on tail", 705, airtest::key(airkey::kPower, 1), "23 CB 26 01 00 24 08 07 3A 00 00 0F 04 95", 227},
      {"721 on-timer 720 in tenths of an hour", 721, timer(720, 1), "23 CB 26 01 00 2C 03 05 7A 48 00 00 00 0B", 227},
      {"722 power off frame and the closing 0 bit", 722, airtest::key(airkey::kPower, 0),
       "23 CB 26 01 00 20 08 07 38 00 00 00 00 7C 00", 229},
      {"739 on-timer 90", 739, timer(90, 1), "23 CB 26 01 00 2C 03 05 42 09 00 00 00 94 00", 229},
      {"740 auto forces temperature code 7", 740, set(&air_state::mode, 0),
       "23 CB 26 01 00 27 08 07 02 00 00 00 00 4D", 227},
      {"745 quick cool", 745, airtest::key(airkey::kQuickCool), "23 CB 26 01 00 24 03 05 18 00 00 00 00 59", 227},
      {"767 quick hot", 767, airtest::key(airkey::kQuickHot), "23 CB 26 01 00 64 01 09 38 00 00 00 00 BB", 227},
      // 40 00 14 80, nibble sum minus 8
      {"726 power on frame", 726, airtest::key(airkey::kPower, 1), "40 00 14 80 43 02 A4 E4 23 00 68 00 00 01 00 00 46", 275},
      {"729 quick hot", 729, airtest::key(airkey::kQuickHot), "40 00 14 80 43 40 24 C6 23 00 68 00 00 00 00 00 3F", 275},
      {"752 quick hot", 752, airtest::key(airkey::kQuickHot),
       "40 00 14 80 6E 40 24 60 23 00 30 23 00 01 00 00 00 00 3B", 307},
      {"752 quick hot keeps the mute byte", 752, all({airtest::key(airkey::kQuickHot), set(&air_state::mute, 1)}),
       "40 00 14 80 6E 40 24 60 23 00 30 23 00 01 00 01 00 00 3C", 307},
      {"754 power off frame", 754, airtest::key(airkey::kPower, 0), "40 00 14 80 63 01 AC E4 03 20 40 04 00 05 00 00 4D",
       275},
      {"754 swing 1", 754, set(&air_state::wind_dir, 1), "40 00 14 80 63 88 2C E4 23 90 40 00 00 07 00 00 5B", 275},
      {"754 off-timer 150", 754, all({set(&air_state::wind_dir, 1), timer(150, 0)}),
       "40 00 14 80 63 98 2C E4 23 10 40 00 00 27 00 00 56", 275},
      // 13 bytes 4D 75 B2 8A 0F
      {"727 power key with power 2", 727, airtest::key(airkey::kPower, 2), "4D 75 B2 8A 0F 87 23 00 00 00 00 08 1C", 211},
      {"770 on-timer 300", 770, all({set(&air_state::wind_amount, 0), timer(300, 1)}),
       "4D 75 B2 8A 0F 16 27 2C 01 00 00 20 21", 211},
      // 15 bytes 14 63 (6 for some keys)
      {"737 temperature key", 737, nullptr, "14 63 00 10 10 FC 08 30 A0 01 03 00 00 00 2C", 243},
      {"737 horizontal swing key", 737, all({airtest::key(airkey::kWindHor), set(&air_state::wind_hor, 1)}),
       "14 63 00 10 10 7A", 99},
      {"738 sleep", 738, set(&air_state::sleep, 1), "14 63 00 10 10 FC 08 30 A0 11 03 53 0A 00 BF", 243},
      {"741 on-timer clamped to 720", 741, timer(1000, 1), "14 63 00 10 10 FC 08 30 A0 21 03 D0 0A 00 32", 243},
      {"741 off-timer 90", 741, timer(90, 0), "14 63 00 10 10 FC 08 30 A0 31 03 00 A0 85 D7", 243},
      {"741 swing key, wind_dir 1", 741, all({airtest::key(airkey::kWindDir), set(&air_state::wind_dir, 1)}),
       "14 63 00 10 10 6C", 99},
  };
  return rows;
}

}  // namespace

TEST(AirSummedLongFrames, WorkedExamples) {
  for (const Example& e : examples()) {
    SCOPED_TRACE(e.what);
    // The same state is checked along two paths: framesHex looks at the bytes, while
    // encode_air_state and air_timings look at the signal built from them.
    const air_state s = airtest::cool26With(e.id, e.tweak);
    EXPECT_EQ(framesHex(s), e.frames);
    IrTimingArray timings;
    IrBlobBuffer blob;
    // Starts at a value other than the expected 0, so the check below shows that the encoder
    // really writes the carrier.
    uint32_t carrier = 7;
    const int n = encode_air_state(s, carrier, timings, blob);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(static_cast<int>(entriesOf(air_timings(s)).size()), e.entries);
    if (e.entries == 0) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(timings.count, 0);
    } else {
      EXPECT_GE(n, 32);
    }
  }
}

// Each member is routed to its own encoder: the lead of its code.
TEST(AirSummedLongFrames, EachMemberHasItsOwnLead) {
  struct Lead {
    int id;
    int32_t mark, space;
  };
  const std::vector<Lead> leads = {
      {702, 3557, 1647}, {703, 3373, 1698}, {704, 3590, 1674}, {705, 3868, 1426}, {706, 3633, 1567},
      {707, 3567, 1697}, {721, 3440, 1720}, {722, 3675, 1467}, {726, 3426, 1628}, {727, 3400, 3200},
      {729, 3426, 1628}, {737, 3280, 1620}, {738, 3280, 1620}, {739, 3443, 1765}, {740, 3399, 1763},
      {741, 3284, 1600}, {745, 3550, 1750}, {752, 3240, 1770}, {754, 3400, 1660}, {763, 3258, 1353},
      {767, 3057, 1766}, {770, 3390, 3390},
  };
  for (const Lead& l : leads) {
    // The base state without a tweak is enough here, because only the first two entries are
    // compared.
    const std::vector<int32_t> t = airtest::timingsOf(airtest::cool26(l.id));
    // Stops the test before t[0] and t[1] would be read from a list that is too short.
    ASSERT_GE(t.size(), 2u) << l.id;
    EXPECT_EQ(t[0], l.mark) << l.id;
    // Spaces are stored as negative durations and marks as positive ones, so the table's positive
    // space is negated.
    EXPECT_EQ(t[1], -l.space) << l.id;
  }
}

// Space-first bits where the mark after a bit depends on that bit.
TEST(AirSummedLongFrames, MarkAfterABitFollowsThatBit) {
  // The mark that follows the lead has its own length (426 for 763, while the marks after the bits
  // are 550), so firstMark is kept apart from mark0 and mark1.
  struct Case {
    int id;
    int32_t leadMark, leadSpace, firstMark, s0, mark0, s1, mark1;
  };
  for (const Case& c : {Case{763, 3258, 1353, 426, 310, 550, 1060, 550},
                        Case{767, 3057, 1766, 479, 388, 454, 1068, 454}}) {
    SCOPED_TRACE(c.id);
    const air_state s = airtest::cool26With(c.id, nullptr);
    // The expected timings are built from the bytes the encoder reports, so this test checks only
    // how bytes become pulses. It does not check whether the bytes themselves are right.
    const AirFrames frames = air_frames(s);
    ASSERT_EQ(frames.count, 1);
    // Lead mark, lead space and the first mark come before any bit. From there each bit adds its
    // space first and then its mark.
    std::vector<int32_t> expected = {c.leadMark, -c.leadSpace, c.firstMark};
    for (uint8_t b : frames.frame[0].sent())
      for (int k = 0; k < 8; ++k) {
        // Bits go out lowest first: 0x23 is sent as 1 1 0 0 0 1 0 0.
        const bool one = ((b >> k) & 1) != 0;
        expected.push_back(one ? -c.s1 : -c.s0);
        expected.push_back(one ? c.mark1 : c.mark0);
      }
    EXPECT_EQ(airtest::timingsOf(s), expected);
    // 3 entries before the bits plus 2 for each of the 14 * 8 = 112 bits make 227, which also pins
    // the frame at 14 bytes.
    EXPECT_EQ(expected.size(), 227u);
  }
}

// The short frames: lead, six bytes, trailer.
TEST(AirSummedLongFrames, ShortFramesOfTheFifteenByteFamily) {
  struct Case {
    int id;
    Tweak tweak;
    // The sixth byte is the one that differs between these presses. The five bytes before it are
    // fixed, and no check byte follows.
    uint8_t b5;
    int32_t leadMark, leadSpace, bit, s0, s1;
  };
  const std::vector<Case> cases = {
      {737, airtest::key(airkey::kPower, 0), 0x02, 3280, 1620, 416, 418, 1200},
      {737, airtest::key(airkey::kWindDir), 0x6D, 3280, 1620, 416, 418, 1200},
      {737, all({airtest::key(airkey::kWindHor), set(&air_state::wind_hor, 0)}), 0x79, 3280, 1620, 416, 418, 1200},
      {738, all({airtest::key(airkey::kWindDir), set(&air_state::wind_dir, 2)}), 0x6C, 3280, 1620, 416, 418, 1200},
      {741, airtest::key(airkey::kPower, 0), 0x02, 3284, 1600, 420, 420, 1250},
  };
  for (const Case& c : cases) {
    // Swing presses depend on the state as well as on the key: 737 sends 0x79 for wind_hor 0 here
    // and 0x7A for wind_hor 1 in the worked examples.
    const air_state s = airtest::cool26With(c.id, c.tweak);
    SCOPED_TRACE(airtest::describe(s));
    const std::vector<uint8_t> bytes = {0x14, 0x63, 0x00, 0x10, 0x10, c.b5};
    std::vector<int32_t> expected = {c.leadMark, -c.leadSpace};
    airtest::appendMarkFirstBits(expected, bytes, c.bit, c.s0, c.s1);
    // The closing mark has the same length as a bit mark. Without it the space of the last bit
    // would have no end.
    expected.push_back(c.bit);
    EXPECT_EQ(airtest::timingsOf(s), expected);
    // 2 for the lead, 6 * 16 for the bits and 1 closing mark.
    EXPECT_EQ(expected.size(), 99u);
  }
  // Presses that keep the long frame: 738's horizontal swing key, 741's swing
  // key with wind_dir 0 (which adds 16 to the fan byte).
  EXPECT_EQ(framesHex(airtest::cool26With(738, airtest::key(airkey::kWindHor))), "14 63 00 10 10 FC 08 30 A0 01 03 00 00 00 2C");
  // The fan byte goes from 03 to 13, so the check byte falls by the same 0x10, from 2C to 1C, and
  // the covered bytes still add up to zero modulo 256.
  EXPECT_EQ(framesHex(airtest::cool26With(741, airtest::key(airkey::kWindDir))), "14 63 00 10 10 FC 08 30 A0 01 13 00 00 00 1C");
}

// The check byte of every fixed key frame equals the family's check over the
// frame as sent (for any state the keys are pressed in).
TEST(AirSummedLongFrames, KeyFrameChecksFollowTheFamilyRule) {
  // Both ends of the range are included, and the sum is cut to its low 8 bits. The 702 power on
  // frame adds up to 0x181, so its check byte is 81.
  auto byteSum = [](const std::vector<uint8_t>& b, size_t from, size_t to) {
    unsigned n = 0;
    for (size_t i = from; i <= to; ++i) n += b[i];
    return static_cast<uint8_t>(n);
  };
  // Adds the two hex digits of each byte separately, so A4 counts as 10 + 4 = 14. The range
  // includes both ends here too.
  auto nibbleSum = [](const std::vector<uint8_t>& b, size_t from, size_t to) {
    unsigned n = 0;
    for (size_t i = from; i <= to; ++i) n += (b[i] & 0xFu) + (b[i] >> 4);
    return static_cast<uint8_t>(n);
  };
  // Powering off, powering on, quick cool and quick hot, each pressed on the base state of every
  // id in the loops that share this list.
  const std::vector<Tweak> keys = {airtest::key(airkey::kPower, 0), airtest::key(airkey::kPower, 1), airtest::key(airkey::kQuickCool),
                                   airtest::key(airkey::kQuickHot)};
  for (int id : {702, 703, 704, 706, 721, 722, 739, 740, 745, 763, 767}) {
    for (const Tweak& k : keys) {
      const air_state s = airtest::cool26With(id, k);
      SCOPED_TRACE(airtest::describe(s));
      const AirFrames f = air_frames(s);
      ASSERT_EQ(f.count, 1);
      const std::vector<uint8_t> b(f.frame[0].sent().begin(), f.frame[0].sent().end());
      // The check byte is addressed by its index and not as the last byte, because 722 and 739
      // send a closing bit that can appear as a fifteenth byte.
      EXPECT_EQ(b[13], byteSum(b, 0, 12));
    }
  }
  for (int id : {726, 729, 752, 754}) {
    for (const Tweak& k : keys) {
      const air_state s = airtest::cool26With(id, k);
      SCOPED_TRACE(airtest::describe(s));
      const AirFrames f = air_frames(s);
      const std::vector<uint8_t> b(f.frame[0].sent().begin(), f.frame[0].sent().end());
      // Here back() fits both lengths, 17 and 19 bytes. For the 726 power on frame the digits
      // before the check add up to 78, and 78 - 8 = 70 is 0x46.
      EXPECT_EQ(b.back(), static_cast<uint8_t>(nibbleSum(b, 0, b.size() - 2) - 8));
    }
  }
  for (int id : {727, 770}) {
    for (const Tweak& k : keys) {
      const air_state s = airtest::cool26With(id, k);
      SCOPED_TRACE(airtest::describe(s));
      const AirFrames f = air_frames(s);
      const std::vector<uint8_t> b(f.frame[0].sent().begin(), f.frame[0].sent().end());
      // The five leading bytes stay outside the sum. For 727 with power 2, bytes 5 to 11 are 87 23
      // 00 00 00 00 08, whose digits add up to 28, or 0x1C.
      EXPECT_EQ(b[12], nibbleSum(b, 5, 11));
    }
  }
  for (int id : {737, 738, 741}) {
    // Power off is left out of this list: 737 and 741 answer it with a six-byte frame that has no
    // check, and b[14] would then lie past its end.
    for (const Tweak& k : {airtest::key(airkey::kPower, 1), airtest::key(airkey::kQuickCool), airtest::key(airkey::kQuickHot)}) {
      const air_state s = airtest::cool26With(id, k);
      SCOPED_TRACE(airtest::describe(s));
      const AirFrames f = air_frames(s);
      if (f.count == 0) continue;  // 737's quick-hot key
      const std::vector<uint8_t> b(f.frame[0].sent().begin(), f.frame[0].sent().end());
      // The check is the two's complement of bytes 7 to 13. For the 737 temperature key they add
      // up to 0xD4, and 0xD4 + 0x2C = 0x100, which is 0 in 8 bits.
      EXPECT_EQ(static_cast<uint8_t>(b[14] + byteSum(b, 7, 13)), 0);
    }
  }
}
