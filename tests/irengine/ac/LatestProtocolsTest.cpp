// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner protocols 698 to 770 as a whole: worked states of every
// family in one table, the entry counts of a newly added remote, a sweep of
// every id over the keys and over values outside the fields' ranges (with
// the states that have no code by design), and the signals of the codes whose
// emission is more than lead, bits and trailer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::framesHex;
using airtest::newRemote;
using airtest::timingsOf;

using Field = uint8_t air_state::*;

// The value is an int so that brace lists such as {kPowerF, 0} compile without a narrowing error.
// It is cut to uint8_t where it is stored, so rows have to keep it within 0 to 255.
struct Set {
  Field field;
  int value;
};

// A state with every field 0 except the ones named.
air_state at(int id, std::initializer_list<Set> fields = {}, int key = 0, int32_t minutes = 0) {
  // The function writes just the id, the named fields, the key and the minutes, so the zeros of
  // the other fields come from air_state's own default initialisation.
  air_state s;
  s.protocol = static_cast<uint16_t>(id);
  // The list is applied in order, so a field named twice ends with its last value.
  for (const Set& f : fields) s.*(f.field) = static_cast<uint8_t>(f.value);
  // The key goes through int16_t, which is why the sweeps below use -32768 and 32767 as its
  // extremes.
  s.current_key = static_cast<int16_t>(key);
  s.timer_value = minutes;
  return s;
}

// Power 1, cool, 26 degrees, wind_amount 0, wind_dir 0, then the fields named.
air_state c26(int id, std::initializer_list<Set> fields = {}, int key = 0, int32_t minutes = 0) {
  air_state s = at(id, {{&air_state::power, 1}, {&air_state::mode, 4}, {&air_state::temp, 26}}, key, minutes);
  // The extra fields are written after the base values and therefore replace them: c26(703,
  // {{kPowerF, 0}}) is cool at 26 degrees with power 0, not 1.
  for (const Set& f : fields) s.*(f.field) = static_cast<uint8_t>(f.value);
  return s;
}

// Short names for the two fields that rows change most often, to keep the tables readable.
const Field kPowerF = &air_state::power;
const Field kModeF = &air_state::mode;

// "?? ?? 48 ??": a frame of n bytes where only the bytes named are fixed.
std::string only(int n, std::initializer_list<std::pair<int, uint8_t>> bytes) {
  // Starts with n open bytes, so the pattern still fixes the frame length even when no byte is
  // named: only(6, {}) asks for six bytes of any content.
  std::vector<std::string> out(static_cast<size_t>(n), "??");
  for (const auto& [i, v] : bytes) {
    // Two hex digits and the terminating zero need three chars. The value is a uint8_t, so "%02X"
    // cannot print more than two digits.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v);
    // The index is not checked against n, so a row must name positions from 0 to n - 1.
    out[static_cast<size_t>(i)] = buf;
  }
  std::string s;
  // The separator is added only once the string has content, which leaves no space at either end.
  // Callers rely on this when they join such patterns with " | " themselves, as the 733 rows do.
  for (const std::string& b : out) s += (s.empty() ? "" : " ") + b;
  return s;
}

// Joins n copies with " | ", the mark between frames in the expected strings. times("F0 F0 10 10",
// 3) stands for three frames of four bytes, not for one frame of twelve.
std::string times(const std::string& frame, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += (k ? " | " : "") + frame;
  return s;
}

// The carrier expected with a successful code: 37000 for 715 and 0 for the other ids here. A call
// that gives no code also has to leave 0, so a 0 alone does not tell success from failure; the
// tests look at the return value for that.
uint32_t carrierOf(int id) { return id == 715 ? 37000u : 0u; }

