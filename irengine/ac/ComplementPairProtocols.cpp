// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frames carry every data byte with its
// complement: the pair layout (each byte followed by its complement; six or
// eight bytes, twelve for the sleep and timer frames of some members), the
// block layout (the data bytes, then all their complements), the four- and
// ten-byte pair frames of 479 and 472, and the twelve-byte pair layout
// FF 00 FF 00 with a key code.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Keys4 = AirKeyBytes<4>;

// ---- Pair layout -----------------------------------------------------------

// Fan byte codes by member set (wind_amount 0, 1, 2, 4, other).
constexpr auto kW1 = airFanTable(0x1F, 0x5F, 0x9F, 0xDF, 0x0F);
constexpr auto kW2 = airFanTable(0x8F, 0xAF, 0xCF, 0xEF, 0x0F);
constexpr auto kW3 = airFanTable(0x97, 0xA7, 0xB7, 0xF7, 0x07);
constexpr auto kW4 = airFanTable(0x9E, 0xAE, 0xBE, 0xFE, 0x0E);
constexpr auto kW5 = airFanTable(0x9F, 0xAF, 0xBF, 0xFF, 0x0F);
constexpr auto kW6 = airFanTable(0x9F, 0x5F, 0x1F, 0xDF, 0x0F);
// Mode codes by member set.
constexpr auto kM1 = airModeTable(7, 4, 6, 3, 5);
constexpr auto kM2 = airModeTable(7, 4, 5, 3, 6);
constexpr auto kM0 = airModeTable(0, 0, 0, 0, 0);

// How a member's fan byte reacts to wind_dir.
enum class DirRule : u8 {
  AddWhenZero,  // wind_dir 0 adds `dirValue`
  OrWhenZero,   // wind_dir 0 ORs `dirValue`
  KeyOnly,      // only the wind-direction key with wind_dir 0 adds `dirValue`
  SwingByte,    // b0 ignores wind_dir; b4/b5 are FF 00 for wind_dir 0, else dirValue and its complement
  Add0Or2,      // wind_dir 0 adds `dirValue`, wind_dir 2 ORs 0x20
  Extras,       // the member's PairExtras say
  AddPerDir,    // dirCodes(wind_dir) added
  OrPerDir,     // dirCodes(wind_dir) ORed
};

struct PairExtras;

struct PairMember {
  uint16_t id;
  AirTimingProfile timing;
  int bytes;                 // 6 or 8
  std::array<u8, 4> tail;    // b4, b5 (6-byte) or b4..b7 (8-byte)
  AirTable<5> fan;
  DirRule dirRule;
  u8 dirValue;
  AirTable<5> mode;
  int tempBase;              // temperature code: tempBase - temp over 18..30
  Keys4 keys;                // OFF, ON, QC, QH over b0..b3
  bool tempUnclamped = false;     // no upper clamp: tempBase - temp kept to 4 bits for every temp from 18
  bool powerKeyAnyPower = false;  // the power key sends the power-on bytes whatever the power value
  const PairExtras* extras = nullptr;  // the rules of the members with sleep and timer frames
  AirTable<4> dirCodes{};               // AddPerDir, OrPerDir
  int tempLo = 18, tempHi = 30;         // the clamp of the temperature code
  bool autoWholeByte = false;           // mode 0 sets the temperature/mode byte to 0x87
  bool modeWholeByte = false;           // the mode code is ORed whole (not only its low 3 bits)
  int16_t leadlessByte = -1;            // a one-byte frame sent after the frame without a lead (-1: none)
};

// How super and power saving change the fan byte.
enum class BoostRule : u8 {
  Add,     // super_mode 1 with power_saving 0 adds 0x80; power_saving 1 adds 0x60
  Nibble,  // super_mode 1: high nibble 6 (wind_dir above 1) or 7; else power_saving 1: 4 or 5
};

// The twelve-byte timer frame's first bytes.
enum class TimerBytes : u8 {
  Complement,   // ~m, m, ~(m/256), m/256, FF, 00
  Plain,        // m, ~m, m/256, ~(m/256), 00, FF
  QuarterHours, // power 0: as Complement plus ~(m+2), m+2; else FF 00 and the quarter-hour pair, FE 01
};

// Members with a swing bit, super and power-saving codes, power 0 marked by
// 8 added to b2, and twelve-byte frames for sleep and the timer: the fan
// pair, the temperature pair and the member's two last bytes follow six
// bytes of their own.
struct PairExtras {
  int dirZeroAdd;           // added to the fan byte for wind_dir 0 (may be negative)
  u8 dirOr;                 // ORed into the fan byte for the wind_dir values of dirOrMask
  u8 dirOrMask;             // bit d for wind_dir d
  BoostRule boost;
  bool noBoost;
  bool powerOffOnlyByKey;   // power 0 adds 8 to b2 only on the power key
  bool sleepFrame;          // sleep 1 sends the twelve-byte sleep frame
  std::array<u8, 6> sleepHead;
  TimerBytes timer;
  bool timerPowerOffAddsAgain;  // the timer frame's b8 gets the power-0 8 a second time
};

constexpr AirTimingProfile pairTiming(int32_t leadMark, int32_t leadSpace, int32_t bitMark, int32_t s0, int32_t s1,
                                      int32_t trailer, int32_t gap, int32_t endMark) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(leadMark, leadSpace, bitMark, s0, s1, trailer))
      .withEnd(gap, endMark);
}

constexpr auto kT1 = pairTiming(5996, 7319, 549, 1586, 3423, 549, 7752, 549);
constexpr auto kT6 = pairTiming(5996, 7318, 549, 1572, 3423, 549, 7752, 549);
constexpr auto kT8 = pairTiming(5900, 7100, 590, 1500, 3300, 590, 7500, 590);
constexpr auto kT12 = pairTiming(5996, 7000, 549, 1586, 3423, 549, 7500, 549);
constexpr auto kT13 = pairTiming(5900, 7100, 580, 1500, 3300, 580, 7540, 560);
constexpr auto kT18 = pairTiming(3400, 3330, 590, 1500, 3300, 590, 7500, 590);
constexpr auto kT206 = pairTiming(2460, 10570, 540, 1400, 3360, 540, 7300, 540);

