// SPDX-License-Identifier: GPL-3.0-or-later
// The 83 06 frames with further frames, the 35-bit frame pairs, the nibble
// pairs with a double lead, the 8 + 19 byte frames, the bit-count checks,
// the value/complement pair frames and the single layouts (AA 5A, CD AC,
// leadless groups): worked examples, the irregular emission paths and the
// rules of the check bytes.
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

// Key codes as stored in current_key. The mute key 804 has a frame of its own in 769, while the
// sweep test treats it as an unknown key for the other protocols of these families.
constexpr int kPower = 800, kTempUp = 811, kMode = 832, kWindAmount = 833, kWindHor = 834, kWindVer = 835,
              kWindDir = 870, kSleep = 873, kTimer = 876, kPowerSaving = 879, kComfort = 880, kQuickCool = 882,
              kQuickHot = 883, kMute = 804;

// Besides 0 for off and 1 for on, the rows use 2 as a third power value. Protocols differ in what
// they do with it: some send the same power frame as for 1, others fall back to the state frame.
const auto power = [](int v) { return set(&air_state::power, v); };
const auto dir = [](int v) { return set(&air_state::wind_dir, v); };

// The three fields come from two separate runs of the same state: entries from air_timings, result
// and carrier from encode_air_state.
struct Encoded {
  int result = 0;
  uint32_t carrier = 0;
  std::vector<int32_t> entries;
};

// The entries as written (before the blob writer compacts the array) and
// the encoder's result and carrier.
Encoded encode(const air_state& s) {
  // The array filled by encode_air_state is dropped, because it may already be compacted and its
  // positions would not match the ones the tests look at.
  Encoded e;
  e.entries = entriesOf(air_timings(s));
  IrTimingArray t;
  IrBlobBuffer blob;
  // A value that none of these protocols uses is stored first, so a carrier of 0 afterwards proves
  // that the encoder wrote it.
  e.carrier = 99;
  e.result = encode_air_state(s, e.carrier, t, blob);
  return e;
}

// One state and what it must give. In the hex text a bar separates the frames, and the entry count
// covers the whole code, including leads, closing marks and the gaps between frames.
struct Example {
  const char* name;
  int id;
  Tweak tweak;
  std::string frames;  // "??" for bytes the example leaves open
  int entries;
};

}  // namespace