// Counts bits from the least significant end of each byte: i = 10 is bit 2 of byte 1. Helpers
// built on it suit protocols that send their bytes in that order, so 762, which sends the top bit
// first, is written out by hand instead. The caller keeps i below 8 times the number of bytes.
bool bitOf(std::span<const uint8_t> bytes, int i) { return ((bytes[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) != 0; }

// An assertion a row adds to the frames and counts.
using Extra = std::function<void(const air_state&, const AirFrames&, const std::vector<int32_t>&)>;

// Rows fill this by position, so the order of the members matters. A row without a code has an
// empty pattern and 0 entries, and its extra check would not run. Rows that need no further check
// leave extra out and get the null function.
struct Example {
  std::string what;
  air_state state;
  std::string frames;  // "??" for bytes the row leaves open
  int entries;         // 0: no code
  Extra extra = nullptr;
};

// The frames of another state.
Extra sameAs(const air_state& other) {
  // The other state is captured by value because rows pass a temporary, which is gone long before
  // the check runs. The check compares frame bytes only; the number of entries is covered by the
  // row's own count.
  return [other](const air_state& s, const AirFrames&, const std::vector<int32_t>&) {
    EXPECT_EQ(framesHex(s), framesHex(other)) << "compared with " << describe(other);
  };
}

// The last byte of a frame is the sum of the bytes before it.
Extra lastByteIsSum(int frame) {
  return [frame](const air_state&, const AirFrames& f, const std::vector<int32_t>&) {
    // An ASSERT returns from the lambda alone, so the rest of the table still runs after a
    // failure. It has to come first because the next line indexes the frame.
    ASSERT_GT(f.count, frame);
    const std::span<const uint8_t> b = f.frame[static_cast<size_t>(frame)].sent();
    unsigned sum = 0;
    // The loop stops one byte short of the end, since the last byte is the check itself. The sum
    // is kept in an unsigned and cut to its low eight bits in the comparison, so a total of 0x17B
    // would match a last byte of 7B.
    for (size_t i = 0; i + 1 < b.size(); ++i) sum += b[i];
    EXPECT_EQ(b.back(), static_cast<uint8_t>(sum));
  };
}

// Space-first bits whose mark depends on the bit: the lead, a first mark,
// then per bit a space (s0 or s1) and a mark (mark0 or mark1).
struct SpaceFirst {
  // All durations are given as positive numbers; spaceFirstBits() puts the minus sign on the
  // spaces.
  int32_t leadMark, leadSpace, firstMark, s0, mark0, s1, mark1;
};

// Rebuilds the whole signal from the frame's bits and compares it entry by entry. The expected
// length is 3 + 2 * bits + tail: 112 bits without a tail make the 227 entries of 706, and 96 bits
// with a tail of two make the 197 of 766. The tail already carries its signs.
Extra spaceFirstBits(SpaceFirst b, std::vector<int32_t> tail = {}) {
  return [=](const air_state&, const AirFrames& f, const std::vector<int32_t>& t) {
    // One frame is required because the expected signal has a single lead and takes its bits from
    // frame 0 alone.
    ASSERT_EQ(f.count, 1);
    std::vector<int32_t> expected = {b.leadMark, -b.leadSpace, b.firstMark};
    // The count comes from the frame's bits member and not from its byte length, so a frame that
    // ends in the middle of a byte is still compared correctly.
    for (int i = 0; i < f.frame[0].bits; ++i) {
      const bool one = bitOf(f.frame[0].sent(), i);
      expected.push_back(one ? -b.s1 : -b.s0);
      expected.push_back(one ? b.mark1 : b.mark0);
    }
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(t, expected);
  };
}

const std::vector<Example>& examples() {
  using namespace airkey;
  const Field sleep = &air_state::sleep;
  // Entry counts can be checked by hand: a lead of two, two entries per bit and one trailer give 2
  // + 224 + 1 = 227 for 14 bytes, and one more bit gives 229. The off-timer rows of 703 hold 600
  // minutes as 3C, which is 60 steps of ten minutes. For 720 minutes 703 gives 00, while 721 gives
  // 48, which is 72. The table is static, so the states and checks are built on the first call and
  // shared afterwards.
  static const std::vector<Example> rows = {
      // 14 bytes 23 CB 26, byte sum
      {"703 temperature key", c26(703, {}, kTempUp), "23 CB 26 01 00 24 03 05 3A 00 00 00 00 7B", 227},
      {"703 off-timer 600", c26(703, {{kPowerF, 0}}, kTimer, 600), "23 CB 26 01 00 20 03 05 7A 00 3C 00 00 F3", 227},
      {"703 off-timer 720 wraps", c26(703, {{kPowerF, 0}}, kTimer, 720), "23 CB 26 01 00 20 03 05 7A 00 00 00 00 B7",
       227},
      {"721 off-timer 720", at(721, {}, kTimer, 720), only(14, {{10, 0x48}}), 227},
      {"721 on-timer 720", at(721, {{kPowerF, 1}}, kTimer, 720), only(14, {{9, 0x48}}), 227},
      {"763 power 0", c26(763, {{kPowerF, 0}}, kTempUp), "23 CB 26 01 00 20 03 05 02 00 00 00 00 3F", 227},
      {"767 power 0", c26(767, {{kPowerF, 0}}, kTempUp), "23 CB 26 01 00 20 03 05 02 00 00 00 00 3F", 227},
      {"740 fan mode, temperature key", at(740, {{kModeF, 1}}, kTempUp), "", 0},
      {"740 fan mode, power key", at(740, {{kModeF, 1}}, kPower), "", 0},
      {"740 fan mode, quick cool", at(740, {{kModeF, 1}}, kQuickCool), "", 0},
      {"740 fan mode, timer 90", at(740, {{kModeF, 1}}, kTimer, 90), "", 0},
      {"740 fan mode, swing key", at(740, {{kModeF, 1}}, kWindDir), "", 0},
      {"740 auto, 16 degrees", at(740, {{&air_state::temp, 16}}), only(14, {{7, 0x07}}), 227},
      {"740 auto, 30 degrees", at(740, {{&air_state::temp, 30}}), only(14, {{7, 0x07}}), 227},
      {"737 heat", at(737, {{kModeF, 3}}), "", 0},
      {"737 heat, power key", at(737, {{kModeF, 3}}, kPower), "", 0},
      {"737 quick hot", at(737, {}, kQuickHot), "", 0},
      {"737 quick hot in cool", c26(737, {}, kQuickHot), "", 0},
      {"737 power off", at(737, {}, kPower), "14 63 00 10 10 02", 99},
      {"706 marks follow the bits", c26(706, {}, kTempUp), "23 CB 26 01 00 24 03 05 3A 00 00 00 00 7B", 227,
       spaceFirstBits({3633, 1567, 526, 475, 525, 1147, 526})},
      {"722 closing 0 bit", c26(722, {}, kTempUp), "23 CB 26 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 00", 229,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(f.frame[0].bits, 113); }},
      {"739 closing 0 bit", c26(739, {}, kTempUp), "23 CB 26 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 00", 229,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(f.frame[0].bits, 113); }},
      // 17/19 bytes 40 00 14 80, nibble sum - 8
      {"726 quick hot", c26(726, {}, kQuickHot), only(17, {{0, 0x40}, {16, 0x40}}), 275},
      {"726 quick cool", c26(726, {}, kQuickCool), only(17, {{0, 0x40}, {16, 0x4C}}), 275},
      {"754 power on", at(754, {{kPowerF, 1}}, kPower), only(17, {{0, 0x40}, {16, 0x50}}), 275},
      // 15 bytes 14 63
      {"741 sleep without the sleep key", at(741, {{sleep, 1}}, kTempUp), only(15, {{0, 0x14}}), 243,
       sameAs(at(741, {}, kTempUp))},
      {"741 sleep key", at(741, {{sleep, 1}}, kSleep), only(15, {{11, 0x1C}, {12, 0x0A}, {13, 0x00}}), 243,
       [](const air_state& s, const AirFrames& f, const std::vector<int32_t>&) {
         // Builds the same state under another key to get the byte without the sleep mark. The row
         // then asks for that byte with bit 0x10 set and nothing else changed, so it holds
         // whatever the rest of the byte encodes.
         air_state plain = s;
         plain.current_key = kTempUp;
         EXPECT_EQ(f.frame[0][9], air_frames(plain).frame[0][9] | 0x10);
       }},
      // 6 bytes 4D B2, sent twice
      {"709 temperature key", c26(709, {}, kTempUp), times("4D B2 F9 06 0B F4", 2), 199},
      {"709 horizontal swing command", at(709, {{&air_state::wind_hor, 1}}, kWindHor), times("9D 62 AF 50 E0 1F", 2),
       199},
      {"709 on-timer 90", c26(709, {}, kTimer, 90), times("4D B2 D9 26 0B FF", 2), 199},
      {"709 off-timer 90", c26(709, {{kPowerF, 0}}, kTimer, 90), times("4D B2 F9 06 CB A1", 2), 199},
      {"748 on-timer 90", c26(748, {}, kTimer, 90), times("4D B2 D9 26 0B FE", 2), 199},
      {"748 off-timer 90", c26(748, {{kPowerF, 0}}, kTimer, 90), times("4D B2 F9 06 CB A0", 2), 199},
      {"709 on-timer 600", c26(709, {}, kTimer, 600), times("4D B2 E1 1E 8B FF", 2), 199},
      // 6-byte complement pairs, 12 for sleep and timer
      {"711 sleep", c26(711, {{&air_state::wind_dir, 2}, {sleep, 1}}, kTempUp),
       "FF 00 7F 80 DA 25 8E 71 66 99 2A D5", 197},
      {"756 power off", at(756, {}, kPower), "F7 08 8F 70 2A D5", 101},
      {"713 fan levels 0 and 1 agree", at(713, {{&air_state::wind_amount, 1}}), only(6, {}), 101,
       sameAs(at(713, {{&air_state::wind_amount, 0}}))},
      // 12 bytes FF 00 FF 00
      {"766 marks after every bit", c26(766, {}, kTempUp), only(12, {{0, 0xFF}, {1, 0x00}}), 197,
       spaceFirstBits({6030, 7270, 549, 545, 550, 1610, 550}, {-7260, 560})},
      // groups x x y y
      {"701 off-timer 90", at(701, {}, kTimer, 90), times("F0 F0 10 10", 3), 201},
      {"701 off-timer 30", at(701, {}, kTimer, 30), times("00 00 10 10", 3), 201},
      {"731 off-timer 30", at(731, {}, kTimer, 30), times("F0 F0 10 10", 3), 201},
      {"715 temperature key: 701's group A, its own group B", c26(715, {}, kTempUp),
       "2B 2B 0A 0A | 2B 2B 0A 0A | 04 04 36 36 | 04 04 36 36", 271,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>&) {
         // The first two frames are compared with those that 701 really produces, in addition to
         // the fixed bytes of the row. A change to 701's group A that does not reach 715 therefore
         // shows up here.
         const AirFrames a = air_frames(c26(701, {}, kTempUp));
         EXPECT_EQ(airtest::hexOf(f.frame[0].sent()), airtest::hexOf(a.frame[0].sent()));
         EXPECT_EQ(airtest::hexOf(f.frame[1].sent()), airtest::hexOf(a.frame[1].sent()));
       }},
      {"715 power off", at(715, {}, kPower), "?? ?? ?? ?? | ?? ?? ?? ?? | 04 04 36 36 | 04 04 36 36", 271,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>&) {
         // The row leaves the first two frames open, so this comparison with 701 is what pins down
         // the content of the first one.
         const AirFrames a = air_frames(at(701, {}, kPower));
         EXPECT_EQ(airtest::hexOf(f.frame[0].sent()), airtest::hexOf(a.frame[0].sent()));
       }},
      // 13 bytes 4D 75 B2 8A 0F
      {"770 power key, power 0", c26(770, {{kPowerF, 0}}, kPower), "4D 75 B2 8A 0F 87 00 00 00 00 00 08 17", 211},
      {"770 power key, power 1", c26(770, {}, kPower), "4D 75 B2 8A 0F 87 00 00 00 00 00 08 17", 211},
      {"770 power key, power 2", c26(770, {{kPowerF, 2}}, kPower), "4D 75 B2 8A 0F 87 00 00 00 00 00 08 17", 211},
      // 35-bit frame pairs
      {"698 temperature key", c26(698, {}, kTempUp), "19 0A 00 50 02 | 00 03 00 D0 | 19 0A 00 70 02 | 00 00 10 E0",
       279},
      {"698 off-timer 60", c26(698, {{kPowerF, 0}}, kTimer, 60),
       "11 8A 01 50 02 | 00 03 00 60 | 11 8A 01 60 02 | 3C 00 00 92 | 11 8A 01 70 02 | 00 00 10 70", 419},
      // nibble pairs, double lead, twice
      {"700 two copies behind the double lead", c26(700, {}, kTempUp), "0E F1 4B 3C 0F A5 0F", 235,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>& t) {
         // The repetition exists only in the signal: air_frames reports one frame, so the second
         // copy has to be looked for in the timings.
         EXPECT_EQ(f.count, 1);
         const std::vector<int32_t> lead = {3047, -3047, 3047, -4432};
         std::vector<size_t> found;
         // Collects every position where the four lead entries occur in sequence. Moving on by one
         // after a hit is valid because a hit is not the end iterator, and without that step the
         // search would find the same place forever.
         for (auto it = t.begin(); (it = std::search(it, t.end(), lead.begin(), lead.end())) != t.end(); ++it)
           found.push_back(static_cast<size_t>(it - t.begin()));
         // This must stop the check on a mismatch, as the lines below index both positions. With
         // the second lead at entry 118, the total of 235 is 118 for the first copy and its gap
         // plus 117 for the second copy, which has no gap after it.
         ASSERT_EQ(found.size(), 2u);
         EXPECT_EQ(found[0], 0u);
         // Each copy: the lead, 56 bits, the trailer, then the gap.
         EXPECT_EQ(found[1], 4u + 112u + 2u);
       }},
      // header 83 06
      {"723 comfort", at(723, {{&air_state::comfort, 1}}), "?? ?? ?? ?? ?? ?? | 80 ?? ?? ?? ?? ?? ?? ??", 229},
      {"718 power off", at(718, {}, kPower), "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? ??", 229,
       sameAs(at(718, {{kPowerF, 1}}, kPower))},
      {"723 power off", at(723, {}, kPower), "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? ??", 229,
       sameAs(at(723, {{kPowerF, 1}}, kPower))},
      {"768 power off", at(768, {}, kPower), "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??",
       343, sameAs(at(768, {{kPowerF, 1}}, kPower))},
      {"769 power off", at(769, {}, kPower), "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ??",
       343, sameAs(at(769, {{kPowerF, 1}}, kPower))},
      {"769 power key, wind_dir 2", at(769, {{&air_state::wind_dir, 2}}, kPower),
       "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? F5 | ?? ?? ?? ?? ?? ?? ??", 343},
      {"769 quick hot, wind_dir 2", at(769, {{&air_state::wind_dir, 2}}, kQuickHot),
       "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? C0 | ?? ?? ?? ?? ?? ?? ??", 343},
      {"769 quick cool, wind_dir 2", at(769, {{&air_state::wind_dir, 2}}, kQuickCool),
       "83 06 ?? ?? ?? ?? | ?? ?? ?? ?? ?? ?? ?? 02 | ?? ?? ?? ?? ?? ?? ??", 343},
      {"699 temperature key", c26(699, {}, kTempUp), "83 06 03 82 00 00", 99},
      {"699 timer 90", c26(699, {}, kTimer, 90), "83 06 03 8A 03 00", 99},
      // value/complement pairs
      {"735 quick cool", at(735, {}, kQuickCool), only(37, {{27, 0xF1}, {28, 0x0E}}), 595},
      {"751 temperature key: 17 bytes", c26(751, {}, kTempUp), "01 10 00 40 BF FF 00 E3 1C 89 76 09 F6 3F C0 27 D8", 275},
      {"751 mode key: 21 bytes", c26(751, {}, kMode), "01 10 00 40 BF FF 00 E5 1A 89 76 04 FB 3F C0 27 D8 ?? ?? 01 FE",
       339},
      {"751 power key: 23 bytes", c26(751, {}, kPower),
       "01 10 00 40 BF FF 00 E6 19 89 76 01 FE 3F C0 27 D8 ?? ?? 01 FE 90 6F", 371},
      {"751 timer 90: 27 bytes", c26(751, {}, kTimer, 90),
       "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0 27 D8 5A A5 00 FF 00 FF 16 E9 01 FE", 435},
      {"751 swing code 0 for wind_dir 1", at(751, {{&air_state::wind_dir, 1}}, kWindDir),
       only(17, {{15, 0x00}, {16, 0xFF}}), 275},
      {"758 swing key: 15 bytes", at(758, {}, kWindDir), only(15, {}), 243},
      // singles
      {"750 temperature key", c26(750, {}, kTempUp), "CD AC 99 47 | 32 53 66 B8 | CD AC 99 47", 203},
      {"750 sleep key: six frames", c26(750, {{sleep, 1}}, kSleep),
       "CD AC 97 47 | 32 53 68 B8 | CD AC 97 47 | CD AC 9E 8F | 32 53 61 70 | CD AC 9E 8F", 407},
      {"761 no lead", c26(761, {}, kTempUp), "0F 6D EF FC | 10 92 10 03 | 0F 6D EF FC", 197,
       [](const air_state&, const AirFrames&, const std::vector<int32_t>& t) { EXPECT_EQ(t[0], 500); }},
      // 7 bytes, bit-count check
      {"764 quick cool", at(764, {}, kQuickCool), "01 22 AF 01 A0 11 F0", 115},
      {"764 quick hot", at(764, {}, kQuickHot), "01 22 AF 01 A0 11 F0", 115},
      {"764 on-timer 180", c26(764, {}, kTimer, 180), "01 A2 8F 01 00 04 00 | 01 E2 FF 01 A0 15 F0", 231},
      {"764 power off", at(764, {}, kPower), "01 C2 0F 00 00 40 00 | 01 52 AF 01 A0 01 C0", 231},
      // 0xC0 4 bytes
      {"719 vertical swing on", at(719, {{&air_state::wind_ver, 1}}, kWindVer), "D0 2F", 35},
      {"719 timer 90", at(719, {}, kTimer, 90), "8C 00 61 FF 13", 83},
      // 0xC3 13 bytes
      {"724 cool 26", c26(724), "C3 97 E0 00 60 00 20 00 00 20 E0 00 BA", 211},
      {"765 last mark follows the last bit", c26(765, {}, kTempUp), "C3 97 00 00 60 00 20 00 00 20 00 00 FA", 211,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>& t) {
         // The closing mark is 580 after a 1 and 550 after a 0. In this row the last byte is FA,
         // whose top bit is sent last and is 1, so 580 is expected.
         EXPECT_EQ(t.back(), bitOf(f.frame[0].sent(), f.frame[0].bits - 1) ? 580 : 550);
       }},
      // double lead, MSB first
      {"757 temperature key", c26(757, {}, kTempUp), "A5 A6 00 00 0C C0 20 00 37", 149},
      // 0x88, 28 bits
      {"762 temperature key", c26(762, {}, kTempUp), "88 08 B0 03", 59,
       [](const air_state&, const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(f.frame[0].bits, 28); }},
      // five one-byte frames
      {"730 cool 26", c26(730), "18 | 27 | F0 | 9A | 72", 99},
      // 8 + 19 bytes: every key frame's check is the sum of the bytes before it
      {"733 power off", c26(733, {{kPowerF, 0}}, kPower), only(8, {}) + " | " + only(19, {}), 439, lastByteIsSum(1)},
      {"733 power on", c26(733, {}, kPower), only(8, {}) + " | " + only(19, {}), 439, lastByteIsSum(1)},
      {"733 quick cool", c26(733, {}, kQuickCool), only(8, {}) + " | " + only(19, {}), 439, lastByteIsSum(1)},
      {"733 quick hot", c26(733, {}, kQuickHot), only(8, {}) + " | " + only(19, {}), 439, lastByteIsSum(1)},
  };
  return rows;
}

}  // namespace