constexpr auto kT532 = AirTimingProfile::single([] {
                         AirFrameTiming t = AirFrameTiming::markFirst(5911, 7093, 567, 1497, 3289, 592);
                         t.bit.mark1 = 588;
                         return t;
                       }())
                           .withEnd(7517, 588);

constexpr Keys4 keys(std::array<u8, 4> off, std::array<u8, 4> on, std::array<u8, 4> qc, std::array<u8, 4> qh) {
  return {off, on, qc, qh};
}
constexpr Keys4 kKeysA = keys({0xDF, 0x20, 0x6F, 0x90}, {0xDF, 0x20, 0x67, 0x98}, {0xDF, 0x20, 0x65, 0x9A},
                              {0xDF, 0x20, 0xA3, 0x5C});
constexpr Keys4 kKeysB = keys({0xEF, 0x10, 0xAF, 0x50}, {0xEF, 0x10, 0xA7, 0x58}, {0xEF, 0x10, 0x66, 0x99},
                              {0xEF, 0x10, 0xA3, 0x5C});

constexpr std::array<PairMember, 19> kPairMembers = {{
    {1, kT1, 6, {0x3C, 0xC3}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32, kKeysA},
    {2, kT1, 6, {0x10, 0xEF}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32, kKeysA},
    {3, kT1, 6, {0x13, 0xEC}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32, kKeysA},
    {4, kT1, 6, {0x1B, 0xE4}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32,
     keys({0xDF, 0x20, 0xAF, 0x50}, {0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0x93, 0x6C})},
    {5, kT1, 6, {0x34, 0xCB}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32, kKeysA},
    {6, kT6, 6, {0x1D, 0xE2}, kW1, DirRule::KeyOnly, 0x10, kM1, 32, kKeysA},
    {7, kT1, 6, {0x5E, 0xA1}, kW1, DirRule::AddWhenZero, 0x10, kM2, 32, kKeysA},
    {8, kT8, 6, {0x2A, 0xD5}, kW2, DirRule::AddWhenZero, 0x08, kM2, 32, kKeysB},
    {9, kT1, 6, {0x15, 0xEA}, kW1, DirRule::AddWhenZero, 0x10, kM2, 32,
     keys({0xDF, 0x20, 0x6F, 0x90}, {0xDF, 0x20, 0x67, 0x98}, {0xDF, 0x20, 0x66, 0x99}, {0xDF, 0x20, 0xA3, 0x5C})},
    {10, kT1, 6, {0x13, 0xEC}, kW2, DirRule::OrWhenZero, 0x10, kM2, 32, kKeysB},
    {11, kT1, 6, {0x34, 0xCB}, kW1, DirRule::AddWhenZero, 0x10, kM2, 32,
     keys({0xDF, 0x20, 0xAF, 0x50}, {0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0x66, 0x99}, {0xDF, 0x20, 0xA3, 0x5C})},
    {12, kT12, 8, {0xFF, 0x00, 0x1C, 0xE3}, kW3, DirRule::OrWhenZero, 0x0F, kM0, 32,
     keys({0xF7, 0x08, 0xAF, 0x50}, {0xF7, 0x08, 0xA7, 0x58}, {0xF7, 0x08, 0x65, 0x9A}, {0xF7, 0x08, 0xA3, 0x5C})},
    {13, kT13, 8, {0xFF, 0x00, 0x1C, 0xE3}, kW4, DirRule::OrWhenZero, 0x01, kM1, 32,
     keys({0xFE, 0x01, 0xAF, 0x50}, {0xFE, 0x01, 0xA7, 0x58}, {0xFE, 0x01, 0x65, 0x9A}, {0xFE, 0x01, 0xA3, 0x5C})},
    {14, kT13, 8, {0xFF, 0x00, 0x1D, 0xE2}, kW5, DirRule::SwingByte, 0xFB, kM1, 32,
     keys({0xFF, 0x00, 0xAF, 0x50}, {0xFF, 0x00, 0xA7, 0x58}, {0xFF, 0x00, 0x65, 0x9A}, {0xFF, 0x00, 0xA3, 0x5C})},
    {15, kT13, 8, {0xFF, 0x00, 0x1D, 0xE2}, kW5, DirRule::SwingByte, 0xFE, kM1, 32,
     keys({0xFF, 0x00, 0xAF, 0x50}, {0xFF, 0x00, 0xA7, 0x58}, {0xFF, 0x00, 0x65, 0x9A}, {0xFF, 0x00, 0xA3, 0x5C})},
    {16, kT13, 8, {0xFF, 0x00, 0x1D, 0xE2}, kW3, DirRule::OrWhenZero, 0x08, kM1, 32,
     keys({0xF7, 0x08, 0xAF, 0x50}, {0xF7, 0x08, 0xA7, 0x58}, {0xF7, 0x08, 0x65, 0x9A}, {0xF7, 0x08, 0x93, 0x6C})},
    {17, kT13, 8, {0xFF, 0x00, 0x1D, 0xE2}, kW4, DirRule::OrWhenZero, 0x01, kM1, 32,
     keys({0xFE, 0x01, 0xAF, 0x50}, {0xFE, 0x01, 0xA7, 0x58}, {0xFE, 0x01, 0x65, 0x9A}, {0xFE, 0x01, 0x93, 0x6C})},
    {18, kT18, 6, {0x1D, 0xE2}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32,
     keys({0xDF, 0x20, 0xAF, 0x50}, {0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0xA3, 0x5C})},
    {206, kT206, 6, {0x1D, 0xE2}, kW6, DirRule::Add0Or2, 0x10, kM1, 33,
     keys({0xFF, 0x00, 0x8F, 0x70}, {0xFF, 0x00, 0x87, 0x78}, {0xFF, 0x00, 0x75, 0x8A}, {0xFF, 0x00, 0xA3, 0x5C})},
}};

