// SPDX-License-Identifier: GPL-3.0-or-later
// The four shared frame fillers, on their own.
#include "irengine/ac/AirFillers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "AirTestUtil.h"
#include "irengine/ac/AirFrame.h"

using namespace ir;
using airtest::c26;
using airtest::hexOf;
using airtest::Tweak;

namespace {

// Runs the 6, 14 and 17 byte fillers on prepared states and checks the bytes they leave. Each fill
// helper first lays the constant bytes of its frame and then calls the filler, an order that
// matters because the check bytes also cover the laid ones. Fixed rows pin whole frames for chosen
// states; the later tests apply general rules, such as complements, sums and ignored fan values,
// to all the states that sweep produces.
std::array<uint8_t, 6> fill6(const air_state& s) {
  std::array<uint8_t, 6> f = {0x4D, 0xB2, 0xF0, 0x00, 0x00, 0x00};
  air_fill_frame6(f, s);
  return f;
}
std::array<uint8_t, 14> fill14(const air_state& s) {
  std::array<uint8_t, 14> f = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24};
  air_fill_frame14(f, s);
  return f;
}
// Starts from the same bytes as fill14, so any difference between the two results comes from the
// filler.
std::array<uint8_t, 14> fill14Key(const air_state& s) {
  std::array<uint8_t, 14> f = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24};
  air_fill_frame14_key(f, s);
  return f;
}
// Bytes not set here start at zero. The filler edits some laid bytes instead of keeping them: byte
// 8 goes in as 0x23 and comes out as 0x03 when power is off.
std::array<uint8_t, 17> fill17(const air_state& s) {
  std::array<uint8_t, 17> f = {0x40, 0x00, 0x14, 0x80, 0x43};
  f[7] = 0xF5;
  f[8] = 0x23;
  f[10] = 0x68;
  air_fill_frame17(f, s);
  return f;
}

// Any name other than the first three runs the 17-byte filler, so a mistyped one shows up as a
// byte mismatch.
std::string run(const std::string& filler, const air_state& s) {
  if (filler == "6") return hexOf(fill6(s));
  if (filler == "14") return hexOf(fill14(s));
  if (filler == "14key") return hexOf(fill14Key(s));
  return hexOf(fill17(s));
}

// Starts from c26(0), so a row that depends on the protocol id has to set it, as the 726 and 729
// rows do.
air_state with(const Tweak& t) {
  air_state s = c26(0);
  t(s);
  return s;
}

// The lambda runs after this function has returned, so it must capture its arguments by value.
Tweak timer(int minutes, int power, int windAmount = 4) {
  return [=](air_state& s) {
    s.wind_amount = static_cast<uint8_t>(windAmount);
    s.current_key = 876;
    s.timer_value = minutes;
    s.power = static_cast<uint8_t>(power);
  };
}

// A spread of states over every field the fillers read.
std::vector<air_state> sweep() {
  std::vector<air_state> out;
  // Gives 6 * 10 * 6 * 4 = 1440 states, with temperatures on both sides of the limits the fillers
  // apply.
  for (int mode = 0; mode <= 5; ++mode)
    for (int temp : {0, 15, 16, 17, 18, 24, 30, 31, 40, 255})
      for (int w = 0; w <= 5; ++w)
        for (int i = 0; i < 4; ++i) {
          air_state s = c26(i % 2 == 0 ? 726 : 729);
          s.mode = static_cast<uint8_t>(mode);
          s.temp = static_cast<uint8_t>(temp);
          s.wind_amount = static_cast<uint8_t>(w);
          s.wind_dir = static_cast<uint8_t>((mode + i) % 5);
          s.wind_hor = static_cast<uint8_t>(i % 3);
          // i = 2 gives power 2, neither off nor on, which is why later tests check for 0 and 1
          // explicitly.
          s.power = static_cast<uint8_t>(i % 3);
          s.sleep = static_cast<uint8_t>(i == 1);
          s.super_mode = static_cast<uint8_t>(i == 2);
          s.mute = static_cast<uint8_t>(i == 3);
          s.light = static_cast<uint8_t>(w % 2);
          s.aid_hot = static_cast<uint8_t>(mode % 2);
          s.fresh_air = static_cast<uint8_t>(temp % 2);
          s.anion = static_cast<uint8_t>(i == 0);
          static const int kKeys[] = {0, 800, 811, 832, 870, 876, 881, 882, 883};
          // Steps through the nine keys by a mix of the loop counters, so keys vary along with
          // mode, fan and flags without a loop of their own.
          s.current_key = static_cast<int16_t>(kKeys[(mode * 7 + w * 3 + i) % 9]);
          s.timer_value = (temp * 37 + w * 101) % 1500;
          out.push_back(s);
        }
  return out;
}

}  // namespace