// Checks each row by three routes: air_frames for the bytes, timingsOf for the entries, and
// encode_air_state for the return value, carrier and blob. The trace carries the row's name, since
// a failure inside the loop would otherwise not tell which state caused it.
TEST(AirLatestProtocols, WorkedExamples) {
  for (const Example& e : examples()) {
    SCOPED_TRACE(e.what);
    const AirFrames frames = air_frames(e.state);
    const std::string hex = framesHex(e.state);
    EXPECT_TRUE(airtest::matchesHex(hex, e.frames)) << hex << "\n  expected " << e.frames;
    const std::vector<int32_t> entries = timingsOf(e.state);
    EXPECT_EQ(static_cast<int>(entries.size()), e.entries);
    IrTimingArray timings;
    IrBlobBuffer blob;
    // A marker byte. Where no code is due it must still be there afterwards, which shows that the
    // call left the start of the blob alone.
    blob.bytes[0] = 0x5A;
    // A nonzero start value, so that a carrier of 0 after the call proves it was written and not
    // just left as it was.
    uint32_t carrier = 5;
    const int n = encode_air_state(e.state, carrier, timings, blob);
    if (e.entries == 0) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(timings.count, 0);
      EXPECT_EQ(carrier, 0u);
      EXPECT_EQ(blob.bytes[0], 0x5A);
      // Rows without a code end here, because the checks below expect a filled signal.
      continue;
    }
    // Only a lower bound is tested for the return value; the exact content is covered by the
    // frames and entries above.
    EXPECT_GE(n, 32);
    EXPECT_EQ(carrier, carrierOf(e.state.protocol));
    // The EXPECTs above do not stop the row, and the extra checks read frame 0 and the first or
    // last entry directly. The guard keeps a failed row from indexing into nothing.
    if (e.extra && frames.count > 0 && !entries.empty()) e.extra(e.state, frames, entries);
  }
}

