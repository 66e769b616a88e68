// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frames carry every data byte with its
// complement: the pair layout (each byte followed by its complement), the
// block layout (the data bytes, then all their complements) and the
// twelve-byte pair layout with a key code.
#include <array>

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
};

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
  }
  // Temperature code tempBase - temp over 18..30 (below 18 as 18, above 30 as 30).
  const int tempCode =
      m.tempUnclamped ? m.tempBase - (s.temp < 18 ? 18 : s.temp) : m.tempBase - airClamp(s.temp, 18, 30);
  f[0] = b0;
  f[2] = static_cast<u8>(((tempCode & 0x0F) << 4) | (m.mode(s.mode) & 0x07));
  const int tailBytes = m.bytes - 4;
  for (int i = 0; i < tailBytes; ++i) f[static_cast<size_t>(4 + i)] = m.tail[static_cast<size_t>(i)];
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerKeyAnyPower && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  if (m.dirRule == DirRule::SwingByte) {
    const u8 swing = (s.wind_dir == 0 && k == AirKeyFrame::None) ? 0xFF : m.dirValue;
    f[4] = swing;
    f[5] = airNot(swing);
  }
  f[1] = airNot(f[0]);
  f[3] = airNot(f[2]);
  airPutKeyFrame(f, 0, m.keys, k);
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

// ---- Protocol 227 ----------------------------------------------------------

constexpr std::array<u8, 15> kTemp227 = {0xF, 0x7, 0xB, 0x3, 0xD, 0x5, 0x9, 0x1, 0xE, 0x6, 0xA, 0x2, 0xC, 0x4, 0x8};
constexpr AirKeyBytes<8> kKeys227 = {{0xFF, 0x00, 0xDF, 0x20, 0xAF, 0x50, 0x54, 0xAB},
                                     {0xFF, 0x00, 0xDF, 0x20, 0xAB, 0x54, 0x54, 0xAB},
                                     {0xBF, 0x40, 0x9F, 0x60, 0xAB, 0x54, 0x54, 0xAB},
                                     {0x3F, 0xC0, 0x9F, 0x60, 0x9E, 0x61, 0x54, 0xAB}};
constexpr auto kTiming227 = pairTiming(5999, 7597, 549, 558, 1642, 549, 7506, 549);

void build227(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x9, 0xD, 0xB, 0xF, 0);
  static constexpr auto kMode = airModeTable(0xF, 0x9, 0xD, 0xE, 0xB);
  AirFrame& f = out.add(96);
  f[0] = 0xFF;
  f[1] = 0x00;
  f[2] = 0xFF;
  f[3] = 0x00;
  switch (s.current_key) {
    case airkey::kTempUp: f[4] = 0xBF; break;
    case airkey::kMode: f[4] = 0x7F; break;
    case airkey::kWindAmount: f[4] = 0x5F; break;
    case airkey::kWindDir: f[4] = s.wind_dir == 0 ? 0xDF : 0x1F; break;
    case airkey::kPower: f[4] = 0xFF; break;
    default: f[4] = 0x3F; break;
  }
  u8 fanDir = kFan(s.wind_amount);
  switch (s.wind_dir) {
    case 0: fanDir = 0xA5; break;
    case 1: fanDir = static_cast<u8>(fanDir | 0xB0); break;
    case 2: fanDir = static_cast<u8>(fanDir | 0x90); break;
    case 3: fanDir = static_cast<u8>(fanDir | 0xA0); break;
    default: break;
  }
  f[6] = fanDir;
  const u8 tempCode = (s.temp >= 16 && s.temp <= 30) ? kTemp227[static_cast<size_t>(s.temp - 16)] : 0;
  f[8] = static_cast<u8>((tempCode << 4) | kMode(s.mode));
  f[10] = 0x00;
  f[11] = 0xFF;
  airComplementPairs(f, 4, 9);
  airPutKeyFrame(f, 4, kKeys227, airKeyFrame(s));
}

}  // namespace

void registerComplementPairProtocols(AirProtocolRegistry& r) {
  for (const PairMember& m : kPairMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  for (const PairMember& m : kPairMembersMore)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPair, m), m.timing, 0));
  for (const BlockMember& m : kBlockMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildBlock, m), m.timing, 0));
  r.add(airProtocol(227, &build227, kTiming227, 0));
}

}  // namespace ir