// Further members of the six-byte pair layout.
constexpr std::array<PairMember, 3> kPairMembersMore = {{
    {532, kT532, 6, {0x1D, 0xE2}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32,
     keys({0xDF, 0x20, 0xAF, 0x50}, {0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0xA3, 0x5C}),
     true, false},
    {579, kT8, 6, {0x1D, 0xE2}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32,
     keys({0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0xA7, 0x58}, {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0xA3, 0x5C}),
     false, true},
    {679, kT1, 6, {0x3D, 0xC2}, kW1, DirRule::AddWhenZero, 0x10, kM1, 32, kKeysA},
}};

// Members whose swing code is added or ORed by wind_dir and whose
// temperature code has its own range.
constexpr PairMember perDir(uint16_t id, const AirTimingProfile& timing, int bytes, std::array<u8, 4> tail,
                            AirTable<5> fan, DirRule rule, AirTable<4> dirCodes, AirTable<5> mode, bool autoWholeByte,
                            int tempBase, int tempLo, int tempHi, Keys4 keys) {
  PairMember m{id, timing, bytes, tail, fan, rule, 0, mode, tempBase, keys};
  m.dirCodes = dirCodes;
  m.tempLo = tempLo;
  m.tempHi = tempHi;
  m.autoWholeByte = autoWholeByte;
  return m;
}
// Lead, mark-first bits (mark0 before a 0, mark1 before a 1), trailer, gap, end mark.
constexpr AirTimingProfile pairTiming(int32_t leadMark, int32_t leadSpace, int32_t mark0, int32_t mark1, int32_t s0,
                                      int32_t s1, int32_t trailer, int32_t gap, int32_t endMark) {
  AirFrameTiming t = AirFrameTiming::markFirst(leadMark, leadSpace, mark0, s0, s1, trailer);
  t.bit.mark1 = mark1;
  return AirTimingProfile::single(t).withEnd(gap, endMark);
}
constexpr Keys4 onFirst(std::array<u8, 4> on, std::array<u8, 4> off, std::array<u8, 4> qc, std::array<u8, 4> qh) {
  return {off, on, qc, qh};
}
constexpr auto kFan9F5F = airFanTable(0x9F, 0x5F, 0x1F, 0xDF, 0x0F);
constexpr auto kFanCFAF = airFanTable(0xCF, 0xAF, 0x8F, 0xEF, 0x0F);
constexpr auto kAdd = DirRule::AddPerDir;
constexpr AirTable<4> dirAdds(int zero, int two) { return airDirTable(zero, 0, two, 0, 0); }

constexpr std::array<PairMember, 12> kPairMembersLater = {{
    perDir(278, pairTiming(5843, 7321, 497, 497, 1463, 3449, 497, 7482, 497), 6, {0x1D, 0xE2}, kFan9F5F, kAdd,
           dirAdds(0x10, 0), kM1, false, 32, 17, 30,
           onFirst({0xDF, 0x20, 0x37, 0xC8}, {0xDF, 0x20, 0x1F, 0xE0},
                   {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0xA3, 0x5C})),
    perDir(279, pairTiming(5729, 7119, 508, 507, 1403, 3334, 497, 7283, 508), 6, {0x2A, 0xD5}, kFanCFAF, kAdd,
           dirAdds(0x10, 0x08), kM2, false, 32, 17, 30,
           onFirst({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70},
                   {0xF7, 0x08, 0x66, 0x99}, {0xF7, 0x08, 0xA3, 0x5C})),
    perDir(283, pairTiming(5762, 7093, 539, 539, 1373, 3339, 539, 7253, 539), 6, {0x10, 0xEF}, kFan9F5F, kAdd,
           dirAdds(0x10, 0x20), kM1, false, 32, 17, 30,
           onFirst({0xFF, 0x00, 0x87, 0x78}, {0xFF, 0x00, 0x8F, 0x70},
                   {0xFF, 0x00, 0x75, 0x8A}, {0xFF, 0x00, 0xB3, 0x4C})),
    perDir(296, pairTiming(6422, 7122, 560, 560, 1375, 3368, 6918, 7400, 8816), 6, {0x15, 0xEA},
           airFanTable(0x8F, 0x0F, 0x4F, 0xCF, 0x0F), kAdd, dirAdds(0x10, 0), airModeTable(0, 4, 5, 3, 6), true, 32,
           18, 30,
           onFirst({0xCF, 0x30, 0x87, 0x78}, {0xCF, 0x30, 0x8F, 0x70},
                   {0xCF, 0x30, 0x66, 0x99}, {0xCF, 0x30, 0xA3, 0x5C})),
    perDir(309, pairTiming(5907, 7093, 587, 587, 1482, 3289, 585, 7540, 575), 6, {0x15, 0xEA},
           airFanTable(0x9F, 0x1F, 0x5F, 0xDF, 0x0F), kAdd, dirAdds(0x10, 0), kM2, false, 32, 18, 30,
           onFirst({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70},
                   {0xF7, 0x08, 0x76, 0x89}, {0xF7, 0x08, 0xB3, 0x4C})),
    perDir(352, pairTiming(5843, 7321, 497, 497, 1463, 3422, 497, 7756, 497), 6, {0x15, 0xEA}, kFan9F5F, kAdd,
           dirAdds(0x10, 0x20), kM2, false, 32, 17, 30,
           onFirst({0xFF, 0x00, 0x87, 0x78}, {0xFF, 0x00, 0x8F, 0x70},
                   {0xFF, 0x00, 0x66, 0x99}, {0xFF, 0x00, 0xA3, 0x5C})),
    perDir(356, pairTiming(5762, 7120, 518, 514, 1405, 3294, 514, 7522, 514), 6, {0x2A, 0xD5}, kFanCFAF, kAdd,
           dirAdds(0x10, 0x08), kM2, false, 31, 16, 29,
           onFirst({0xF7, 0x08, 0x17, 0xE8}, {0xF7, 0x08, 0x1F, 0xE0},
                   {0xF7, 0x08, 0x56, 0xA9}, {0xF7, 0x08, 0x93, 0x6C})),
    perDir(358, pairTiming(5757, 7093, 539, 539, 1382, 3309, 535, 7517, 535), 6, {0x2A, 0xD5}, kFanCFAF, kAdd,
           dirAdds(0x10, 0x08), kM2, false, 33, 18, 30,
           onFirst({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70},
                   {0xF7, 0x08, 0x76, 0x89}, {0xF7, 0x08, 0xB3, 0x4C})),
    perDir(330, pairTiming(5759, 7352, 539, 539, 1373, 3300, 539, 7784, 539), 8, {0xFF, 0x00, 0x1C, 0xE3},
           airFanTable(0xB7, 0xA7, 0x97, 0xF7, 0x07), kAdd, dirAdds(0x08, 0), kM1, false, 33, 18, 30,
           onFirst({0xF7, 0x08, 0x97, 0x68}, {0xF7, 0x08, 0x7F, 0x80},
                   {0xF7, 0x08, 0x75, 0x8A}, {0xF7, 0x08, 0xB3, 0x4C})),
    // 449: the frame, then the byte A5 without a lead behind the gap.
    [] {
      PairMember m{449,
                   AirTimingProfile::single(AirFrameTiming::markFirst(6440, 7390, 430, 900, 2830, 430))
                       .thenFrame(AirFrameTiming::markFirst(0, 0, 430, 900, 2830, 430))
                       .withGap(7600),
                   6, {0x00, 0xEA}, airFanTable(0x8F, 0x4F, 0x0F, 0xCF, 0x0F), DirRule::OrWhenZero, 0x10,
                   airModeTable(0x87, 0x04, 0x05, 0x03, 0x06, 0x00), 32,
                   keys({0xCF, 0x30, 0x8F, 0x70}, {0xCF, 0x30, 0x87, 0x78}, {0xCF, 0x30, 0x66, 0x99},
                        {0xCF, 0x30, 0xA3, 0x5C})};
      m.modeWholeByte = true;
      m.leadlessByte = 0xA5;
      return m;
    }(),
    perDir(456,
           AirTimingProfile::single(AirFrameTiming::spaceFirst(6137, 7390, 863, 1400, 3560, 864, 864))
               .withEnd(7600, 7245),
           6, {0x2A, 0xD5}, airFanTable(0xC0, 0xA0, 0x80, 0xE0, 0x00), DirRule::OrPerDir,
           airDirTable(0x1F, 0x0F, 0x17, 0x0F, 0x00), airModeTable(0x00, 4, 5, 3, 6, 0), true, 32, 17, 30,
           keys({0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x87, 0x78},
                {0xF0, 0x08, 0x66, 0x99}, {0xF7, 0x08, 0xA3, 0x5C})),
    perDir(471,
           AirTimingProfile::single(AirFrameTiming::markFirst(5712, 7122, 510, 1400, 3300, 510)).withEnd(7550, 510), 8,
           {0xFF, 0x00, 0x1C, 0xE3}, airFanTable(0xB7, 0xA7, 0x97, 0xF7, 0x07), kAdd, dirAdds(0x08, 0), kM1, false,
           31, 16, 30,
           keys({0xF7, 0x08, 0x3F, 0xC0}, {0xF7, 0x08, 0x17, 0xE8},
                {0xF7, 0x08, 0x55, 0xAA}, {0xF7, 0x08, 0x93, 0x6C})),
}};

