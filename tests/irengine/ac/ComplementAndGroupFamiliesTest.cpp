// SPDX-License-Identifier: GPL-3.0-or-later
// The 4D B2 members 709, 710, 716, 717, 748 and 755, the complement-pair
// members 711, 712, 713, 749 and 756, the FF 00 FF 00 members 708 and 766,
// and the x x y y group members 701, 715 and 731: worked states, 715 against
// 701, the complements kept by the key frames, and the signal layouts of the
// three-frame and twelve-byte codes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::framesHex;
using airtest::timingsOf;

using airtest::all;
using airtest::set;
using airtest::Tweak;

// The family's frame written twice / three times.
std::string twice(const std::string& f) { return f + " | " + f; }
// The separator has to match the one framesHex puts between frames, because the worked examples
// compare the whole text, copies included.
std::string thrice(const std::string& f) { return f + " | " + f + " | " + f; }

// Among the members tested here 715 alone names a carrier. The others have to report 0, and the
// worked examples check that value too.
uint32_t carrierOf(int id) { return id == 715 ? 37000u : 0u; }

}  // namespace

// ---- Worked states ------------------------------------------------------------

TEST(AirComplementAndGroupFamilies, WorkedExamples) {
  // One key press: setup is applied to the cool-mode, 26-degree state that cool26With builds for
  // protocol id, and the resulting state is turned both into hex text and into a signal.
  struct Example {
    int id;
    std::string what;
    Tweak setup;
    std::string frames;
    // A bit takes two entries. A 4D B2 frame has 2 for its lead, 96 for 48 bits and a closing
    // mark, 99 in total, so two copies with a gap between them give 199 and three give 299. The
    // six-byte pair codes end in mark, gap and mark: 2 + 96 + 3 = 101, and twelve bytes give 2 +
    // 192 + 3 = 197. An x x y y frame with its lead is 66, and a run of copies ends in three more:
    // three copies make 201, two runs of two with a gap make 2 * 135 + 1 = 271.
    size_t entries;
  };
  const std::string g701 = "2B 2B 0A 0A | 2B 2B 0A 0A";
  // In the pair codes an addition to a data byte shows up inverted in its partner: the timer-off
  // row of 711 has 66 + 08 + 08 = 76 with 89 beside it, while 749 adds 08 once and gets 6E with
  // 91. Timer rows also probe the accepted range: 766 takes 120 minutes but drops 960, which is 16
  // hours, and 756 drops 30 minutes. Values without a code of their own, such as power 2 on 716 or
  // wind_dir 7 on 701, fall back to the computed state.
  const std::vector<Example> rows = {
      {709, "horizontal swing 2 sends the state", all({set(&air_state::wind_hor, 2), airtest::key(airkey::kWindHor)}),
       twice("4D B2 F9 06 0B F4"), 199},
      {709, "power saving in heat mode",
       all({set(&air_state::mode, 3), set(&air_state::power_saving, 1), airtest::key(airkey::kPowerSaving)}),
       "4D B2 07 F8 C0 3F | 4D B2 FD 02 33 CC | 4D B2 FD 02 33 CC", 299},
      {709, "aid heat off in dry mode",
       all({set(&air_state::mode, 2), set(&air_state::aid_hot, 0), airtest::key(airkey::kAidHot)}),
       twice("9D 62 AF 50 28 D7"), 199},
      {710, "sleep", all({set(&air_state::sleep, 1), airtest::key(airkey::kSleep)}),
       "CD 11 59 55 55 EB | 2D 55 FF 02 FF 26 | 4D B2 FD 02 03 FC", 299},
      {710, "aid heat in cool mode sends the state", all({set(&air_state::aid_hot, 1), airtest::key(airkey::kAidHot)}),
       twice("4D B2 F9 06 0B F4"), 199},
      {716, "power off", airtest::key(airkey::kPower, 0), "4D B2 DE 21 07 F8 | 4D B2 DE 21 07 F8 | 4D B2 30 CF 00 FF", 299},
      {716, "power on", airtest::key(airkey::kPower, 1), twice("4D B2 F8 07 13 EC"), 199},
      {716, "power 2 sends the state", airtest::key(airkey::kPower, 2), twice("4D B2 F9 06 0B F4"), 199},
      {717, "swing key, wind_dir 0", airtest::key(airkey::kWindDir), twice("4D B2 D6 29 07 F8"), 199},
      {717, "swing key, wind_dir 3", all({set(&air_state::wind_dir, 3), airtest::key(airkey::kWindDir)}),
       twice("4D B2 F0 0F 07 F8"), 199},
      {748, "horizontal swing", airtest::key(airkey::kWindHor), twice("4D B2 D6 29 07 F8"), 199},
      {748, "comfort", airtest::key(airkey::kComfort), twice("AD 52 AF 50 C5 3A"), 199},
      {755, "temperature up", {}, twice("4D B2 B9 46 0B F4"), 199},
      {755, "quick cool", airtest::key(airkey::kQuickCool), twice("4D B2 FD 02 4B B4"), 199},
      {755, "timer is ignored", airtest::timer(90, 1), twice("4D B2 B9 46 0B F4"), 199},
      {711, "timer 90 off adds 8 twice", airtest::timer(90, 0), "A5 5A FF 00 FF 00 95 6A 76 89 2A D5", 197},
      {749, "timer 90 off adds 8 once", airtest::timer(90, 0), "A5 5A FF 00 FF 00 95 6A 6E 91 2A D5", 197},
      {712, "timer 90", airtest::timer(90, 1), "5A A5 00 FF 00 FF 95 6A 66 99 2A D5", 197},
      {712, "auto mode", set(&air_state::mode, 0), "97 68 87 78 2A D5", 101},
      {713, "swing 1 and super", all({set(&air_state::wind_dir, 1), set(&air_state::super_mode, 1)}),
       "7F 80 66 99 15 EA", 101},
      {756, "power 0 without the power key", set(&air_state::power, 0), "87 78 66 99 2A D5", 101},
      {756, "super, wind_dir 2", all({set(&air_state::wind_dir, 2), set(&air_state::super_mode, 1)}),
       "6F 90 66 99 2A D5", 101},
      {756, "timer 90", airtest::timer(90, 1), "FF 00 3F C0 FC 03 FE 01 66 99 2A D5", 197},
      {756, "timer 90 off", airtest::timer(90, 0), "A5 5A FF 00 FF 00 A3 5C 66 99 2A D5", 197},
      {756, "timer 30: outside the hour range", airtest::timer(30, 1), "FF 00 FF 00 FF 00 FE 01 66 99 2A D5", 197},
      {708, "temperature up", {}, "FF 00 FF 00 FD 02 85 7A D5 2A 2A D5", 197},
      {708, "timer 150 off, fresh air", all({airtest::timer(150, 0), set(&air_state::fresh_air, 1)}),
       "9D 62 FF 00 79 86 87 78 D5 2A 2A D5", 197},
      {708, "light on", all({set(&air_state::light, 1), airtest::key(airkey::kLight)}),
       "FF 00 FE 01 F4 0B 85 7A D5 2A 2A D5", 197},
      {708, "quick hot", airtest::key(airkey::kQuickHot), "FF 00 FF 00 FC 03 85 7A 79 86 2A D5", 197},
      {766, "temperature up", {}, "FF 00 FF 00 FD 02 99 66 D5 2A 2A D5", 197},
      {766, "super in cool mode, light", all({set(&air_state::super_mode, 1), set(&air_state::light, 1)}),
       "FF 00 F6 09 F5 0A 99 66 D5 2A 2A D5", 197},
      {766, "timer 120", airtest::timer(120, 1), "5D A2 FF 00 F9 06 99 66 D5 2A 2A D5", 197},
      {766, "timer 960: more than 15 hours", airtest::timer(960, 1), "FF 00 FF 00 F9 06 99 66 D5 2A 2A D5", 197},
      {766, "power on key resets b2", all({set(&air_state::light, 1), airtest::key(airkey::kPower)}),
       "FF 00 FF 00 FF 00 B5 4A F6 09 2A D5", 197},
      {701, "temperature up", {}, g701 + " | F4 F4 36 36 | F4 F4 36 36", 271},
      {701, "timer 90 on", airtest::timer(90, 1), thrice("0F 0F 10 10"), 201},
      {701, "swing key, wind_dir 2", all({set(&air_state::wind_dir, 2), airtest::key(airkey::kWindDir)}),
       thrice("A3 A3 32 32"), 201},
      {701, "swing key, wind_dir 7 keeps the state", all({set(&air_state::wind_dir, 7), airtest::key(airkey::kWindDir)}),
       thrice("2B 2B 0A 0A"), 201},
      {701, "auto mode", set(&air_state::mode, 0), "21 21 0E 0E | 21 21 0E 0E | F4 F4 36 36 | F4 F4 36 36", 271},
      {715, "power 0 with the power key", airtest::key(airkey::kPower, 0),
       "F1 F1 06 06 | F1 F1 06 06 | 04 04 36 36 | 04 04 36 36", 271},
      {715, "quick hot", airtest::key(airkey::kQuickHot), "FA FA 08 08 | FA FA 08 08 | 04 04 36 36 | 04 04 36 36", 271},
      {715, "swing key, wind_dir 1", all({set(&air_state::wind_dir, 1), airtest::key(airkey::kWindDir)}),
       thrice("02 02 30 30"), 209},
      {731, "timer 900 on", airtest::timer(900, 1), thrice("04 04 10 10"), 201},
      {731, "timer 90, power 2 keeps x", airtest::timer(90, 2), thrice("2B 2B 10 10"), 201},
      {731, "swing key, wind_dir 0", airtest::key(airkey::kWindDir), "80 80 30 30 | 80 80 30 30", 135},
      {731, "power key", airtest::key(airkey::kPower, 2), "41 41 06 06 | 41 41 06 06 | 04 04 36 36 | 04 04 36 36", 271},
  };
  // The state is built once per row and shared by the three checks, so frame text, entry count and
  // encoder result all describe the same press.
  for (const Example& row : rows) {
    const air_state s = airtest::cool26With(row.id, row.setup);
    SCOPED_TRACE(std::to_string(row.id) + " " + row.what);
    EXPECT_EQ(framesHex(s), row.frames);
    IrTimingArray timings;
    IrBlobBuffer blob;
    // Starts at a value no protocol here uses, so a call that left the carrier untouched would
    // fail the comparison below even where 0 is expected.
    uint32_t carrier = 5;
    EXPECT_EQ(air_timings(s).count, static_cast<int>(row.entries));
    EXPECT_GE(encode_air_state(s, carrier, timings, blob), 32);
    EXPECT_EQ(carrier, carrierOf(row.id));
  }
}

