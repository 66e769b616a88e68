// SPDX-License-Identifier: GPL-3.0-or-later
// Protocols whose frames pair every data byte with its complement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::c26With;
using airtest::framesHex;
using airtest::key;
using airtest::Tweak;

namespace {

// One press and its outcome. A null tweak leaves the start state of c26With as it is.
struct Row {
  const char* name;
  int protocol;
  Tweak tweak;
  std::string bytes;
  int entries;  // 0: not checked
};

// Returns a closure that holds copies of both numbers, so it stays valid after this call. The
// casts cut the values to the width of the state's fields.
Tweak fields(int windAmount, int windDir) {
  return [=](air_state& s) {
    s.wind_amount = static_cast<uint8_t>(windAmount);
    s.wind_dir = static_cast<uint8_t>(windDir);
  };
}
Tweak temp(int t) {
  return [t](air_state& s) { s.temp = static_cast<uint8_t>(t); };
}
// Sets the direction and leaves the fan level of the start state in place, where fields() would
// overwrite both.
Tweak windDir(int d) {
  return [d](air_state& s) { s.wind_dir = static_cast<uint8_t>(d); };
}

}  // namespace

TEST(ComplementPairProtocols, FramesAndEntryCounts) {
  // Most rows differ from a neighbour in one input, so the changed byte shows its effect: on
  // protocol 1 with fan 3, swing turns 0F into 1F, and on protocol 6 the swing adds 10 to 1F,
  // giving 2F with D0, but only under key 870. For 201, 202 and 203 the complements form the
  // second half, as in DD 40 2A followed by 22 BF D5. Six bytes give 2 + 96 + 3 = 101 entries,
  // eight give 133 and twelve 197.
  const std::vector<Row> rows = {
      {"1 state", 1, nullptr, "EF 10 65 9A 3C C3", 101},
      {"1 power off", 1, key(800, 0), "DF 20 6F 90 3C C3", 101},
      {"1 power on", 1, key(800, 1), "DF 20 67 98 3C C3", 0},
      {"1 temp 16 counts as 18", 1, temp(16), "EF 10 E5 1A 3C C3", 0},
      {"1 temp 31 counts as 30", 1, temp(31), "EF 10 25 DA 3C C3", 0},
      {"1 unlisted fan, no swing", 1, fields(3, 1), "0F F0 65 9A 3C C3", 0},
      {"1 unlisted fan, swing", 1, fields(3, 0), "1F E0 65 9A 3C C3", 0},
      {"1 quick cool", 1, key(882), "DF 20 65 9A 3C C3", 0},
      {"1 quick hot", 1, key(883), "DF 20 A3 5C 3C C3", 0},
      {"6 swing alone changes nothing", 6, fields(0, 0), "1F E0 65 9A 1D E2", 0},
      {"6 wind-direction key with swing", 6,
       [](air_state& s) {
         s.wind_amount = 0;
         s.current_key = 870;
       },
       "2F D0 65 9A 1D E2", 0},
      {"8 adds 08", 8, nullptr, "F7 08 66 99 2A D5", 0},
      {"8 level 1", 8, fields(0, 0), "97 68 66 99 2A D5", 0},
      {"14 swing", 14, nullptr, "FF 00 65 9A FF 00 1D E2", 0},
      {"14 fixed direction", 14, windDir(1), "FF 00 65 9A FB 04 1D E2", 0},
      {"14 power off", 14, key(800, 0), "FF 00 AF 50 FB 04 1D E2", 0},
      {"15 fixed direction", 15, windDir(2), "FF 00 65 9A FE 01 1D E2", 0},
      {"206 middle direction", 206, fields(0, 2), "BF 40 75 8A 1D E2", 0},
      {"202 state", 202, nullptr, "DD 40 2A 22 BF D5", 101},
      {"202 power off", 202, key(800, 0), "DD 00 86 22 FF 79", 0},
      {"202 power on", 202, key(800, 1), "DD 00 86 22 FF 79", 0},
      {"201 state", 201, nullptr, "0A 50 AA 00 F5 AF 55 FF", 133},
      {"203 state", 203, nullptr, "0A 40 A9 F5 BF 56", 101},
      {"227 wind-direction key, swing, level 1", 227,
       [](air_state& s) {
         s.current_key = 870;
         s.wind_amount = 0;
       },
       "FF 00 FF 00 DF 20 A5 5A AB 54 00 FF", 197},
      {"227 wind-direction key, swing, level 3", 227,
       [](air_state& s) {
         s.current_key = 870;
         s.wind_amount = 2;
       },
       "FF 00 FF 00 DF 20 A5 5A AB 54 00 FF", 197},
      {"227 fixed direction", 227, windDir(1), "FF 00 FF 00 BF 40 BF 40 AB 54 00 FF", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const air_state s = c26With(row.protocol, row.tweak);
    EXPECT_EQ(framesHex(s), row.bytes);
    // Starts away from 0, so the check below proves that air_timings wrote the carrier.
    uint32_t carrier = 99;
    const IrTimingArray t = air_timings(s, &carrier);
    EXPECT_EQ(carrier, 0u) << "these protocols name no carrier";
    if (row.entries != 0) {
      EXPECT_EQ(t.count, row.entries);
    }
  }
}

TEST(ComplementPairProtocols, Protocol12SendsNoModeBits) {
  // The expected bytes do not depend on the loop variable: the five modes must give one and the
  // same frame, 60 9F included.
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    const air_state s = c26With(12, [mode](air_state& x) { x.mode = static_cast<uint8_t>(mode); });
    EXPECT_EQ(framesHex(s), "FF 00 60 9F FF 00 1C E3");
    EXPECT_EQ(air_timings(s).count, 133);
  }
}