TEST(AirFillers, KnownFrames) {
  struct Row {
    const char* name;
    std::string filler;
    Tweak tweak;
    std::string bytes;
  };
  const Tweak level1 = [](air_state& s) { s.wind_amount = 0; };
  const std::vector<Row> rows = {
      {"6 state", "6", level1, "4D B2 F9 06 0B F4"},
      {"6 timer 90 on", "6", timer(90, 1, 0), "4D B2 D9 26 0B FF"},
      {"6 timer 90 off", "6", timer(90, 0, 0), "4D B2 F9 06 CB A1"},
      {"6 timer 600 on", "6", timer(600, 1, 0), "4D B2 E1 1E 8B FF"},
      {"14 state", "14", [](air_state&) {}, "23 CB 26 01 00 24 03 05 38 00 00 00 00 79"},
      {"14 level 1", "14", level1, "23 CB 26 01 00 24 03 05 3A 00 00 00 00 7B"},
      {"14 timer 600 off", "14", timer(600, 0, 0), "23 CB 26 01 00 34 03 05 7A 00 3C 00 00 07"},
      {"14key state", "14key", [](air_state&) {}, "23 CB 26 01 00 24 03 05 38 00 00 03 14 90"},
      {"14key power on", "14key", airtest::key(800, 1), "23 CB 26 01 00 24 08 07 3A 00 00 0F 04 95"},
      {"14key power off", "14key", airtest::key(800, 0), "23 CB 26 01 00 20 08 07 3A 00 00 0F 04 91"},
      {"17 state", "17", [](air_state&) {}, "40 00 14 80 43 80 2C F5 23 00 68 00 00 01 00 00 4E"},
      {"17 auto", "17", [](air_state& s) { s.mode = 0; }, "40 00 14 80 43 00 AC F5 23 00 68 00 00 01 00 00 4E"},
      {"17 timer 45", "17", timer(45, 1), "40 00 14 80 43 90 2C F5 23 68 68 FB 02 21 00 00 7B"},
      {"17 timer 900", "17", timer(900, 1), "40 00 14 80 43 90 2C F5 23 68 68 3B 00 21 00 00 6D"},
      {"17 power off, 726", "17",
       [](air_state& s) {
         s.power = 0;
         s.protocol = 726;
       },
       "40 00 14 80 43 81 2C F5 03 00 68 00 00 01 20 00 4F"},
      {"17 power off, 729", "17",
       [](air_state& s) {
         // Only the id differs from the row above. 726 puts 0x20 in byte 14 and 729 leaves 0, so
         // the nibble sum is 2 lower: 4D instead of 4F.
         s.power = 0;
         s.protocol = 729;
       },
       "40 00 14 80 43 81 2C F5 03 00 68 00 00 01 00 00 4D"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run(row.filler, with(row.tweak)), row.bytes);
  }
}

TEST(AirFillers, OtherNamesRunTheSameRoutines) {
  const air_state s = with(timer(600, 1, 0));
  // Each buffer here must begin with the same bytes as its fill helper; otherwise the frames would
  // differ for a reason other than the routine.
  std::array<uint8_t, 6> a = {0x4D, 0xB2, 0xF0};
  air_pack_complement_6(a, s);
  EXPECT_EQ(a, fill6(s));
  std::array<uint8_t, 14> b = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24};
  air_pack_sum_14(b, s);
  EXPECT_EQ(b, fill14(s));
  std::array<uint8_t, 14> c = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24};
  air_pack_sum_14_key(c, s);
  EXPECT_EQ(c, fill14Key(s));
  std::array<uint8_t, 17> d = {0x40, 0x00, 0x14, 0x80, 0x43};
  d[7] = 0xF5;
  d[8] = 0x23;
  d[10] = 0x68;
  air_pack_nibble_sum_17(d, s);
  EXPECT_EQ(d, fill17(s));
}

TEST(AirFillers, TemperatureLimits) {
  // 17 bytes: below 16 as 16 (24), above 30 as 30 (52).
  EXPECT_EQ(fill17(with([](air_state& s) { s.temp = 10; }))[6], 24);
  // Between the limits the code rises by two per degree: 14 degrees from 16 to 30 take it from 24
  // to 52.
  EXPECT_EQ(fill17(with([](air_state& s) { s.temp = 35; }))[6], 52);
  // 6 bytes: nothing added at 17, the code of 30 (13) at 31.
  EXPECT_EQ(fill6(with([](air_state& s) { s.temp = 17; }))[4], 0x00);
  EXPECT_EQ(fill6(with([](air_state& s) { s.temp = 31; }))[4], 13);
  // 14 bytes: 40 leaves byte 7 as laid.
  const air_state hot = with([](air_state& s) { s.temp = 40; });
  // 0x5A marks byte 7, where a temperature in range would be stored. Finding it again shows that
  // the write was skipped, not limited as in the 17-byte frame.
  std::array<uint8_t, 14> f = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0, 0x5A};
  air_fill_frame14(f, hot);
  EXPECT_EQ(f[7], 0x5A);
  std::array<uint8_t, 14> g = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0, 0x5A};
  air_fill_frame14_key(g, hot);
  EXPECT_EQ(g[7], 0x5A);
}