// 715 sends 701's codes with its own group B, quick-hot group and swing codes.
TEST(AirComplementAndGroupFamilies, Codes715Follow701) {
  // The swing key and quick hot are left out on purpose, since 715 has its own codes for them (see
  // its rows in the worked examples). The last entries use values off the usual range, temperature
  // 12 and mode 9, so that both protocols must also agree on how they treat bad input.
  const std::vector<Tweak> presses = {
      {},          airtest::key(airkey::kPower, 0), airtest::key(airkey::kPower, 1), airtest::key(airkey::kPower, 2),
      airtest::key(airkey::kQuickCool), airtest::timer(90, 1), airtest::timer(90, 0), airtest::timer(600, 2), set(&air_state::mode, 0),
      set(&air_state::temp, 12), set(&air_state::wind_amount, 2), set(&air_state::mode, 9)};
  for (const Tweak& t : presses) {
    const AirFrames a = air_frames(airtest::cool26With(701, t));
    const AirFrames b = air_frames(airtest::cool26With(715, t));
    SCOPED_TRACE(describe(airtest::cool26With(715, t)));
    // Has to stop the test on a mismatch: the loop below runs to a.count and uses the same index
    // for b.
    ASSERT_EQ(a.count, b.count);
    EXPECT_EQ(timingsOf(airtest::cool26With(701, t)).size(), timingsOf(airtest::cool26With(715, t)).size());
    for (int k = 0; k < a.count; ++k) {
      // Four frames mean group A twice and then group B twice, so k = 2 and 3 are group B, where
      // 715 sends 04 04 36 36 against the F4 F4 36 36 of 701. The timer presses give three copies
      // of one frame; there groupB stays false and the frames must be equal.
      const bool groupB = a.count == 4 && k >= 2;
      const std::string expected = groupB ? "04 04 36 36" : airtest::hexOf(a.frame[static_cast<size_t>(k)].sent());
      EXPECT_EQ(airtest::hexOf(b.frame[static_cast<size_t>(k)].sent()), expected) << k;
    }
  }
}

