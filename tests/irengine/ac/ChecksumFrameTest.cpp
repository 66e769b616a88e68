// SPDX-License-Identifier: GPL-3.0-or-later
// Protocols with one long frame ending in a check byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::c26;
using airtest::c26With;
using airtest::framesHex;
using airtest::key;
using airtest::timingsOf;
using airtest::Tweak;

namespace {

// Checks protocols that send one long frame ending in a check byte. A table test compares frames,
// entry counts and carriers with written-out values, and three timing tests look at how bits
// become marks and spaces. The closing sweep recomputes the check byte over many states from the
// frame itself. A row's tweak is applied to the base state from c26, and a null tweak leaves that
// state as it is.
struct Row {
  const char* name;
  int protocol;
  Tweak tweak;
  std::string bytes;
  int entries;       // 0: not checked
  // Wider than the encoder's uint32_t so that -1 can mark a skipped comparison without taking a
  // carrier value.
  int64_t carrier;   // -1: not checked
};

using airtest::fan;
using airtest::mode;
using airtest::temp;

}  // namespace

TEST(ChecksumFrameProtocols, FramesEntryCountsAndCarriers) {
  // The check bytes can be followed by hand. In "21 state" the bytes before it add up to 179 in
  // hex, leaving 79. In "31 state" the hex digits from byte 5 on give 8 + 6 + 2 + 7 = 23, which is
  // 17. In "53 state" the digits give 86, and 86 - 8 = 78 is 4E.
  const std::vector<Row> rows = {
      {"21 state", 21, nullptr, "23 CB 26 01 00 24 03 05 38 00 00 00 00 79", 227, 39500},
      {"21 power off", 21, key(800, 0), "23 CB 26 01 00 20 08 05 10 00 00 00 00 52", 0, 39500},
      {"21 power on", 21, key(800, 1), "23 CB 26 01 00 24 08 05 10 00 00 00 00 56", 0, -1},
      {"21 unlisted fan with swing", 21, fan(3), "23 CB 26 01 00 24 03 05 00 00 00 00 00 41", 0, 39500},
      {"22 unlisted fan with swing", 22, fan(3), "11 11 11 11 11 24 03 05 38 00 00 00 00 B9", 0, 0},
      {"24 unlisted fan with swing", 24, fan(3), "23 CB 26 01 00 27 03 05 38 00 00 00 00 7C", 0, 0},
      {"25 state", 25, nullptr, "11 11 11 11 11 24 03 05 1C 00 00 00 00 9D", 227, 0},
      {"178 state", 178, nullptr, "4C 34 6A 00 00 04 03 05 38 00 06 00 06 3A", 227, 0},
      {"195 state", 195, nullptr, "23 CB 26 01 00 24 03 05 40 00 00 04 00 85", 227, 0},
      {"45 state", 45, nullptr, "AA 0A 20 00 20 81 00 00 00 00 00 75", 195, 0},
      {"45 power off", 45, key(800, 0), "AA 0A 20 00 20 41 00 00 00 00 00 35", 0, 0},
      {"47 power off", 47, key(800, 0), "AA 8A 60 00 20 00 00 00 00 00 00 B4", 195, 39200},
      {"47 power on", 47, key(800, 1), "AA 8A 60 00 20 00 00 00 00 00 00 B4", 195, 39200},
      {"31 state", 31, nullptr, "4D 75 B2 8A 0F 86 27 00 00 00 00 00 17", 211, 0},
      {"31 auto ignores fan and temperature", 31,
       [](air_state& s) {
         // The temperature and fan set here differ from the base state, yet the bytes between 87
         // and the check stay 0. The check is then 8 + 7 = 15, or 0F.
         s.mode = 0;
         s.temp = 18;
         s.wind_amount = 1;
       },
       "4D 75 B2 8A 0F 87 00 00 00 00 00 00 0F", 0, 0},
      {"32 heat", 32, mode(3), "4D 75 B2 8A 0F 83 27 00 00 00 00 00 14", 0, 0},
      {"53 state", 53, nullptr, "40 00 14 80 43 80 2C F5 23 00 68 00 00 01 00 00 4E", 275, 0},
      {"53 temp 15 counts as 16", 53, temp(15), "40 00 14 80 43 80 18 F5 23 00 68 00 00 01 00 00 49", 0, 0},
      {"53 temp 31 counts as 30", 53, temp(31), "40 00 14 80 43 80 34 F5 23 00 68 00 00 01 00 00 47", 0, 0},
      {"53 power off", 53, key(800, 0), "40 00 14 80 43 01 10 F5 03 00 68 00 00 03 00 00 3A", 0, 0},
      {"58 state", 58, nullptr, "40 00 14 80 43 80 2C 77 23 00 68 00 00 01 00 00 48", 275, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const air_state s = c26With(row.protocol, row.tweak);
    EXPECT_EQ(framesHex(s), row.bytes);
    uint32_t carrier = 7;
    const IrTimingArray t = air_timings(s, &carrier);
    if (row.entries != 0) {
      EXPECT_EQ(t.count, row.entries);
    }
    if (row.carrier >= 0) {
      EXPECT_EQ(carrier, static_cast<uint32_t>(row.carrier));
    }
  }
}

TEST(ChecksumFrameProtocols, Protocol21Timings) {
  const std::vector<uint8_t> bytes = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0x03,
                                      0x05, 0x38, 0x00, 0x00, 0x00, 0x00, 0x79};
  // These three entries are the lead and the first mark. Each bit then adds a space and a mark, so
  // 14 bytes give 3 + 112 * 2 = 227. Bits go out lowest first: 23 starts with two long spaces for
  // its 1 bits, followed by three short ones.
  std::vector<int32_t> expected = {3280, -1700, 430};
  for (uint8_t b : bytes)
    for (int k = 0; k < 8; ++k) {
      expected.push_back(((b >> k) & 1) != 0 ? -1180 : -430);
      expected.push_back(430);
    }
  EXPECT_EQ(timingsOf(c26(21)), expected);
}