TEST(AirMultiFrameFamilies, WorkedExamples) {
  // Counts come from the frames: a lead pair, two entries per bit, a closing mark, and one gap
  // between frames. For 718 that is 2 + 96 + 1 for the first frame, a gap, and 128 + 1 for the
  // second, which has no lead: 229. For 714 both frames have a lead: 131 + 1 + 307 = 439. For 700
  // the seven bytes have a lead of four entries and are sent twice: 117 + 1 + 117 = 235, though
  // the hex lists them once. The timer key can add frames, as in 750, where six frames give 6 * 67
  // + 5 = 407.
  const std::vector<Example> rows = {
      // 35-bit frame pairs: main pair, (timer pair,) second pair.
      {"698 quick cool: both groups whole", 698, press(kQuickCool),
       "09 0A 20 50 02 | 00 20 00 F0 | 09 0A 20 70 02 | 00 00 00 D0", 279},
      {"698 horizontal swing alone", 698, all({set(&air_state::wind_hor, 1), set(&air_state::wind_amount, 2)}),
       "79 0A 00 50 02 | 10 03 00 E0 | 79 0A 00 70 02 | 00 00 10 E0", 279},
      {"698 horizontal swing, wind_ver 2", 698,
       all({set(&air_state::wind_hor, 1), set(&air_state::wind_ver, 2), set(&air_state::wind_amount, 2)}),
       "39 0A 00 50 02 | 10 03 00 E0 | 39 0A 00 70 02 | 00 00 50 20", 279},
      // 83 06, six bytes.
      {"743 power key, power 2", 743, all({power(2), press(kPower)}), "83 06 04 51 00 00", 99},
      {"743 sleep adds 8", 743, all({set(&air_state::sleep, 1), set(&air_state::wind_amount, 1)}), "83 06 0A 82 00 00", 99},
      {"699 sleep sets 0B", 699, all({set(&air_state::sleep, 1), set(&air_state::wind_amount, 1)}), "83 06 0B 82 00 00", 99},
      // 83 06 and further frames; c7 is the XOR of b2..b5 and c0..c6.
      {"718 temp up", 718, {}, "83 06 03 82 00 00 | 00 00 00 00 00 00 00 81", 229},
      {"718 power off", 718, all({power(0), press(kPower)}), "83 06 04 71 00 00 | 00 00 00 00 00 00 00 75", 229},
      {"723 comfort", 723, set(&air_state::comfort, 1), "83 06 03 82 00 00 | 80 00 00 00 00 80 00 81", 229},
      {"723 timer 90, power on", 723, timer(90), "83 06 03 82 00 00 | 00 80 01 1E 00 00 00 1E", 229},
      {"768 temp up", 768, {}, "83 06 03 82 00 00 | 80 00 00 00 00 00 00 01 | 00 02 00 00 00 00 02", 343},
      {"768 quick hot", 768, press(kQuickHot),
       "83 06 00 40 00 00 | 80 00 00 00 00 00 00 C0 | 00 02 00 00 00 00 02", 343},
      {"769 power on, wind_dir 2", 769, all({dir(2), press(kPower)}),
       "83 06 04 71 00 00 | 00 00 00 00 80 00 00 F5 | 00 01 00 00 00 00 01", 343},
      {"769 quick hot, wind_dir 2", 769, all({dir(2), press(kQuickHot)}),
       "83 06 00 40 00 00 | 00 00 00 00 80 00 00 C0 | 00 02 00 00 00 00 02", 343},
      {"769 quick cool, wind_dir 2", 769, all({dir(2), press(kQuickCool)}),
       "83 06 00 82 00 00 | 00 00 00 00 80 00 00 02 | 00 02 00 00 00 00 02", 343},
      {"769 mute key", 769, all({set(&air_state::mute, 1), press(kMute)}),
       "83 06 03 82 00 00 | 00 00 00 00 20 00 00 A1 | 04 0B 00 00 00 00 0F", 343},
      // Nibble pairs, double lead, least significant bit first.
      {"700 timer 120", 700, timer(120), "0E F1 5A 87 0F A5 1E", 235},
      // 8 + 19 bytes.
      {"714 temp up", 714, {},
       "11 DA 27 F0 00 00 00 02 | 11 DA 27 00 00 31 34 00 30 00 00 00 00 00 00 C0 00 00 67", 439},
      {"714 power on", 714, press(kPower),
       "11 DA 27 F0 00 00 00 02 | 11 DA 27 00 00 01 32 00 A0 00 00 00 00 00 00 C0 00 00 A5", 439},
      {"733 temp up", 733, {},
       "02 20 E0 04 00 00 00 06 | 02 20 E0 04 00 31 34 80 3F 00 00 06 60 00 00 80 00 06 16", 439},
      {"744 temp up: power bit only for the power key", 744, {},
       "02 20 E0 04 00 00 00 06 | 02 20 E0 04 00 30 34 80 3F 00 00 06 60 10 00 80 00 06 25", 439},
      {"744 power off: the power frame", 744, all({power(0), press(kPower)}),
       "02 20 E0 04 00 00 00 06 | 02 20 E0 04 00 01 2C 80 A3 00 00 06 60 10 00 80 00 06 52", 439},
      // Bit-count checks.
      // Value/complement pairs.
      {"734 temp up", 734, {},
       "01 10 00 40 BF FF 00 CC 33 92 6D 44 BB 68 97 00 FF 00 FF 00 FF 00 FF 00 FF 23 DC D1 2E 00 FF 00 FF", 531},
      {"735 quick cool", 735, press(kQuickCool),
       "01 10 00 40 BF FF 00 CC 33 92 6D 44 BB 68 97 00 FF 00 FF 00 FF 00 FF 00 FF 53 AC F1 0E 00 FF 00 FF 00 FF 03 FC",
       595},
      {"751 swing key, wind_dir 1: swing code 0", 751, all({dir(1), press(kWindDir)}),
       "01 10 00 40 BF FF 00 E3 1C 89 76 0E F1 3F C0 00 FF", 275},
      {"758 swing key: 15 bytes", 758, press(kWindDir), "01 10 00 40 BF FF 00 F2 0D 89 76 02 FD 33 CC", 243},
      // Single layouts.
      {"747 temp up", 747, {}, "AA 5A CF 10 09 31 32 00 08 80 00 F0 91", 211},
      {"747 power on", 747, press(kPower), "AA 5A CF 10 00 11 20 00 08 80 00 F0 11", 211},
      {"750 timer 90, power off", 750, all({power(0), timer(90)}),
       "CD AC 97 47 | 32 53 68 B8 | CD AC 97 47 | CD AC 12 71 | 32 53 ED 8E | CD AC 12 71", 407},
      {"761 power saving key", 761, all({set(&air_state::power_saving, 1), press(kPowerSaving)}),
       "0F FF BF F5 | 10 00 40 0A | 0F FF BF F5", 197},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    const air_state s = airtest::cool26With(row.id, row.tweak);
    const std::string hex = framesHex(s);
    // Bytes written as question marks match anything, so the plain hex of both sides is printed on
    // failure.
    EXPECT_TRUE(airtest::matchesHex(hex, row.frames)) << hex << "\n  expected " << row.frames;
    const Encoded e = encode(s);
    // All three results are checked for each row: a code was produced, its length follows from the
    // frames, and the preset carrier was replaced by 0.
    EXPECT_GE(e.result, 32);
    EXPECT_EQ(static_cast<int>(e.entries.size()), row.entries);
    EXPECT_EQ(e.carrier, 0u);
  }
}