// The switch commands of 709 fire only for the values 0 and 1; the swing and
// quick keys keep each byte's complement in the fixed frames.
TEST(AirComplementAndGroupFamilies, KeyFramesKeepTheirComplements) {
  // The sleep key is missing because the first two frames 710 sends for it with sleep on do not
  // pair their bytes: CD is followed by 11, while its complement is 32.
  const std::vector<Tweak> keys = {airtest::key(airkey::kPower, 0), airtest::key(airkey::kPower, 1), airtest::key(airkey::kQuickCool),
                                   airtest::key(airkey::kQuickHot), airtest::key(airkey::kWindHor), airtest::key(airkey::kWindVer),
                                   airtest::key(airkey::kWindDir), airtest::key(airkey::kLight),    airtest::key(airkey::kSuper),
                                   airtest::key(airkey::kFreshAir), airtest::key(airkey::kAidHot),  airtest::key(airkey::kWet),
                                   airtest::key(airkey::kComfort)};
  // Describes which stretch of a frame is held to the pairing rule; bytes outside it are not
  // looked at.
  struct Pairs {
    int id;
    int from, to;  // byte k+1 = ~byte k for k = from, from + 2, ... < to
  };
  // With from 2 and to 5, k takes 2 and 4, which covers the pairs 2/3 and 4/5 behind the 4D B2
  // header. From 0 to 3 checks the first two pairs of a six-byte frame and leaves the last pair
  // out; from 0 to 9 covers five of the six pairs of a twelve-byte frame.
  const std::vector<Pairs> rows = {{709, 0, 5}, {710, 2, 5}, {716, 2, 5}, {717, 2, 5}, {748, 2, 5}, {755, 2, 5},
                                   {711, 0, 3}, {712, 0, 3}, {713, 0, 3}, {749, 0, 3}, {756, 0, 3}, {708, 0, 9},
                                   {766, 0, 9}};
  for (const Pairs& row : rows)
    for (const Tweak& key : keys) {
      const air_state s = airtest::cool26With(row.id, key);
      SCOPED_TRACE(describe(s));
      // Kept in a named variable so that it outlives the loop over sent(). In the comparison the
      // cast back to uint8_t is needed because ~ works on int: ~0x4D is 0xFFFFFFB2, and only its
      // low byte B2 can equal the partner.
      const AirFrames frames = air_frames(s);
      for (const AirFrame& f : frames.sent())
        for (int k = row.from; k < row.to; k += 2)
          EXPECT_EQ(f[static_cast<size_t>(k + 1)], static_cast<uint8_t>(~f[static_cast<size_t>(k)])) << k;
    }
}