// ---- A newly added remote -----------------------------------------------------

namespace {

// One entry count and the ids that share it, for the state that newRemote() gives.
struct CountRow {
  int entries;
  std::vector<uint16_t> ids;
};

// This table is also the source of latestIds(), so an id added here enters all the sweeps below.
// The test of the dispatch table then has to change as well, because it states the size and the
// gaps of the range on its own.
const std::vector<CountRow>& newRemoteCounts() {
  static const std::vector<CountRow> rows = {
      {59, {762}},
      {67, {719, 720}},
      {83, {736}},
      {99, {699, 730, 743}},
      {101, {711, 712, 713, 749, 756}},
      {115, {764}},
      {147, {732, 753}},
      {149, {757}},
      {197, {708, 761, 766}},
      {199, {709, 710, 716, 717, 748, 755}},
      {203, {750}},
      {211, {724, 727, 747, 765, 770}},
      {227, {702, 703, 704, 705, 706, 707, 721, 740, 745, 763, 767}},
      {229, {718, 722, 723, 739}},
      {235, {700}},
      {243, {725, 737, 738, 741}},
      {271, {701, 715, 731}},
      {275, {726, 729, 751, 754, 758}},
      {279, {698}},
      {307, {752}},
      {343, {768, 769}},
      {439, {714, 733, 744}},
      {531, {734}},
      {595, {735}},
  };
  return rows;
}

// Every id of the range: 698 to 770 without 728, 742, 746, 759 and 760.
std::vector<uint16_t> latestIds() {
  std::vector<uint16_t> ids;
  for (const CountRow& row : newRemoteCounts()) ids.insert(ids.end(), row.ids.begin(), row.ids.end());
  // The table is ordered by entry count, so the joined list has to be sorted before it can be
  // compared with the ascending range. Duplicates are kept on purpose of the comparison: an id
  // listed twice makes the list differ from the range.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

TEST(AirLatestProtocols, NewRemoteEntryCounts) {
  for (const CountRow& row : newRemoteCounts())
    for (uint16_t id : row.ids) {
      SCOPED_TRACE(id);
      uint32_t carrier = 5;
      // This goes through air_timings directly with a preset carrier, so the test also shows that
      // the carrier is written for a newly added remote.
      EXPECT_EQ(air_timings(newRemote(id), &carrier).count, row.entries);
      EXPECT_EQ(carrier, carrierOf(id));
    }
}

TEST(AirLatestProtocols, TheRangeIsInTheDispatchTable) {
  const std::vector<uint16_t> ids = latestIds();
  // 698 to 770 are 73 ids, and the five gaps leave 68.
  ASSERT_EQ(ids.size(), 68u);
  std::vector<uint16_t> expected;
  for (uint16_t id = 698; id <= 770; ++id)
    if (id != 728 && id != 742 && id != 746 && id != 759 && id != 760) expected.push_back(id);
  // Equality with a list built independently catches an id that is missing, doubled or outside the
  // range, which the size alone would not.
  EXPECT_EQ(ids, expected);
  for (uint16_t id : ids) {
    EXPECT_TRUE(airInDispatchTable(id)) << id;
    const AirProtocol* p = airProtocolRegistry().find(id);
    // The pointer is read on the next lines, so a missing entry has to end the test here.
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->id, id);
    EXPECT_EQ(p->carrier, carrierOf(id)) << id;
  }
  // Named by the validity list of the data set, but not dispatched; and the
  // other gaps of the range.
  for (uint16_t id : {728, 742, 746, 759, 760, 771}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(airInDispatchTable(id));
    uint32_t carrier = 7;
    IrTimingArray timings;
    // The count, the carrier and the first blob byte all start with values that a fresh object
    // need not have. The call must reset the first two and leave the blob byte, although it
    // returns 0 for an id it does not know.
    timings.count = 5;
    IrBlobBuffer blob;
    blob.bytes[0] = 0x5A;
    EXPECT_EQ(encode_air_state(c26(id, {}, airkey::kTempUp), carrier, timings, blob), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
    EXPECT_EQ(blob.bytes[0], 0x5A);
  }
}

// ---- Every id, every key --------------------------------------------------------

namespace {

// The single definition of the states that give no code. The sweeps use it to choose which result
// to expect, and StatesWithoutACode asserts it for a list built separately, so a change to the
// rule has to agree with both. For 740 the mode alone decides; for 737 either heat mode or the
// quick-hot key is enough.
bool noCodeByDesign(const air_state& s) {
  return (s.protocol == 740 && s.mode == 1) ||
         (s.protocol == 737 && (s.mode == 3 || s.current_key == airkey::kQuickHot));
}

// A code (or none where none is due), within the array, with the protocol's
// carrier, the same entries on a second call, and no carrier left from an
// earlier call.
void expectCodeOrNone(const air_state& s) {
  SCOPED_TRACE(describe(s));
  IrTimingArray timings;
  IrBlobBuffer blob;
  // Stands in for a value left by an earlier call. Both outcomes below compare the carrier
  // exactly, so a call that forgets to write it fails.
  uint32_t carrier = 12345;
  const std::vector<int32_t> entries = timingsOf(s);
  const int n = encode_air_state(s, carrier, timings, blob);
  // For these states the empty result is the requirement, and a code would be an error. The early
  // return skips the checks that apply to a real code.
  if (noCodeByDesign(s)) {
    EXPECT_EQ(n, 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
    EXPECT_TRUE(entries.empty());
    return;
  }
  EXPECT_GE(n, 32);
  EXPECT_FALSE(entries.empty());
  EXPECT_LE(entries.size(), 1024u);
  EXPECT_EQ(carrier, carrierOf(s.protocol));
  // Encodes the same state a second time. A difference would mean that the result depends on
  // something kept between calls and not on the state alone.
  EXPECT_EQ(timingsOf(s), entries);
}

// The fields are applied on top of a base state by withKey(). The minutes come last and default to
// 0, so the timer rows have to write an empty field list to reach them.
struct KeyCase {
  const char* what;
  int key;
  std::vector<Set> fields;
  int32_t minutes = 0;
};

const std::vector<KeyCase>& keyCases() {
  using namespace airkey;
  static const std::vector<KeyCase> cases = {
      {"temperature up", kTempUp, {}},
      {"power 0", kPower, {{kPowerF, 0}}},
      {"power 1", kPower, {{kPowerF, 1}}},
      {"quick cool", kQuickCool, {}},
      {"quick hot", kQuickHot, {}},
      {"swing, wind_dir 0", kWindDir, {{&air_state::wind_dir, 0}}},
      {"swing, wind_dir 1", kWindDir, {{&air_state::wind_dir, 1}}},
      {"horizontal 0", kWindHor, {{&air_state::wind_hor, 0}}},
      {"horizontal 1", kWindHor, {{&air_state::wind_hor, 1}}},
      {"vertical 0", kWindVer, {{&air_state::wind_ver, 0}}},
      {"vertical 1", kWindVer, {{&air_state::wind_ver, 1}}},
      {"timer 0", kTimer, {}, 0},
      {"timer 90", kTimer, {}, 90},
      {"sleep", kSleep, {{&air_state::sleep, 1}}},
      {"super", kSuper, {{&air_state::super_mode, 1}}},
      {"power saving", kPowerSaving, {{&air_state::power_saving, 1}}},
      {"comfort", kComfort, {{&air_state::comfort, 1}}},
      {"light", kLight, {{&air_state::light, 1}}},
      {"fresh air", kFreshAir, {{&air_state::fresh_air, 1}}},
      {"wet", kWet, {{&air_state::wet, 1}}},
      {"anion", kAnion, {{&air_state::anion, 1}}},
      {"temperature display", kTempDisplay, {{&air_state::temp_disp, 1}}},
      {"aid heat in heat mode", kAidHot, {{kModeF, 3}}},
      {"mute", 804, {}},
  };
  return cases;
}

// Takes the state by value, so the caller's base is not touched. The minutes are set even for
// cases that name none, which clears any timer value of the base, and the fields come last so that
// a case can replace the base's mode or power.
air_state withKey(air_state s, const KeyCase& k) {
  s.current_key = static_cast<int16_t>(k.key);
  s.timer_value = k.minutes;
  for (const Set& f : k.fields) s.*(f.field) = static_cast<uint8_t>(f.value);
  return s;
}

}  // namespace

TEST(AirLatestProtocols, EveryIdGivesARepeatableCodeForEveryKey) {
  for (uint16_t id : latestIds()) {
    // The newly added state is tried as well because the key cases below all start from cool at 26
    // degrees.
    expectCodeOrNone(newRemote(id));
    for (const KeyCase& k : keyCases()) {
      SCOPED_TRACE(k.what);
      // For 737 two cases land in the branch without a code: the quick-hot key, and the aid-heat
      // case because it sets mode 3. No key case sets mode 1, so 740's fan mode is left to the
      // tests below.
      expectCodeOrNone(withKey(c26(id), k));
    }
  }
}

// The states without a code: 740 in fan mode and 737 in heat mode whatever
// the key, and 737's quick-hot key in any mode.
TEST(AirLatestProtocols, StatesWithoutACode) {
  // The list ends with 53 states: 24 key cases for each of the two ids, and the quick-hot key of
  // 737 in the five modes 0 to 4.
  std::vector<air_state> none;
  for (const KeyCase& k : keyCases()) {
    air_state fan = withKey(c26(740), k);
    // Set after withKey(), since the fields of a case would otherwise have the last word on the
    // mode.
    fan.mode = 1;  // also for the aid-heat case, which sets the mode itself
    none.push_back(fan);
    air_state heat = withKey(c26(737), k);
    heat.mode = 3;  // also for the aid-heat case, which sets the mode itself
    none.push_back(heat);
  }
  for (int mode = 0; mode <= 4; ++mode) none.push_back(c26(737, {{kModeF, mode}}, airkey::kQuickHot));
  for (const air_state& s : none) {
    SCOPED_TRACE(describe(s));
    // Ties this list to the predicate of the sweeps. A state added here but not covered there
    // stops the test before its result is judged.
    ASSERT_TRUE(noCodeByDesign(s));
    // An earlier call's carrier does not survive.
    IrTimingArray timings;
    IrBlobBuffer blob;
    uint32_t carrier = 0;
    // Encodes a 715 state first into the same buffers, because it is the one id here with a
    // nonzero carrier. The call under test then starts from a real carrier, a filled timing array
    // and a used blob.
    ASSERT_GE(encode_air_state(c26(715), carrier, timings, blob), 32);
    ASSERT_EQ(carrier, 37000u);
    // A copy of the whole buffer, so the comparison below covers all of its bytes and not just the
    // first.
    const IrBlobBuffer before = blob;
    EXPECT_EQ(encode_air_state(s, carrier, timings, blob), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
    EXPECT_EQ(blob.bytes, before.bytes);
  }
}

// ---- Values outside the fields' ranges -----------------------------------------

TEST(AirLatestProtocols, BadInputGivesACode) {
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  // Values just past a field's range and at the top of a byte. For the temperature these lie on
  // both sides of 16 to 30, with 31 and 32 as the nearest above. temp_disp stands here with 4 and
  // again in the list of switches with 2 and 255.
  std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 32, 99, 100, 255}},
      {kModeF, {5, 255}},
      {&air_state::wind_amount, {3, 255}},
      {&air_state::wind_dir, {4, 255}},
      {kPowerF, {2, 255}},
      {&air_state::temp_disp, {4}},
  };
  for (Field f : {&air_state::wind_hor, &air_state::wind_ver, &air_state::super_mode, &air_state::sleep,
                  &air_state::aid_hot, &air_state::timer, &air_state::temp_disp, &air_state::power_saving,
                  &air_state::anion, &air_state::comfort, &air_state::fresh_air, &air_state::light, &air_state::wet,
                  &air_state::mute})
    bad.push_back({f, {2, 255}});
  for (uint16_t id : latestIds()) {
    for (const Bad& b : bad)
      for (int v : b.values) {
        air_state s = c26(id, {}, airkey::kTempUp);
        // One field at a time is spoiled while the others stay at cool and 26 degrees, so a
        // failure points to that field. The described state in the trace shows its value.
        s.*(b.field) = static_cast<uint8_t>(v);
        expectCodeOrNone(s);
      }
    // The timer key is needed for the minutes to matter; under another key a bad value might go
    // unnoticed. The list has a negative value, the smallest positive one, two neighbours at 779
    // and 780, a full day and the 32-bit maximum.
    for (int32_t minutes : {-1, 1, 779, 780, 1440, INT32_MAX}) expectCodeOrNone(c26(id, {}, airkey::kTimer, minutes));
    // The click count is a signed 32-bit value, so both of its ends are tried under a temperature
    // key.
    for (int32_t clicks : {INT32_MIN, INT32_MAX}) {
      air_state s = c26(id, {}, airkey::kTempUp);
      s.click_count = clicks;
      expectCodeOrNone(s);
    }
    for (int key : {0, 804, -1}) expectCodeOrNone(c26(id, {}, key));
  }
}

// A key the protocol does not name sends the frame of the state, as no key
// does (769 alone knows the mute key).
TEST(AirLatestProtocols, UnknownKeysSendTheStateFrame) {
  for (uint16_t id : latestIds()) {
    // The reference is the same state with key 0, so a match means that the unknown key left no
    // trace in any frame.
    const std::string expected = framesHex(c26(id));
    // The list includes both ends of the 16-bit key, the value -1, and numbers near and far from
    // the mute key 804.
    for (int key : {-1, 1, 804, 810, 899, 32767, -32768}) {
      // 804 is a known key for 769 and is not bound by this rule there; the other values still
      // apply to 769.
      if (id == 769 && key == 804) continue;
      const air_state s = c26(id, {}, key);
      EXPECT_EQ(framesHex(s), expected) << describe(s);
    }
  }
}

// Zero or negative minutes are no timer: the timer key then sends the frame
// of the state (or, where the timer key has a key code of its own, the frame
// with that code), and the state's timer switch alone adds no timer bytes.
TEST(AirLatestProtocols, NoTimerWithoutMinutes) {
  // For these ids the timer key leaves its own code in the frame, so the frame at 0 minutes
  // differs from the one without a key. They skip that comparison but still have to treat negative
  // minutes like 0.
  const std::set<uint16_t> timerKeyCode = {705, 707, 766, 768, 769};
  for (uint16_t id : latestIds())
    for (int power : {0, 1}) {
      const std::string noTimer = framesHex(c26(id, {{kPowerF, power}}, airkey::kTimer, 0));
      if (!timerKeyCode.contains(id)) {
        EXPECT_EQ(noTimer, framesHex(c26(id, {{kPowerF, power}}))) << id << " power " << power;
      }
      // INT32_MIN is included because it has no positive counterpart in 32 bits, so code that
      // negates the minutes would go wrong there first.
      for (int32_t m : {-1, -90, INT32_MIN}) {
        const air_state s = c26(id, {{kPowerF, power}}, airkey::kTimer, m);
        EXPECT_EQ(framesHex(s), noTimer) << describe(s) << " timer " << m;
      }
      // Here the state holds 600 minutes and the timer switch is on, but no key is given. The
      // frame must equal the one with neither, so a later key press does not send an old timer
      // value along by accident.
      const air_state sw = c26(id, {{kPowerF, power}, {&air_state::timer, 1}}, 0, 600);
      EXPECT_EQ(framesHex(sw), framesHex(c26(id, {{kPowerF, power}}))) << describe(sw);
    }
}

// The power key with a power value above 1: one frame serves every power
// value where a protocol has one power frame, otherwise the state is sent
// (the protocols that send a code for each key send it with the power key's
// code, and 751/758 have frames of their own for it).
TEST(AirLatestProtocols, PowerKeyAbovePowerOne) {
  // An id in this set must give the same frame for power 2 as for power 1 under the power key. Ids
  // in neither set fall to the last branch, where the power key has to send what the state sends
  // without a key, so a new id is held to that rule until it is listed.
  const std::set<uint16_t> onePowerFrame = {699, 701, 715, 718, 719, 720, 723, 727, 731, 743, 744, 768, 769, 770};
  const std::set<uint16_t> keyCodes = {705, 707, 708, 724, 734, 735, 751, 758, 765, 766};
  for (uint16_t id : latestIds()) {
    const air_state s = c26(id, {{kPowerF, 2}}, airkey::kPower);
    // These ids fit neither comparison, as their frame carries the power key's code or has a form
    // of its own. No equality is checked for them here.
    if (keyCodes.contains(id)) continue;
    if (onePowerFrame.contains(id)) {
      EXPECT_EQ(framesHex(s), framesHex(c26(id, {}, airkey::kPower))) << id;
    } else {
      EXPECT_EQ(framesHex(s), framesHex(c26(id, {{kPowerF, 2}}))) << id;
    }
  }
}

// Wider than the tables above: every key in every mode and power value,
// every value each field can hold under every key, every field at 0 and at
// 255 together, and timer values across the whole 32-bit range.
TEST(AirLatestProtocols, WideSweepOfKeysModesAndFieldValues) {
  std::vector<int> keys = {0, -1, airkey::kPower, 804, airkey::kTempUp, airkey::kTempDown, airkey::kMode,
                           airkey::kWindAmount, airkey::kWindHor, airkey::kWindVer};
  // Runs through the key numbers and not through a list of names, so unnamed numbers in between
  // are tried too. It relies on kWindDir being the smaller of the two; in the other order the loop
  // would add nothing and the test would still pass.
  for (int k = airkey::kWindDir; k <= airkey::kQuickHot; ++k) keys.push_back(k);
  // A sample of 21 out of the 256 byte values, gathered around the places where a field may change
  // its meaning: the small numbers, 15 to 18, 30 to 33, 99 and 100, the sign bit at 127 and 128,
  // and the top of the range.
  const std::vector<int> values = {0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 30, 31, 32, 33, 99, 100, 127, 128, 254, 255};
  // Mostly neighbouring pairs such as 59 and 60 or 719 and 720, so a division or comparison that
  // is off by one minute meets both sides. 65535 and 65536 do the same for a value cut to 16 bits.
  const std::vector<int32_t> minutes = {INT32_MIN, -1,  0,   1,   29,  30,   59,   60,   539,   540,     629,
                                        630,       659, 660, 719, 720, 749,  750,  779,  780,   929,     930,
                                        1019,      1020, 1439, 1440, 65535, 65536, 1048576, INT32_MAX};
  const std::vector<Field> switches = {&air_state::wind_hor, &air_state::wind_ver,     &air_state::super_mode,
                                       &air_state::sleep,    &air_state::aid_hot,      &air_state::power_saving,
                                       &air_state::anion,    &air_state::fresh_air,    &air_state::light,
                                       &air_state::mute};
  for (uint16_t id : latestIds())
    for (int key : keys) {
      // Modes 0 to 5 and powers 0 to 2 each go one past the ordinary values, which makes 18 states
      // per key. The 90 minutes stay set under keys other than the timer key too, where they have
      // to do no harm.
      for (int mode = 0; mode <= 5; ++mode)
        for (int power = 0; power <= 2; ++power) expectCodeOrNone(c26(id, {{kModeF, mode}, {kPowerF, power}}, key, 90));
      for (int power = 0; power <= 2; ++power)
        for (int on : {0, 1}) {
          air_state s = c26(id, {{kPowerF, power}}, key, 90);
          // The switches are set all on or all off together, which reaches combinations that the
          // field-by-field loop below cannot.
          for (Field f : switches) s.*f = static_cast<uint8_t>(on);
          expectCodeOrNone(s);
        }
      // sizeof gives the number of fields here because the elements of values are single bytes.
      // Going by index also covers fields that the lists above do not name, and a field added to
      // the array later is swept without a change to this test.
      for (size_t field = 0; field < sizeof(air_state::values); ++field)
        for (int v : values) {
          air_state s = c26(id, {}, key, 90);
          s.values[field] = static_cast<uint8_t>(v);
          // The loop also puts 1 and 3 into the mode, so 740 and 737 reach their states without a
          // code here, and expectCodeOrNone() picks the right expectation from the state itself.
          expectCodeOrNone(s);
        }
      for (int v : {0, 255}) {
        air_state s = c26(id, {}, key, 90);
        for (uint8_t& f : s.values) f = static_cast<uint8_t>(v);
        expectCodeOrNone(s);
      }
      // Thirty timer values under four power values, because the tables above show that power 0
      // and power 1 send different timer frames. 2 and 255 check that other power values also lead
      // to a result.
      for (int32_t m : minutes)
        for (int power : {0, 1, 2, 255}) expectCodeOrNone(c26(id, {{kPowerF, power}}, key, m));
    }
}

// ---- Signals ---------------------------------------------------------------------

// 762: lead, a first mark, then 28 bits from the top bit, each a space (550
// for 0, 1500 for 1) and a mark of 550.
TEST(AirLatestProtocols, Emission762WrittenOut) {
  // 88 08 B0, then the check nibble 0011.
  const std::string bits = "1000 1000  0000 1000  1011 0000  0011";
  // The signal ends with the mark of the last bit and has no separate trailer: 3 + 2 * 28 = 59.
  // The table of worked examples shows the closing nibble 0011 as the byte 03, so only four bits
  // of that byte are sent.
  std::vector<int32_t> expected = {8540, -4130, 550};
  for (char c : bits)
    if (c != ' ') {
      expected.push_back(c == '1' ? -1500 : -550);
      expected.push_back(550);
    }
  ASSERT_EQ(expected.size(), 59u);
  EXPECT_EQ(timingsOf(c26(762, {}, airkey::kTempUp)), expected);
}

// 719's two-byte swing code D0 2F: the lead, a first mark of 569, then each
// bit, least significant first, as a space (522 for 0, 1674 for 1) and a
// mark of 578.
TEST(AirLatestProtocols, Emission719SwingCodeWrittenOut) {
  // 16 bits give 3 + 32 = 35 entries, and the mark of the last bit ends the signal. Writing the
  // numbers out, without the bit helpers of this test, means that an error in the bit order of
  // those helpers cannot hide here.
  const std::vector<int32_t> expected = {
      8721,  -4293, 569,                                                    // lead, first mark
      -522,  578,   -522, 578, -522, 578,  -522, 578,                       // D0: 0 0 0 0
      -1674, 578,   -522, 578, -1674, 578, -1674, 578,                      //     1 0 1 1
      -1674, 578,   -1674, 578, -1674, 578, -1674, 578,                     // 2F: 1 1 1 1
      -522,  578,   -1674, 578, -522, 578,  -522, 578,                      //     0 1 0 0
  };
  ASSERT_EQ(expected.size(), 35u);
  EXPECT_EQ(timingsOf(at(719, {{&air_state::wind_ver, 1}}, airkey::kWindVer)), expected);
}

// Fixed entries of the codes built from several frames or groups.
TEST(AirLatestProtocols, StructuralEntries) {
  // Has to stay above any real index. Codes hold at most 1024 entries, so 10000 leaves the two
  // kinds of index apart.
  constexpr size_t kEnd = 10000;  // kEnd + k: the k-th entry from the end (0 = last)
  struct Row {
    const char* what;
    air_state state;
    size_t entries;
    std::vector<std::pair<size_t, int32_t>> at;
  };
  const int dirKey = airkey::kWindDir;
  // The positions follow from the sizes. A four-byte group takes 2 + 64 = 66 entries, so groups of
  // 701 start at 0 and 66; the separator fills 132 to 135, the next groups start at 136 and 202,
  // and three closing entries from 268 make 271. For 698, a lead and 35 bits end at 71, the inner
  // mark and space are 72 and 73, 32 bits run to 137, and a mark and the gap put the next pair at
  // 140.
  const std::vector<Row> rows = {
      {"701: two groups of two, a separator between the groups", c26(701), 271,
       {{0, 3501}, {1, -3438}, {2, 873}, {66, 3501}, {67, -3438}, {132, 3501}, {133, -3438}, {134, 873},
        {135, -13944}, {136, 3501}, {137, -3438}, {202, 3501}, {268, 3501}, {269, -3438}, {270, 873}}},
      {"701: three timer groups", c26(701, {}, airkey::kTimer, 90), 201,
       {{0, 3501}, {66, 3501}, {132, 3501}, {198, 3501}, {199, -3438}, {200, 873}}},
      {"715: swing, wind_dir 0: three groups", c26(715, {}, dirKey), 201, {{66, 3501}, {132, 3501}, {kEnd, 873}}},
      {"715: swing, wind_dir 1: separators between the groups", c26(715, {{&air_state::wind_dir, 1}}, dirKey), 209,
       {{0, 3501}, {66, 3501}, {67, -3438}, {68, 873}, {69, -13944}, {70, 3501}, {71, -3438}, {136, 3501},
        {138, 873}, {139, -13944}, {140, 3501}, {206, 3501}, {207, -3438}, {208, 873}}},
      {"731: its own separators", c26(731), 271,
       {{0, 3600}, {1, -3431}, {2, 862}, {3, -2592}, {66, 3600}, {67, -3431}, {132, 3570}, {133, -3510},
        {134, 954}, {135, -14000}, {136, 3650}, {137, -3455}, {202, 3600}, {203, -3431}, {268, 3581},
        {269, -3500}, {270, 954}}},
      {"731: three timer groups", c26(731, {}, airkey::kTimer, 90), 201,
       {{0, 3600}, {66, 3600}, {67, -3431}, {132, 3600}, {198, 3581}, {199, -3500}, {200, 954}}},
      {"731: swing, wind_dir 0: two groups", c26(731, {}, dirKey), 135,
       {{0, 3600}, {66, 3600}, {132, 3600}, {133, -3431}, {134, 862}}},
      {"731: swing, wind_dir 2", c26(731, {{&air_state::wind_dir, 2}}, dirKey), 209,
       {{0, 3600}, {1, -3431}, {66, 3600}, {67, -3431}, {68, 862}, {69, -14000}, {70, 3650}, {71, -3455},
        {136, 3600}, {138, 862}, {139, -14000}, {140, 3650}, {141, -3455}, {206, 3600}, {207, -3431},
        {208, 862}}},
      {"698: inner mark and space, gaps between the pairs", c26(698, {}, airkey::kTempUp), 279,
       {{0, 8980}, {1, -4490}, {72, 641}, {73, -19992}, {74, 641}, {138, 641}, {139, -40198}, {140, 8980},
        {141, -4490}, {212, 641}, {213, -19992}, {kEnd, 641}}},
      {"698: three pairs with the timer", c26(698, {{kPowerF, 0}}, airkey::kTimer, 60), 419,
       {{72, 641}, {73, -19992}, {139, -40198}, {140, 8980}, {212, 641}, {213, -19992}, {279, -40198}, {280, 8980},
        {352, 641}, {353, -19992}, {kEnd, 641}}},
      {"764: the second frame behind its separator", c26(764, {}, airkey::kTimer, 180), 231,
       {{0, 2951}, {1, -9050}, {2, 523}, {114, 523}, {115, -2505}, {116, 2951}, {117, -9083}, {118, 523},
        {kEnd, 523}}},
      {"764: power off", at(764, {}, airkey::kPower), 231,
       {{1, -9090}, {115, -2505}, {116, 2951}, {117, -9083}, {118, 523}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<int32_t> e = timingsOf(row.state);
    // Stops before the entries are read, as the fixed positions are valid only for a signal of the
    // stated length.
    ASSERT_EQ(e.size(), row.entries);
    for (const auto& [index, value] : row.at) {
      // Turns kEnd + k into a position counted from the back: with 279 entries kEnd becomes 278,
      // the last one. A plain index passes through unchanged.
      const size_t i = index >= kEnd ? e.size() - 1 - (index - kEnd) : index;
      EXPECT_EQ(e[i], value) << "entry " << i;
    }
  }
}

// 722 and 739: after the 14 bytes one more 0 bit (the bit mark and the 0
// space), then the trailer.
TEST(AirLatestProtocols, ClosingZeroBitBeforeTheTrailer) {
  // All durations are positive; the minus signs for the spaces are added where the expected signal
  // is built.
  struct Case {
    int id;
    int32_t leadMark, leadSpace, bit, s0, s1;
  };
  for (const Case& c : {Case{722, 3675, 1467, 600, 396, 1131}, Case{739, 3443, 1765, 420, 420, 1252}}) {
    SCOPED_TRACE(c.id);
    // Uses the quick-cool key, while the worked examples use the temperature key, so the closing
    // bit is shown for a second kind of frame.
    const air_state s = c26(c.id, {}, airkey::kQuickCool);
    const AirFrames frames = air_frames(s);
    ASSERT_EQ(frames.count, 1);
    // 113 is 14 * 8 + 1. The check must stop the test, because the copy below takes 14 whole bytes
    // from the frame.
    ASSERT_EQ(frames.frame[0].bits, 113);
    const std::span<const uint8_t> sent = frames.frame[0].sent();
    std::vector<int32_t> expected = {c.leadMark, -c.leadSpace};
    // Only the first 14 bytes go through the helper. The fifteenth holds a single bit, and passing
    // it along would add eight.
    airtest::appendMarkFirstBits(expected, std::vector<uint8_t>(sent.begin(), sent.begin() + 14), c.bit, c.s0, c.s1);
    // The first two values are the extra 0 bit, the third is the trailer. Together with the lead
    // and 112 bits that makes 2 + 224 + 3 = 229 entries.
    expected.insert(expected.end(), {c.bit, -c.s0, c.bit});
    EXPECT_EQ(timingsOf(s), expected);
    EXPECT_EQ(expected.size(), 229u);
  }
}