TEST(ComplementPairProtocols, PowerValuesOtherThanZeroAndOneKeepTheComputedBytes) {
  // With the power key, 0 and 1 select fixed frames; 2 has none, so the result equals the plain
  // state of protocol 1.
  EXPECT_EQ(framesHex(c26With(1, key(800, 2))), "EF 10 65 9A 3C C3");
}

TEST(ComplementPairProtocols, Protocol1TimingsInFull) {
  const std::vector<uint8_t> bytes = {0xEF, 0x10, 0x65, 0x9A, 0x3C, 0xC3};
  // The signal is built by hand in sending order: lead, then a mark of 549 and one of two spaces
  // per bit, then closing mark, gap and end mark. Comparing whole vectors also catches a surplus
  // or missing entry.
  std::vector<int32_t> expected = {5996, -7319};
  airtest::appendMarkFirstBits(expected, bytes, 549, 1586, 3423);
  expected.insert(expected.end(), {549, -7752, 549});
  EXPECT_EQ(airtest::timingsOf(airtest::c26(1)), expected);
}

TEST(ComplementPairProtocols, Protocol6HasItsOwnLeadAndZeroSpace) {
  const std::vector<int32_t> t = airtest::timingsOf(airtest::c26(6));
  // Guards the fixed indexes below.
  ASSERT_EQ(t.size(), 101u);
  EXPECT_EQ(t[0], 5996);
  // The lead space is one unit shorter than the 7319 of protocol 1, and a 0 bit has a space of
  // 1572 where protocol 1 has 1586; the 1 bit shares 3423.
  EXPECT_EQ(t[1], -7318);
  // b0 = DF (swing adds nothing here): its bit 5 is 0, sent as the 6th bit.
  EXPECT_EQ(t[2 + 2 * 5 + 1], -1572);
  EXPECT_EQ(t[3], -3423);
}

TEST(ComplementPairProtocols, BlockLayoutSendsDataThenComplements) {
  // 201 quick hot: b1 b2 = 10 C6; 203 power off: 00 08.
  EXPECT_EQ(framesHex(c26With(201, key(883))), "0A 10 C6 00 F5 EF 39 FF");
  // A complement stands half a frame behind its byte: in the row for 203, 0A, 00 and 08 are
  // answered three places later by F5, FF and F7.
  EXPECT_EQ(framesHex(c26With(203, key(800, 0))), "0A 00 08 F5 FF F7");
}

TEST(ComplementPairProtocols, Protocol227KeyFramesReplaceBytesFourToEleven) {
  // The first four bytes, FF 00 FF 00, are the same as in the state frames. What follows still
  // pairs neighbours, such as DF with 20 and AF with 50, but closes with 54 AB instead of the
  // state's 00 FF.
  EXPECT_EQ(framesHex(c26With(227, key(800, 0))), "FF 00 FF 00 FF 00 DF 20 AF 50 54 AB");
  EXPECT_EQ(framesHex(c26With(227, key(883))), "FF 00 FF 00 3F C0 9F 60 9E 61 54 AB");
}