// Members with sleep and timer frames.
constexpr PairExtras kExtras711 = {8, 0x10, 0b0010, BoostRule::Add, false, false, true,
                                   {0xFF, 0x00, 0x7F, 0x80, 0xDA, 0x25}, TimerBytes::Complement, true};
constexpr PairExtras kExtras749 = {8, 0x10, 0b0010, BoostRule::Add, false, false, true,
                                   {0xFF, 0x00, 0x7F, 0x80, 0xDA, 0x25}, TimerBytes::Complement, false};
constexpr PairExtras kExtras712 = {8, 0x10, 0b0110, BoostRule::Add, false, false, true,
                                   {0x00, 0xFF, 0x80, 0x7F, 0x25, 0xDA}, TimerBytes::Plain, false};
constexpr PairExtras kExtras713 = {0x10, 0x20, 0b0110, BoostRule::Add, true, false, true,
                                   {0xFF, 0x00, 0x7F, 0x80, 0xDA, 0x25}, TimerBytes::Complement, true};
constexpr PairExtras kExtras756 = {-8, 0x10, 0b0010, BoostRule::Nibble, false, true, false,
                                   {}, TimerBytes::QuarterHours, false};

constexpr auto kT711 = pairTiming(6608, 7451, 574, 1498, 3468, 574, 7515, 574);
constexpr Keys4 kKeys711 = keys({0xEF, 0x10, 0x7F, 0x80}, {0xEF, 0x10, 0x77, 0x88}, {0xEF, 0x10, 0x66, 0x99},
                                {0xEF, 0x10, 0xA3, 0x5C});
constexpr auto kModeAuto87 = airModeTable(0, 4, 5, 3, 6);

constexpr std::array<PairMember, 5> kPairMembersTimed = {{
    {711, kT711, 6, {0x2A, 0xD5}, kW2, DirRule::Extras, 0, airModeTable(7, 7, 5, 3, 6), 32, kKeys711, false, false,
     &kExtras711},
    {712, pairTiming(5960, 7240, 575, 1443, 3464, 575, 7239, 575), 6, {0x2A, 0xD5}, kW2, DirRule::Extras, 0,
     kModeAuto87, 32,
     keys({0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x66, 0x99}, {0xF7, 0x08, 0xA3, 0x5C}),
     false, false, &kExtras712, {}, 18, 30, true},
    {713, pairTiming(5925, 7482, 528, 1512, 3462, 528, 7456, 528), 6, {0x15, 0xEA},
     airFanTable(0x5F, 0x5F, 0x9F, 0xDF, 0x0F), DirRule::Extras, 0, kModeAuto87, 32,
     keys({0xEF, 0x10, 0x8F, 0x70}, {0xEF, 0x10, 0x87, 0x78}, {0xEF, 0x10, 0x66, 0x99}, {0xEF, 0x10, 0xA3, 0x5C}),
     false, false, &kExtras713, {}, 18, 30, true},
    {749, kT711, 6, {0x2A, 0xD5}, kW2, DirRule::Extras, 0, kM2, 32, kKeys711, false, false, &kExtras749},
    {756, pairTiming(6000, 7500, 574, 1560, 3550, 574, 7850, 574), 6, {0x2A, 0xD5}, kW2, DirRule::Extras, 0, kM2,
     32, keys({0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x87, 0x78}, {0xFF, 0x00, 0x66, 0x99}, {0xFF, 0x00, 0xA3, 0x5C}),
     false, false, &kExtras756},
}};