TEST(ChecksumFrameProtocols, FirstMarkAfterTheLead) {
  struct Case {
    int protocol;
    int32_t first, next;
  };
  for (const Case& c : std::vector<Case>{{25, 460, 440}, {178, 460, 440}, {58, 440, 440}, {53, 461, 440}}) {
    SCOPED_TRACE(c.protocol);
    const std::vector<int32_t> t = timingsOf(c26(c.protocol));
    // Stops before t[4] is read from an array that is too short.
    ASSERT_GT(t.size(), 4u);
    EXPECT_EQ(t[2], c.first);
    // The mark after the first bit: fixed in 25 and 178, and after a 0 bit
    // (b0 = 40) in 53 and 58.
    EXPECT_EQ(t[4], c.next);
  }
}

TEST(ChecksumFrameProtocols, Protocol53MarkAfterEachBitFollowsTheBit) {
  const std::vector<int32_t> t = timingsOf(c26(53));
  ASSERT_EQ(t.size(), 275u);
  const AirFrames frames = air_frames(c26(53));
  const AirFrame& f = frames.frame[0];
  // Bit i has its space at 3 + 2 * i and the mark after it at 4 + 2 * i. For the last bit, i =
  // 135, that mark is entry 274, the end of the 275.
  for (int i = 0; i < 17 * 8; ++i) {
    const bool one = ((f.bytes[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) != 0;
    ASSERT_EQ(t[static_cast<size_t>(3 + 2 * i)], one ? -1245 : -433) << i;
    ASSERT_EQ(t[static_cast<size_t>(4 + 2 * i)], one ? 461 : 440) << i;
  }
  EXPECT_EQ(t.back(), 440) << "b16 = 4E ends with a 0 bit";
}

TEST(ChecksumFrameProtocols, CheckBytesFollowTheirRuleOverASweep) {
  // The protocols share one loop because the length of the frame is enough to tell which check
  // rule applies.
  for (int protocol : {21, 22, 23, 24, 25, 178, 195, 45, 47, 31, 32, 53, 54, 58}) {
    for (int m = 0; m <= 5; ++m)
      for (int w = 0; w <= 5; ++w)
        for (int d = 0; d <= 4; ++d)
          for (int k : {0, 800, 811, 870, 882, 883}) {
            air_state s = c26(protocol);
            s.mode = static_cast<uint8_t>(m);
            s.wind_amount = static_cast<uint8_t>(w);
            s.wind_dir = static_cast<uint8_t>(d);
            s.current_key = static_cast<int16_t>(k);
            // Ties the temperature to the loop counters, which moves it from 10 up to 52 without a
            // further loop and so takes it past both ends of the range 16 to 30.
            s.temp = static_cast<uint8_t>(10 + 3 * (m + w + d));
            const AirFrames frames = air_frames(s);
            // The key states must give a single frame as well, since only frame 0 is examined.
            ASSERT_EQ(frames.count, 1);
            const AirFrame& f = frames.frame[0];
            const int n = f.size();
            uint8_t expected = 0;
            // Frames of 14 and 12 bytes end in a byte sum and those of 13 in a digit sum that
            // starts at byte 5. What remains is taken as the 17-byte frame, whose digit sum over
            // bytes 0 to 15 is lowered by 8.
            if (n == 14 || n == 12)
              expected = airByteSum(f, 0, n - 2);
            else if (n == 13)
              expected = airNibbleSum(f, 5, 11);
            else
              expected = static_cast<uint8_t>(airNibbleSum(f, 0, 15) - 8);
            ASSERT_EQ(f.bytes[static_cast<size_t>(n - 1)], expected) << protocol;
          }
  }
}