// States that must give the same frames: one frame serves both power values,
// and a field or key the protocol does not read.
TEST(AirMultiFrameFamilies, SameFramesForEquivalentStates) {
  // Two tweaks for the same protocol whose results must not differ.
  struct Pair {
    const char* name;
    int id;
    Tweak a, b;
  };
  // For 699, 743 and 744 the power key sends one frame whatever the power value of the pair. For
  // 750 and 698 power 2 has no frame of its own, so the press must give the same as key 0, which
  // is the state frame.
  const std::vector<Pair> pairs = {
      {"699 power 0 / 1", 699, all({power(0), press(kPower)}), press(kPower)},
      {"743 power 2 / 1", 743, all({power(2), press(kPower)}), press(kPower)},
      {"744 power 0 / 1", 744, all({power(0), press(kPower)}), press(kPower)},
      {"751 wind_dir 1 / 4 with the swing key", 751, all({dir(1), press(kWindDir)}), all({dir(4), press(kWindDir)})},
      {"750 power 2: no key frame", 750, all({power(2), press(kPower)}), all({power(2), press(0)})},
      {"698 power 2: the state frame", 698, all({power(2), press(kPower)}), all({power(2), press(0)})},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const air_state a = airtest::cool26With(p.id, p.a);
    const air_state b = airtest::cool26With(p.id, p.b);
    EXPECT_EQ(framesHex(a), framesHex(b));
    // Equal bytes do not prove equal leads, gaps or bit lengths, so the timings are compared as
    // well.
    EXPECT_EQ(encode(a).entries, encode(b).entries);
  }
}

namespace {

// Entries at given positions; positions from the end are written as
// kFromEnd + n (n = 1 is the last entry).
constexpr size_t kFromEnd = 100000;

// Checks chosen positions instead of the whole array, which keeps rows of up to 595 entries
// readable while still pinning leads, gaps and closing marks.
struct EmissionRow {
  const char* name;
  int id;
  Tweak tweak;
  size_t entries;
  // Pairs of position and expected value. A position from the end needs n of at least 1, since
  // kFromEnd itself would point one past the last entry.
  std::vector<std::pair<size_t, int32_t>> at;
};

}  // namespace