// The fan byte after the swing, super and power-saving rules of `x`.
u8 extrasFan(const PairExtras& x, const air_state& s, u8 b0) {
  if (s.wind_dir == 0) b0 = static_cast<u8>(b0 + x.dirZeroAdd);
  if (s.wind_dir < 8 && ((x.dirOrMask >> s.wind_dir) & 1u) != 0) b0 = static_cast<u8>(b0 | x.dirOr);
  if (x.noBoost) return b0;
  const bool super = airOn(s.super_mode);
  const bool saving = airOn(s.power_saving);
  if (x.boost == BoostRule::Add) {
    if (super && !saving) b0 = static_cast<u8>(b0 + 0x80);
    if (saving) b0 = static_cast<u8>(b0 + 0x60);
  } else if (super || saving) {
    const u8 high = super ? (s.wind_dir > 1 ? 0x60 : 0x70) : (s.wind_dir > 1 ? 0x40 : 0x50);
    b0 = static_cast<u8>(high | (b0 & 0x0F));
  }
  return b0;
}

// The twelve-byte timer frame: six bytes of timer codes, then the fan pair
// (fan byte - 2), the temperature pair and the member's last two bytes.
void timerFrame(const PairMember& m, const PairExtras& x, const air_state& s, int64_t minutes, u8 b0, u8 b2,
                AirFrame& f) {
  f = AirFrame{};
  f.bits = 12 * 8;
  const u8 lo = airLow8(minutes);
  const u8 hi = airLow8(minutes / 256);
  f[6] = static_cast<u8>(b0 - 2);
  f[8] = b2;
  switch (x.timer) {
    case TimerBytes::Complement: airPut(f, 0, std::array<u8, 6>{airNot(lo), lo, airNot(hi), hi, 0xFF, 0x00}); break;
    case TimerBytes::Plain: airPut(f, 0, std::array<u8, 6>{lo, airNot(lo), hi, airNot(hi), 0x00, 0xFF}); break;
    case TimerBytes::QuarterHours:
      if (s.power == 0) {
        const u8 later = airLow8(minutes + 2);
        airPut(f, 0, std::array<u8, 8>{airNot(lo), lo, airNot(hi), hi, 0xFF, 0x00, airNot(later), later});
      } else {
        airPut(f, 0, std::array<u8, 8>{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFE, 0x01});
        if (minutes >= 60 && minutes <= 779) {
          const int64_t v = 15 * (minutes / 60);
          f[3] = static_cast<u8>((v % 4) * 64);
          f[2] = airNot(f[3]);
          f[5] = airLow8(v / 4);
          f[4] = airNot(f[5]);
        }
      }
      break;
  }
  if (x.timer != TimerBytes::QuarterHours) f[7] = airNot(f[6]);
  if (x.timerPowerOffAddsAgain && s.power == 0) f[8] = static_cast<u8>(f[8] + 8);
  f[9] = airNot(f[8]);
  f[10] = m.tail[0];
  f[11] = m.tail[1];
}

void buildPair(const PairMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  u8 b0 = m.fan(s.wind_amount);
  switch (m.dirRule) {
    case DirRule::AddWhenZero:
      if (s.wind_dir == 0) b0 = static_cast<u8>(b0 + m.dirValue);
      break;
    case DirRule::OrWhenZero:
      if (s.wind_dir == 0) b0 = static_cast<u8>(b0 | m.dirValue);
      break;
    case DirRule::KeyOnly:
      if (s.current_key == airkey::kWindDir && s.wind_dir == 0) b0 = static_cast<u8>(b0 + m.dirValue);
      break;
    case DirRule::SwingByte:
      break;
    case DirRule::Add0Or2:
      if (s.wind_dir == 0) b0 = static_cast<u8>(b0 + m.dirValue);
      if (s.wind_dir == 2) b0 = static_cast<u8>(b0 | 0x20);
      break;
    case DirRule::Extras:
      if (m.extras != nullptr) b0 = extrasFan(*m.extras, s, b0);
      break;
    case DirRule::AddPerDir: b0 = static_cast<u8>(b0 + m.dirCodes(s.wind_dir)); break;
    case DirRule::OrPerDir: b0 = static_cast<u8>(b0 | m.dirCodes(s.wind_dir)); break;
  }
  // Temperature code tempBase - temp over tempLo..tempHi (clamped).
  const int tempCode = m.tempUnclamped ? m.tempBase - (s.temp < m.tempLo ? m.tempLo : s.temp)
                                       : m.tempBase - airClamp(s.temp, m.tempLo, m.tempHi);
  f[0] = b0;
  f[2] = static_cast<u8>(((tempCode & 0x0F) << 4) | (m.mode(s.mode) & (m.modeWholeByte ? 0xFF : 0x07)));
  if (m.autoWholeByte && s.mode == 0) f[2] = 0x87;
  const int tailBytes = m.bytes - 4;
  for (int i = 0; i < tailBytes; ++i) f[static_cast<size_t>(4 + i)] = m.tail[static_cast<size_t>(i)];
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerKeyAnyPower && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  if (const PairExtras* x = m.extras) {
    if (s.power == 0 && (!x->powerOffOnlyByKey || s.current_key == airkey::kPower))
      f[2] = static_cast<u8>(f[2] + 8);
    // A key frame keeps the six-byte frame; the timer, then sleep, send twelve bytes.
    if (k == AirKeyFrame::None) {
      const int64_t minutes = airTimer(s);
      if (minutes > 0) {
        timerFrame(m, *x, s, minutes, f[0], f[2], f);
        return;
      }
      if (x->sleepFrame && airOn(s.sleep)) {
        const u8 b0 = f[0], b2 = f[2];
        f.bits = 12 * 8;
        airPut(f, 0, x->sleepHead);
        f[6] = static_cast<u8>(b0 - 1);
        f[7] = airNot(f[6]);
        f[8] = b2;
        f[9] = airNot(b2);
        f[10] = m.tail[0];
        f[11] = m.tail[1];
        return;
      }
    }
  }
  if (m.dirRule == DirRule::SwingByte) {
    const u8 swing = (s.wind_dir == 0 && k == AirKeyFrame::None) ? 0xFF : m.dirValue;
    f[4] = swing;
    f[5] = airNot(swing);
  }
  f[1] = airNot(f[0]);
  f[3] = airNot(f[2]);
  airPutKeyFrame(f, 0, m.keys, k);
  if (m.leadlessByte >= 0) out.add(8)[0] = static_cast<u8>(m.leadlessByte);
}