// ---- Signal layouts -----------------------------------------------------------

// Three-frame codes: each frame behind its own lead, a gap between frames.
TEST(AirComplementAndGroupFamiliesEmission, ThreeFrameCodesOf4DB2) {
  // One press per protocol that leads to three frames; the same protocols send two frames for
  // other presses, so the tweak matters as much as the id.
  const std::vector<std::pair<int, Tweak>> rows = {
      {709, all({set(&air_state::power_saving, 1), airtest::key(airkey::kPowerSaving)})},
      {710, all({set(&air_state::sleep, 1), airtest::key(airkey::kSleep)})},
      {716, airtest::key(airkey::kPower, 0)},
  };
  for (const auto& [id, setup] : rows) {
    SCOPED_TRACE(id);
    const std::vector<int32_t> e = timingsOf(airtest::cool26With(id, setup));
    // Three frames of 99 entries and two gaps. The size is asserted first because the fixed
    // indexes below would otherwise read past the end.
    ASSERT_EQ(e.size(), 299u);
    // A frame and the gap behind it fill 100 entries, so the leads start at 0, 100 and 200, and
    // the gaps sit at 99 and 199.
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
    // The head is the lead mark and space followed by the mark and space of the first bit. The
    // tail is the mark that closes the bits, the long gap and the end mark.
    std::vector<int32_t> head, tail;
  };
  // The timer press moves 712 to its twelve-byte code, which starts with 5A. That byte has a 0 at
  // both ends, so the first bit is a 0 whichever end goes first, and its space is 1443.
  const std::vector<Row> rows = {
      {711, {}, {6608, -7451, 574, -3468}, {574, -7515, 574}},
      {712, airtest::timer(90, 1), {5960, -7240, 575, -1443}, {575, -7239, 575}},
      {713, {}, {5925, -7482, 528, -3462}, {528, -7456, 528}},
      {756, {}, {6000, -7500, 574, -3550}, {574, -7850, 574}},
      {708, {}, {6200, -7300, 546, -1649}, {546, -7300, 546}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const std::vector<int32_t> e = timingsOf(airtest::cool26With(row.id, row.setup));
    // 101 is the length of the shortest code in the table; the check also keeps the iterator
    // ranges below inside the vector.
    ASSERT_GE(e.size(), 101u);
    EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 4), row.head);
    EXPECT_EQ(std::vector<int32_t>(e.end() - 3, e.end()), row.tail);
  }
}

// 479 closes each of its two copies with a space and a lone mark; the long
// gap separates the copies.
TEST(AirComplementAndGroupFamiliesEmission, EndGapAndMarkCloseEveryCopy) {
  const std::vector<int32_t> e = timingsOf(airtest::cool26(479));
  // A copy is 2 lead entries, 64 for the bits and 3 to close it, 69 in total. Two copies and the
  // gap give 139, which puts the gap at index 69 and the second lead at 70.
  ASSERT_EQ(e.size(), 139u);
  EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 2), (std::vector<int32_t>{3300, -3250}));
  // These six entries run across the seam: closing mark, space and lone mark of the first copy,
  // the long gap, then the lead of the second.
  EXPECT_EQ(std::vector<int32_t>(e.begin() + 66, e.begin() + 72),
            (std::vector<int32_t>{3250, -3196, 813, -13196, 3300, -3250}));
  EXPECT_EQ(std::vector<int32_t>(e.end() - 3, e.end()), (std::vector<int32_t>{3250, -3196, 813}));
}