TEST(AirMultiFrameFamilies, IrregularEmissionPaths) {
  // The positions follow from the frame lengths. For 700 the lead fills 0 to 3, the 56 bits fill 4
  // to 115, the closing mark is 116, the gap 117, and the repeat starts at 118. For 750 a frame
  // and its gap take 68 entries, so gaps fall at 67 and 135, and with six frames the last one
  // falls at 5 * 68 - 1 = 339. For 718 entry 100 is a bit mark and not a lead, because the second
  // frame has none.
  const std::vector<EmissionRow> rows = {
      {"700: double lead, sent twice", 700, {}, 235,
       {{0, 3047}, {1, -3047}, {2, 3047}, {3, -4432}, {4, 554}, {116, 554}, {117, -38650}, {118, 3047},
        {119, -3047}, {120, 3047}, {121, -4432}, {kFromEnd + 1, 554}}},
      {"714: each frame behind its lead", 714, {}, 439,
       {{0, 3443}, {1, -1713}, {130, 429}, {131, -29627}, {132, 3443}, {133, -1713}, {kFromEnd + 1, 429}}},
      {"733: each frame behind its lead", 733, {}, 439, {{0, 3474}, {1, -1750}, {131, -9930}, {132, 3474}}},
      {"718: the gap is followed by the first bit's mark", 718, {}, 229,
       {{0, 8929}, {1, -4514}, {98, 586}, {99, -7985}, {100, 586}, {kFromEnd + 1, 586}}},
      {"723", 723, {}, 229, {{0, 9153}, {1, -4600}, {99, -8401}, {100, 542}}},
      {"768: three frames, two without a lead", 768, {}, 343,
       {{0, 9210}, {1, -4510}, {99, -8050}, {100, 630}, {229, -8050}, {230, 630}, {kFromEnd + 1, 630}}},
      {"769", 769, {}, 343, {{0, 9040}, {1, -4450}, {99, -8000}, {100, 600}, {229, -8000}, {230, 600}}},
      {"734: 33 bytes", 734, {}, 531, {{0, 3380}, {1, -1672}, {2, 420}, {3, -1260}, {kFromEnd + 1, 420}}},
      {"735: 37 bytes, the largest code", 735, {}, 595, {{0, 3303}, {1, -1727}, {2, 420}, {3, -1234}, {5, -480}}},
      {"758: 17 bytes for the temperature key", 758, {}, 275, {{0, 3317}, {1, -1659}, {2, 415}, {3, -1300}}},
      {"750: three frames behind leads", 750, {}, 203,
       {{0, 8469}, {1, -4245}, {66, 560}, {67, -20600}, {68, 8469}, {135, -20600}, {136, 8469}}},
      {"750: six frames for the timer", 750, timer(90), 407, {{339, -20600}, {340, 8469}, {kFromEnd + 1, 560}}},
      {"761: no lead, most significant bit first", 761, {}, 197,
       {{0, 500}, {1, -1589}, {8, 500}, {9, -3710}, {64, 500}, {65, -20000}, {66, 500}, {131, -20000},
        {kFromEnd + 1, 500}}},
      {"764: one space-first frame", 764, {}, 115,
       {{0, 2951}, {1, -9090}, {2, 523}, {3, -1522}, {4, 523}, {5, -523}, {kFromEnd + 1, 523}}},
      {"747", 747, {}, 211, {{0, 3888}, {1, -1808}, {2, 500}, {3, -445}, {5, -1366}, {kFromEnd + 1, 500}}},
  };
  for (const EmissionRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<int32_t> e = encode(airtest::cool26With(row.id, row.tweak)).entries;
    // The size must match before positions are read; a shorter array would be read past its end.
    ASSERT_EQ(e.size(), row.entries);
    for (const auto& [index, value] : row.at) {
      // The longest code here has 595 entries, far below kFromEnd, so the two kinds of position
      // cannot be confused. For 197 entries, kFromEnd + 1 becomes 196.
      const size_t i = index >= kFromEnd ? e.size() - (index - kFromEnd) : index;
      EXPECT_EQ(e[i], value) << "entry " << i;
    }
  }
}