// ---- Block layout ----------------------------------------------------------

struct BlockMember {
  uint16_t id;
  AirTimingProfile timing;
  int dataBytes;  // 3 or 4 (then b3 = 00)
  u8 b0;
  AirTable<5> fan;
  AirTable<5> mode;
  int tempOffset, tempLo, tempHi;  // temp - tempOffset over tempLo..tempHi
  AirKeyBytes<2> keys;             // b1 b2
  bool powerKeyAnyPower;           // the power key sends the power-on bytes whatever the power value
};

constexpr auto kModeBlockA = airModeTable(0x8, 0xB, 0x9, 0xC, 0xA);
constexpr auto kModeBlock202 = airModeTable(0, 3, 1, 4, 2);

constexpr std::array<BlockMember, 3> kBlockMembers = {{
    {201, pairTiming(5759, 7352, 510, 1420, 3400, 510, 7540, 510), 4, 0x0A, airFanTable(2, 1, 0, 1, 0), kModeBlockA,
     16, 16, 30, {{0x10, 0x00}, {0x10, 0x81}, {0x10, 0xAA}, {0x10, 0xC6}}, false},
    {202, pairTiming(3330, 3330, 535, 1400, 3350, 535, 7272, 535), 3, 0xDD, airFanTable(3, 2, 1, 0, 0), kModeBlock202,
     16, 16, 29, {{0x00, 0x86}, {0x00, 0x86}, {0x00, 0x2A}, {0x00, 0x46}}, true},
    {203, pairTiming(5800, 6800, 515, 1400, 3400, 515, 7270, 515), 3, 0x0A, airFanTable(2, 1, 0, 0, 0), kModeBlockA,
     17, 19, 30, {{0x00, 0x08}, {0x00, 0x86}, {0x00, 0xA9}, {0x00, 0xC6}}, false},
}};

void buildBlock(const BlockMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.dataBytes * 16);
  f[0] = m.b0;
  f[1] = static_cast<u8>(((m.fan(s.wind_amount) & 0x3) << 4) | (s.wind_dir == 0 ? 0x40 : 0));
  const int t = airClamp(s.temp, m.tempLo, m.tempHi) - m.tempOffset;
  f[2] = static_cast<u8>((m.mode(s.mode) << 4) | (t & 0x0F));
  if (m.dataBytes == 4) f[3] = 0x00;
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerKeyAnyPower && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  airPutKeyFrame(f, 1, m.keys, k);
  for (int i = 0; i < m.dataBytes; ++i)
    f[static_cast<size_t>(m.dataBytes + i)] = airNot(f[static_cast<size_t>(i)]);
}

// ---- Ten bytes, three pairs: 472 -------------------------------------------
// Swing byte, temperature byte and mode/fan byte with complements, then
// FF 00 2D D2; key frames are complemented like state frames.

constexpr auto kTiming472 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(5730, 7122, 510, 1400, 3300, 510, 500)).withEnd(7550, 510);

void build472(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xD8, 0xD0, 0xC8, 0xC0, 0xD0, 0x00);
  static constexpr auto kFan = airFanTable(5, 3, 1, 7, 0);
  AirFrame& f = out.add(10 * 8);
  f[0] = s.wind_dir == 0 ? 0xFF : 0x7F;
  f[2] = static_cast<u8>(0xD0 | (31 - airClamp(s.temp, 16, 30)));
  f[4] = static_cast<u8>(kMode(s.mode) | kFan(s.wind_amount));
  switch (airKeyFrame(s)) {
    case AirKeyFrame::QuickHot: f[0] = 0x7F, f[2] = 0xD9, f[4] = 0xC7; break;
    case AirKeyFrame::QuickCool: f[0] = 0x7F, f[2] = 0xD5, f[4] = 0xD7; break;
    case AirKeyFrame::PowerOff: f[0] = 0x7F, f[2] = 0xDD, f[4] = 0xEF; break;
    case AirKeyFrame::PowerOn: f[0] = 0x7F, f[2] = 0xDE, f[4] = 0xDE; break;
    case AirKeyFrame::None: break;
  }
  f[6] = 0xFF;
  f[8] = 0x2D;
  airComplementPairs(f, 0, 9);
}

// ---- Four bytes, two pairs: 479 --------------------------------------------
// Fan and temperature byte, mode byte, each with its complement. Each copy:
// lead, 32 bits, a long trailer, then a space and a lone mark; sent twice.

constexpr AirTimingProfile kTiming479 = [] {
  AirFrameTiming data;
  data.lead = {3300, 3250, 0, 0};
  data.bit = {AirBitCoding::MarkFirst, 817, 834, 792, 2450, false};
  data.trailer = 3250;
  return AirTimingProfile::single(data).repeated(2).withGap(13196).withEndEveryRound(3196, 813);
}();
constexpr AirKeyBytes<4> kKeys479 = {{0x10, 0xEF, 0xC1, 0x3E},
                                     {0x10, 0xEF, 0xC1, 0x3E},
                                     {0x1E, 0xE1, 0xCC, 0x33},
                                     {0x19, 0xE6, 0xCD, 0x32}};