TEST(AirFillers, TimerOf780MinutesGivesSixInBothFourteenByteFrames) {
  // 600 minutes is sent as 60 tens of minutes (0x3C in the known row). 780 gives 6, the value left
  // after taking off 720. With power on the value goes into byte 9, with power off into byte 10.
  const air_state s = with(timer(780, 1));
  EXPECT_EQ(fill14(s)[9], 6);
  EXPECT_EQ(fill14Key(s)[9], 6);
  const air_state off = with(timer(780, 0));
  EXPECT_EQ(fill14(off)[10], 6);
  EXPECT_EQ(fill14Key(off)[10], 6);
}

TEST(AirFillers, UnlistedFanValueChangesNoByte) {
  for (const air_state& base : sweep()) {
    air_state three = base;
    // Were 3 a level known to a filler, its frame would differ from that of 200.
    three.wind_amount = 3;
    air_state none = base;
    none.wind_amount = 200;  // no filler lists it either
    ASSERT_EQ(fill6(three), fill6(none));
    ASSERT_EQ(fill14(three), fill14(none));
    ASSERT_EQ(fill14Key(three), fill14Key(none));
    ASSERT_EQ(fill17(three), fill17(none));
  }
}

TEST(AirFillers, SixByteComplementsWithoutTimer) {
  for (air_state s : sweep()) {
    // Under the timer key, byte 5 need not complement byte 4: the known 90-minute row ends in 0B
    // FF, where the plain state ends in 0B F4. Swapping the key keeps the rest of the state in the
    // test.
    if (s.current_key == 876) s.current_key = 811;
    const auto f = fill6(s);
    ASSERT_EQ(f[3], static_cast<uint8_t>(~f[2]));
    ASSERT_EQ(f[5], static_cast<uint8_t>(~f[4]));
  }
}

TEST(AirFillers, CheckBytesFollowTheirRulesOverASweep) {
  // Picks the states for which the key variant is not held to the sum rule. Key 800 with power 2
  // is not among them, so its check byte must still be a sum.
  auto isTail = [](const air_state& s) {
    return (s.current_key == 800 && (s.power == 0 || s.power == 1)) || s.current_key == 882 || s.current_key == 883;
  };
  for (const air_state& s : sweep()) {
    const auto a = fill6(s);
    ASSERT_EQ(a[3], static_cast<uint8_t>(~a[2]));
    const auto b = fill14(s);
    unsigned sum = 0;
    for (int i = 0; i <= 12; ++i) sum += b[static_cast<size_t>(i)];
    // Only the low byte of the sum is kept: the plain known frame adds up to 0x179 and ends in 79.
    ASSERT_EQ(b[13], static_cast<uint8_t>(sum));
    if (!isTail(s)) {
      const auto c = fill14Key(s);
      sum = 0;
      for (int i = 0; i <= 12; ++i) sum += c[static_cast<size_t>(i)];
      ASSERT_EQ(c[13], static_cast<uint8_t>(sum));
    }
    const auto d = fill17(s);
    sum = 0;
    for (int i = 0; i <= 15; ++i) sum += (d[static_cast<size_t>(i)] & 15u) + (d[static_cast<size_t>(i)] >> 4);
    // Both halves of every byte are added and 8 is taken off. The plain known frame gives 86 - 8 =
    // 78, which is 0x4E.
    ASSERT_EQ(d[16], static_cast<uint8_t>(sum - 8));
  }
}

TEST(AirFillers, PowerKeyTailIsFixedWhateverTheState) {
  for (air_state s : sweep()) {
    s.current_key = 800;
    // Power 2 has no fixed tail, so those states are skipped.
    if (s.power > 1) continue;
    const auto f = fill14Key(s);
    const std::vector<uint8_t> tail(f.begin() + 6, f.end());
    // The check byte is a constant here as well. 0x95 and 0x91 equal the sums of the two known
    // power-key rows, whose byte 5 is 0x24 for on and 0x20 for off.
    const std::vector<uint8_t> expected = {0x08, 0x07, 0x3A, 0x00, 0x00, 0x0F, 0x04,
                                           static_cast<uint8_t>(s.power == 1 ? 0x95 : 0x91)};
    ASSERT_EQ(tail, expected);
  }
}