// Every bit of a frame: the whole 761 code written out from its three groups.
TEST(AirMultiFrameFamilies, LeadlessGroupsWrittenOut) {
  std::vector<int32_t> expected;
  // The third group repeats the first. The second is its complement except for the top three bits:
  // 6D and 92, EF and 10, FC and 03, but 0F and 10.
  const std::vector<std::vector<uint8_t>> groups = {
      {0x0F, 0x6D, 0xEF, 0xFC}, {0x10, 0x92, 0x10, 0x03}, {0x0F, 0x6D, 0xEF, 0xFC}};
  for (size_t g = 0; g < groups.size(); ++g) {
    // The gap stands between groups and not after the last one, so the code ends with a mark.
    if (g > 0) expected.push_back(-20000);
    for (uint8_t b : groups[g])
      for (int k = 7; k >= 0; --k) {
        expected.push_back(500);
        // The space carries the bit, long for a 1 and short for a 0, with the highest bit first.
        expected.push_back(((b >> k) & 1) != 0 ? -3710 : -1589);
      }
    // The last bit ends in a space, so a closing mark is needed to bound it. Each group is 64 + 1
    // entries, and three groups with two gaps make 197.
    expected.push_back(500);
  }
  EXPECT_EQ(encode(airtest::cool26(761)).entries, expected);
}

// The check bytes follow their rules for state frames of many states.
TEST(AirMultiFrameFamilies, ChecksFollowTheirRules) {
  // 6 modes, 4 temperatures, 3 fan levels and 7 keys give 504 states. Mode 5 and temperatures 15
  // and 31 are included on purpose as edge values, since a check must also fit a frame built from
  // clamped or unlisted fields.
  std::vector<air_state> states;
  for (int mode = 0; mode <= 5; ++mode)
    for (int temp : {15, 20, 26, 31})
      for (int fan : {0, 2, 4})
        for (int key : {0, kTempUp, kWindHor, kWindVer, kMode, kComfort, kWindAmount}) {
          // Protocol 0 is a placeholder; the loop below stores the real id before each call.
          air_state s = airtest::cool26(0);
          s.mode = static_cast<uint8_t>(mode);
          s.temp = static_cast<uint8_t>(temp);
          s.wind_amount = static_cast<uint8_t>(fan);
          s.current_key = static_cast<int16_t>(key);
          // The three switches are derived from the loop values, so they vary without multiplying
          // the number of states: swing is on for 15 and 31, comfort for fan level 2, light for
          // odd modes.
          s.wind_hor = static_cast<uint8_t>(temp & 1);
          s.comfort = static_cast<uint8_t>(fan == 2);
          s.light = static_cast<uint8_t>(mode & 1);
          states.push_back(s);
        }
  // The state is taken by value because its protocol is overwritten for each group of ids.
  for (air_state s : states) {
    SCOPED_TRACE(airtest::describe(s));
    for (int id : {718, 723, 768, 769}) {
      s.protocol = static_cast<uint16_t>(id);
      const AirFrames f = air_frames(s);
      ASSERT_GE(f.count, 2);
      uint8_t x = 0;
      // The header bytes 83 06 stay out of the XOR. For the mute key frame of 769, 03 ^ 82 ^ 20 =
      // A1. The check therefore spans two frames, and a change to the first frame also changes the
      // last byte of the second.
      for (int i = 2; i <= 5; ++i) x ^= f.frame[0][static_cast<size_t>(i)];
      for (int i = 0; i <= 6; ++i) x ^= f.frame[1][static_cast<size_t>(i)];
      EXPECT_EQ(f.frame[1][7], x) << id;
      if (id == 769) {
        // The third frame of 769 has its own check, the byte sum of its first two bytes: 04 + 0B =
        // 0F for the mute key.
        EXPECT_EQ(f.frame[2][6], static_cast<uint8_t>(f.frame[2][0] + f.frame[2][1])) << id;
      }
    }
    for (int id : {714, 733, 744}) {
      s.protocol = static_cast<uint16_t>(id);
      const AirFrames frames = air_frames(s);
      const AirFrame& c = frames.frame[1];
      unsigned sum = 0;
      // The sum covers the first eighteen bytes of the second frame, its header included, and
      // keeps the low 8 bits. For 714 in the starting state the sum is 267 hex, so the check is
      // 67.
      for (int i = 0; i <= 17; ++i) sum += c[static_cast<size_t>(i)];
      EXPECT_EQ(c[18], static_cast<uint8_t>(sum)) << id;
    }
    {
      s.protocol = 747;
      const AirFrames frames = air_frames(s);
      const AirFrame& f = frames.frame[0];
      unsigned x = 0;
      // The first byte AA is left out and the nibbles of the next eleven are folded together. For
      // the starting state x is 8, and 11 ^ 80 = 91. The shift leaves the low nibble alone, so it
      // is 1 in each check.
      for (int i = 1; i <= 11; ++i) x ^= (f[static_cast<size_t>(i)] >> 4) ^ (f[static_cast<size_t>(i)] & 0xF);
      EXPECT_EQ(f[12], static_cast<uint8_t>(0x11 ^ (x << 4)));
    }
    for (int id : {734, 735, 751, 758}) {
      s.protocol = static_cast<uint16_t>(id);
      const AirFrames frames = air_frames(s);
      const AirFrame& f = frames.frame[0];
      // The first seven bytes are not paired; from byte 7 on, each value is followed by its
      // complement, such as CC 33 and 92 6D. The bound on i + 1 keeps the read inside the frame
      // for each of the frame lengths.
      for (int i = 7; i + 1 < f.size(); i += 2) {
        // The complement is computed as an int with its high bits set, so it must be cut back to a
        // byte before comparing.
        EXPECT_EQ(f[static_cast<size_t>(i + 1)], static_cast<uint8_t>(~f[static_cast<size_t>(i)])) << id << " b" << i;
      }
    }
    {
      s.protocol = 764;
      const AirFrames frames = air_frames(s);
      const AirFrame& f = frames.frame[0];
      int n = 0;
      // The set bits of bytes 2 to 6 are counted; byte 0 and the check itself are not.
      for (int i = 2; i <= 6; ++i)
        for (int k = 0; k < 8; ++k) n += (f[static_cast<size_t>(i)] >> k) & 1;
      // The high nibble is 1 - n for fewer than 18 set bits and -n from 18 on, modulo 16. The
      // power key frame has 14 set bits: 1 - 14 = -13, which is 3, so the byte is 32. With 18
      // bits, as in the timer 1200 row below, -18 gives E and the byte is E2.
      const int c = ((n < 18 ? 1 : 0) - n) & 0xF;
      EXPECT_EQ(f[1], static_cast<uint8_t>(c * 16 + 2));
    }
  }
}