void build479(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x80, 0x40, 0x20, 0x10, 0x00);
  static constexpr auto kMode = airModeTable(0xC9, 0xCD, 0xCB, 0xCD, 0xCC, 0xC0);
  AirFrame& f = out.add(4 * 8);
  const unsigned temp = s.mode == 0 || s.mode == 2 ? 0u : static_cast<unsigned>(airClamp(s.temp, 16, 30) - 13) & 0xFu;
  f[0] = static_cast<u8>(kFan(s.wind_amount) | temp);
  f[2] = kMode(s.mode);
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) {
    f[0] = 0xE0;
    f[2] = 0xD0;
  }
  airComplementPairs(f, 0, 3);
  airPutKeyFrame(f, 0, kKeys479, airKeyFrameAnyPower(s));
}

// ---- Twelve bytes FF 00 FF 00: 227, 708 and 766 ---------------------------
// b0 timer byte, b2 light/super byte, b4 key code, b6 fan and swing byte,
// b8 temperature and mode byte, each followed by its complement, then two
// member constants. A key frame sets b0..b3 to FF 00 FF 00 and b4..b11.

enum class FanSwing : u8 {
  ByDir,     // the fan code, replaced (wind_dir 0) or ORed with a swing code
  Switches,  // the fan code plus 4 (wind_hor 1), 0x10 (wind_ver 1), 2 (power 0), -1 (a sleep-key press with sleep 1)
  SwingOr,   // the fan code ORed with a swing code, -0x10 (wind_hor 1), -1 (sleep 1 without super_mode 1)
};

enum class TempMode : u8 {
  Table,      // temperature table code in the high nibble, mode code in the low nibble
  AddMode,    // 31 - temp (16..31; 15 below, 0 above) plus the mode code
  ReplaceLow, // 31 - temp as above; auto, fan and dry replace it by their code, heat and cool OR theirs
};

struct KeyCode {
  int16_t key;
  u8 code;
};

struct TwelveMember {
  uint16_t id;
  AirTimingProfile timing;
  std::array<u8, 2> last;      // b10, b11
  AirTable<5> fan;
  FanSwing fanSwing;
  AirTable<4> swing;           // the swing code ORed in (ByDir: for wind_dir 1..3)
  u8 swingZero;                // ByDir: the fan byte for wind_dir 0
  TempMode tempMode;
  AirTable<5> mode;
  std::array<KeyCode, 14> keyCodes;  // code 0 entries end the list
  u8 otherKeyCode;
  u8 windDirZeroCode;          // the swing key's code for wind_dir 0
  bool timerCodeNeedsTimer;    // the timer key's code only with timer minutes
  bool switchesOnKey;          // light and super change b2 only on their own key (else on any key)
  AirKeyBytes<8> keys;         // b4..b11
};

constexpr std::array<u8, 15> kTemp227 = {0xF, 0x7, 0xB, 0x3, 0xD, 0x5, 0x9, 0x1, 0xE, 0x6, 0xA, 0x2, 0xC, 0x4, 0x8};

constexpr KeyCode kc(int key, u8 code) { return {static_cast<int16_t>(key), code}; }

constexpr std::array<TwelveMember, 3> kTwelveMembers = {{
    {227, pairTiming(5999, 7597, 549, 558, 1642, 549, 7506, 549), {0x00, 0xFF}, airFanTable(0x9, 0xD, 0xB, 0xF, 0),
     FanSwing::ByDir, airDirTable(0, 0xB0, 0x90, 0xA0, 0), 0xA5, TempMode::Table,
     airModeTable(0xF, 0x9, 0xD, 0xE, 0xB),
     {kc(airkey::kTempUp, 0xBF), kc(airkey::kMode, 0x7F), kc(airkey::kWindAmount, 0x5F), kc(airkey::kWindDir, 0x1F),
      kc(airkey::kPower, 0xFF)},
     0x3F, 0xDF, false, true,
     {{0xFF, 0x00, 0xDF, 0x20, 0xAF, 0x50, 0x54, 0xAB},
      {0xFF, 0x00, 0xDF, 0x20, 0xAB, 0x54, 0x54, 0xAB},
      {0xBF, 0x40, 0x9F, 0x60, 0xAB, 0x54, 0x54, 0xAB},
      {0x3F, 0xC0, 0x9F, 0x60, 0x9E, 0x61, 0x54, 0xAB}}},
    {708, pairTiming(6200, 7300, 546, 554, 1649, 546, 7300, 546), {0x2A, 0xD5},
     airFanTable(0x85, 0xA5, 0xC5, 0xE5, 0x05), FanSwing::Switches, airDirTable(0, 0, 0, 0), 0, TempMode::AddMode,
     airModeTable(0xF0, 0x90, 0xB0, 0x70, 0xD0),
     {kc(airkey::kPower, 0xFF), kc(airkey::kTempUp, 0xFD), kc(airkey::kTempDown, 0xFC), kc(airkey::kMode, 0xFE),
      kc(airkey::kWindHor, 0xFB), kc(airkey::kWindVer, 0xF8), kc(airkey::kWindAmount, 0xFA),
      kc(airkey::kWindDir, 0xFA), kc(airkey::kLight, 0xF4), kc(airkey::kSuper, 0xF5), kc(airkey::kSleep, 0xF6),
      kc(airkey::kFreshAir, 0xEF), kc(airkey::kTimer, 0xF9)},
     0x00, 0x00, true, true,
     {{0xFF, 0x00, 0xE7, 0x18, 0xF6, 0x09, 0x2A, 0xD5},
      {0xFF, 0x00, 0xE5, 0x1A, 0xF6, 0x09, 0x2A, 0xD5},
      {0xFD, 0x02, 0xE5, 0x1A, 0xD5, 0x2A, 0x2A, 0xD5},
      {0xFC, 0x03, 0x85, 0x7A, 0x79, 0x86, 0x2A, 0xD5}}},
    {766,
     AirTimingProfile::single(AirFrameTiming::spaceFirst(6030, 7270, 549, 545, 1610, 550, 550)).withEnd(7260, 560),
     {0x2A, 0xD5}, airFanTable(0x90, 0xB0, 0xD0, 0xF0, 0x00), FanSwing::SwingOr, airDirTable(9, 5, 0, 13, 0), 0,
     TempMode::ReplaceLow, airModeTable(0xF6, 0x96, 0xB6, 0x70, 0xD0),
     {kc(airkey::kPower, 0xFF), kc(airkey::kTempUp, 0xFD), kc(airkey::kTempDown, 0xFC), kc(airkey::kMode, 0xFE),
      kc(airkey::kWindAmount, 0xFA), kc(airkey::kWindHor, 0xF8), kc(airkey::kWindDir, 0xFB),
      kc(airkey::kLight, 0xF4), kc(airkey::kSleep, 0xF6), kc(airkey::kTimer, 0xF9)},
     0x00, 0xFB, false, false,
     {{0xFF, 0x00, 0xB7, 0x48, 0xF6, 0x09, 0x2A, 0xD5},
      {0xFF, 0x00, 0xB5, 0x4A, 0xF6, 0x09, 0x2A, 0xD5},
      {0xFD, 0x02, 0xBD, 0x42, 0xD5, 0x2A, 0x2A, 0xD5},
      {0xFC, 0x03, 0xB5, 0x4A, 0x79, 0x86, 0x2A, 0xD5}}},
}};