// Where a key frame lists its check byte, the listed value is sent and it
// follows the frame's rule for the frame as sent.
TEST(AirMultiFrameFamilies, ListedKeyFrameChecks) {
  // The states above leave out power, quick cool and quick hot, whose frames are listed as fixed
  // bytes; here the same sum rule is applied to those. For 714 power on the sum is 2A5 hex and the
  // check A5.
  for (int id : {714, 744}) {
    for (const Tweak& t : {press(kPower), all({power(0), press(kPower)}), press(kQuickCool), press(kQuickHot)}) {
      const air_state s = airtest::cool26With(id, t);
      SCOPED_TRACE(airtest::describe(s));
      const AirFrames frames = air_frames(s);
      const AirFrame& c = frames.frame[1];
      unsigned sum = 0;
      for (int i = 0; i <= 17; ++i) sum += c[static_cast<size_t>(i)];
      EXPECT_EQ(c[18], static_cast<uint8_t>(sum));
    }
  }
  for (const Tweak& t : {press(kPower), all({power(0), press(kPower)}), press(kQuickCool), press(kQuickHot)}) {
    const AirFrames frames = air_frames(airtest::cool26With(747, t));
    const AirFrame& f = frames.frame[0];
    unsigned x = 0;
    // Same nibble rule as for the state frames of 747. In the power on frame the nibbles cancel to
    // 0, so the check is 11 itself.
    for (int i = 1; i <= 11; ++i) x ^= (f[static_cast<size_t>(i)] >> 4) ^ (f[static_cast<size_t>(i)] & 0xF);
    EXPECT_EQ(f[12], static_cast<uint8_t>(0x11 ^ (x << 4)));
  }
  // The whole frames are compared, and their checks agree with the bit count rule: 14 set bits
  // give 32, and 15 give 22.
  const std::vector<std::pair<Tweak, std::string>> keys764 = {
      {press(kPower), "01 32 AF 01 A0 01 F0"}, {press(kQuickCool), "01 22 AF 01 A0 11 F0"}};
  for (const auto& [t, hex] : keys764) EXPECT_EQ(framesHex(airtest::cool26With(764, t)), hex);
}