u8 twelveKeyCode(const TwelveMember& m, const air_state& s) {
  if (s.current_key == airkey::kWindDir && s.wind_dir == 0) return m.windDirZeroCode;
  if (s.current_key == airkey::kTimer && m.timerCodeNeedsTimer && airTimer(s) <= 0) return m.otherKeyCode;
  for (const KeyCode& k : m.keyCodes)
    if (k.code != 0 && k.key == s.current_key) return k.code;
  return m.otherKeyCode;
}

// 31 - temp over 16..31; 15 below 16, 0 above 31.
u8 tempDown31(int temp) { return temp < 16 ? u8{15} : (temp > 31 ? u8{0} : static_cast<u8>(31 - temp)); }

void buildTwelve(const TwelveMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(12 * 8);
  const int64_t minutes = airTimer(s);
  const int64_t h = minutes / 60;
  f[0] = 0xFF;
  if (minutes > 0 && m.fanSwing == FanSwing::Switches) {
    if (s.power == 1) f[0] = airLow8(95 - h % 24);
    if (s.power == 0) f[0] = airLow8(159 - h % 24);
  } else if (minutes > 0 && m.fanSwing == FanSwing::SwingOr && h >= 1 && h <= 15) {
    f[0] = airLow8((s.power == 1 ? 95 : 159) - h);
  }
  f[2] = 0xFF;
  f[4] = twelveKeyCode(m, s);
  u8 fan = m.fan(s.wind_amount);
  switch (m.fanSwing) {
    case FanSwing::ByDir:
      if (s.wind_dir == 0)
        fan = m.swingZero;
      else
        fan = static_cast<u8>(fan | m.swing(s.wind_dir));
      break;
    case FanSwing::Switches:
      if (airOn(s.wind_hor)) fan = static_cast<u8>(fan + 4);
      if (airOn(s.wind_ver)) fan = static_cast<u8>(fan + 0x10);
      if (s.power == 0) fan = static_cast<u8>(fan + 2);
      if (s.current_key == airkey::kSleep && airOn(s.sleep)) fan = static_cast<u8>(fan - 1);
      if (airOn(s.fresh_air)) f[4] = static_cast<u8>(f[4] + 0x80);
      if (s.current_key == airkey::kLight && airOn(s.light)) f[2] = 0xFE;
      if (s.current_key == airkey::kSuper && airOn(s.super_mode)) f[2] = 0xF7;
      break;
    case FanSwing::SwingOr:
      fan = static_cast<u8>(fan | m.swing(s.wind_dir));
      if (airOn(s.wind_hor)) fan = static_cast<u8>(fan - 0x10);
      if (airOn(s.sleep) && !airOn(s.super_mode)) fan = static_cast<u8>(fan - 1);
      if (airOn(s.light)) f[2] = 0xFE;
      if (airOn(s.super_mode) && (s.mode == 3 || s.mode == 4)) {
        f[4] = 0xF5;
        f[2] = static_cast<u8>(f[2] - 8);
      }
      break;
  }
  f[6] = fan;
  switch (m.tempMode) {
    case TempMode::Table: {
      const u8 code = (s.temp >= 16 && s.temp <= 30) ? kTemp227[static_cast<size_t>(s.temp - 16)] : 0;
      f[8] = static_cast<u8>((code << 4) | m.mode(s.mode));
      break;
    }
    case TempMode::AddMode: f[8] = static_cast<u8>(tempDown31(s.temp) + m.mode(s.mode)); break;
    case TempMode::ReplaceLow:
      f[8] = s.mode <= 2 ? m.mode(s.mode) : static_cast<u8>(tempDown31(s.temp) | m.mode(s.mode));
      break;
  }
  f[10] = m.last[0];
  f[11] = m.last[1];
  airComplementPairs(f, 0, 9);
  if (airPutKeyFrame(f, 4, m.keys, airKeyFrame(s))) airPut(f, 0, std::array<u8, 4>{0xFF, 0x00, 0xFF, 0x00});
}

}  // namespace

void registerComplementPairProtocols(AirProtocolRegistry& r) {
  for (const PairMember& m : kPairMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  for (const PairMember& m : kPairMembersMore)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  for (const PairMember& m : kPairMembersTimed)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  for (const PairMember& m : kPairMembersLater)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  r.add(airProtocol(472, &build472, kTiming472, 0));
  r.add(airProtocol(479, &build479, kTiming479, 0));
  for (const BlockMember& m : kBlockMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildBlock, m), m.timing, 0));
  for (const TwelveMember& m : kTwelveMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildTwelve, m), m.timing, 0));
}

}  // namespace ir