// Timer fields at the edges of their ranges.
TEST(AirMultiFrameFamilies, TimerFieldEdges) {
  // The pairs of rows sit on both sides of a step. In 699, 659 minutes are 21 half hours, 15 hex,
  // and 660 minutes are 11 hours, 0B. In 718, 660 minutes still send 15, and in 769, 630 minutes
  // still send 14 as 629 do, where a plain division by 30 would give one more. In 747, 29 minutes
  // round up to one half hour and 750 minutes stop at 24. Question marks stand for bytes that are
  // not the point of a row, such as checks covered by the tests above.
  const std::vector<Example> rows = {
      {"699 timer 659: half hours", 699, timer(659), "83 06 03 8A 15 00", 99},
      {"699 timer 660: hours", 699, timer(660), "83 06 03 8A 0B 00", 99},
      {"718 timer 659", 718, timer(659), "83 06 03 8A 15 00 | ?? ?? ?? ?? ?? ?? ?? ??", 229},
      {"718 timer 660", 718, timer(660), "83 06 03 8A 15 00 | ?? ?? ?? ?? ?? ?? ?? ??", 229},
      {"769 timer 629", 769, timer(629), "83 06 03 8A 14 00 | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??", 343},
      {"769 timer 630", 769, timer(630), "83 06 03 8A 14 00 | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??", 343},
      {"768 timer 659, power on", 768, timer(659), "83 06 03 8A 14 00 | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??",
       343},
      {"768 timer 90, power off: no hours", 768, all({power(0), timer(90)}),
       "83 06 03 8A 00 00 | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??", 343},
      {"747 timer 29: one half hour", 747, timer(29), "AA 5A CF 10 09 81 32 80 08 80 1E F0 ??", 211},
      {"747 timer 750: 24 half hours", 747, all({power(0), timer(750)}), "AA 5A CF 10 09 81 32 CC 08 80 00 F0 ??",
       211},
      {"734 timer 29, power on", 734, timer(29),
       "01 10 00 40 BF FF 00 CC 33 92 6D 22 DD 68 97 00 FF E0 1F 01 FE 00 FF 10 EF 23 DC D1 2E 00 FF 00 FF", 531},
      {"735 timer 750, power off", 735, all({power(0), timer(750)}),
       "01 10 00 40 BF FF 00 CC 33 92 6D 22 DD 68 97 00 FF 00 FF 00 FF D0 2F 22 DD 23 DC E1 1E 00 FF 00 FF 00 FF 03 FC",
       595},
      {"764 timer 1200: at most 18 hours", 764, timer(1200), "01 ?? 0F 09 00 04 00 | 01 E2 FF 01 A0 15 F0", 231},
      {"750 timer 59: minutes only", 750, timer(59), "?? ?? ?? ?? | ?? ?? ?? ?? | ?? ?? ?? ?? | CD AC 06 54 | ?? ?? ?? ?? | ?? ?? ?? ??", 407},
      {"714 timer 90, power off", 714, all({power(0), timer(90)}),
       "?? ?? ?? ?? ?? ?? ?? ?? | 11 DA 27 00 00 32 34 00 30 00 5A 00 00 00 00 C0 00 00 ??", 439},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    const air_state s = airtest::cool26With(row.id, row.tweak);
    const std::string hex = framesHex(s);
    EXPECT_TRUE(airtest::matchesHex(hex, row.frames)) << hex << "\n  expected " << row.frames;
    // The count shows whether the timer added frames: 764 goes from 115 entries to 115 + 1 + 115 =
    // 231, and 750 from 203 to 407, while 747 keeps its 211 because the timer fits into the state
    // frame.
    EXPECT_EQ(static_cast<int>(encode(s).entries.size()), row.entries);
  }
}
