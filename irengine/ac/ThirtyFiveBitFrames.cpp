// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a 35-bit frame: four bytes and three fixed
// bits, mark-first bits, least significant bit first, closed by a trailer
// mark as long as the bit mark.
//   66, 147, 149, 267, 268, 337  the 35-bit frame alone
//   148                          its 52-bit relative (six bytes and four bits)
//   682                          the 35-bit frame with the switch bits in b2
//   680, 698                     frame pairs: the 35-bit frame, a mark and a
//                                space of 19992, then four more bytes without
//                                a lead; 680 adds a check nibble and timer
//                                pairs, 698 sends a main and a second pair
//                                (and a timer pair between them)
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// The fixed bits after the bytes, as the low bits of the partial last byte:
// "0, 1, 0" (and "0, 1, 0, 0") sent least significant first is the value 2.
constexpr u8 kBits010 = 0x2;
constexpr u8 kBits000 = 0x0;

int t16(const air_state& s) { return airClamp(s.temp, 16, 30) - 16; }

bool listedFan(const air_state& s) {
  return s.wind_amount == 0 || s.wind_amount == 1 || s.wind_amount == 2 || s.wind_amount == 4;
}

// b0 of the group: mode in bits 0-3, fan in bits 4-5, bit 6 for wind_dir 0
// (and bit 7 for wind_dir 2 where `dir2Bit`); an unlisted fan value leaves
// the fan and direction bits clear.
u8 groupB0(const AirTable<5>& mode, const AirTable<5>& fan, const air_state& s, bool dir2Bit = false) {
  u8 b0 = static_cast<u8>(mode(s.mode) & 0x0Fu);
  if (listedFan(s)) b0 = static_cast<u8>(b0 | ((fan(s.wind_amount) & 0x3u) << 4) | (s.wind_dir == 0 ? 0x40u : 0u));
  if (listedFan(s) && dir2Bit && s.wind_dir == 2) b0 = static_cast<u8>(b0 | 0x80u);
  return b0;
}

// ---- Protocol 66 -----------------------------------------------------------

constexpr auto kTiming66 = airMarkFirstProfile(9020, 4608, 627, 585, 1709);
constexpr AirKeyBytes<4> kKeys66 = {{0x00, 0x0E, 0x00, 0x50}, {0x08, 0x01, 0x00, 0x50}, {0x09, 0x0A, 0x00, 0x50},
                                    {0x0C, 0x06, 0x00, 0x50}};

void build66(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x08, 0x0B, 0x0A, 0x0C, 0x09, 0x00);
  static constexpr AirTable<5> kAutoFan = {{0x4, 0x6, 0x8, kAirOther, 0x3}, 0x0};
  static constexpr auto kB3 = airFanTable(0x51, 0x52, 0x50, 0x50, 0x50);
  AirFrame& f = out.add(35);
  f[0] = static_cast<u8>(kMode(s.mode) + (s.current_key == airkey::kWindDir ? 0x40u : 0u));
  f[1] = static_cast<u8>(t16(s) | (s.mode == 0 ? kAutoFan(s.wind_amount) : 0u));
  f[3] = kB3(s.wind_amount);
  airPutKeyFrame(f, 0, kKeys66, airKeyFrame(s));
  f[4] = kBits010;
}

// ---- The 35-bit group (147, 149, 267, 268) ---------------------------------

enum class AutoB1 : u8 {
  OrByFan,    // t16 OR-ed with the member's auto value by wind_amount
  ByDirFan,   // a value by wind_dir and wind_amount, else t16
  Fixed,      // one value
};

struct GroupMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;
  AirTable<5> fan;
  AutoB1 autoRule;
  AirTable<5> autoByFan;  // OrByFan: the OR value; Fixed: its `other` is the value
  std::array<u8, 2> b2b3;
  u8 extraBits;
  AirKeyBytes<2> keys;    // b0 b1
  bool dir2Bit = false;   // b0 bit 7 for wind_dir 2
};

// Auto-mode b1 of 149 by wind_dir (rows) and wind_amount 0, 1, 2, 4;
// kAirOther keeps t16.
constexpr std::array<AirTable<5>, 4> kAuto149 = {{
    {{0x0B, 0x0D, 0x0F, kAirOther, 0x09}, 0},
    {{0x07, 0x09, 0x0B, kAirOther, 0x05}, 0},
    {{0x09, 0x0B, 0x0D, kAirOther, 0x07}, 0},
    {{0x0B, 0x0D, 0x0F, kAirOther, 0x09}, 0},
}};

constexpr auto kModeA = airModeTable(0x8, 0xC, 0xA, 0xB, 0x9, 0x0);
constexpr auto kFanUp = airFanTable(1, 2, 3, 0, 0);
constexpr auto kFanDown = airFanTable(3, 2, 1, 0, 0);
constexpr AirTable<5> kNone = {{kAirOther, kAirOther, kAirOther, kAirOther, kAirOther}, 0};
constexpr AirTable<5> fixedB1(u8 v) { return {{kAirOther, kAirOther, kAirOther, kAirOther, kAirOther}, v}; }

constexpr std::array<GroupMember, 5> kGroupMembers = {{
    {147, airMarkFirstProfile(8941, 4593, 549, 557, 1709), kModeA, kFanUp, AutoB1::OrByFan,
     {{0x9, 0xB, 0xD, kAirOther, 0x7}, 0x0}, {0x40, 0x08}, kBits000,
     {{0x00, 0x06}, {0x08, 0x08}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {149, airMarkFirstProfile(9020, 4608, 627, 585, 1709), kModeA, kFanUp, AutoB1::ByDirFan, kNone, {0x00, 0x50}, kBits010,
     {{0x40, 0x03}, {0x48, 0x05}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {267, airMarkFirstProfile(8791, 4524, 549, 557, 1682), airModeTable(0x8, 0xA, 0xA, 0xB, 0x9, 0x0), kFanDown,
     AutoB1::Fixed, fixedB1(0x02), {0x40, 0x08}, kBits000, {{0x00, 0x03}, {0x08, 0x05}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {268, airMarkFirstProfile(8791, 4534, 549, 557, 1692), airModeTable(0x8, 0xB, 0xA, 0xC, 0x9, 0x0), kFanDown,
     AutoB1::Fixed, fixedB1(0x0C), {0x00, 0x50}, kBits010, {{0x00, 0x03}, {0x08, 0x05}, {0x09, 0x0A}, {0x0C, 0x06}}},
    {337, airMarkFirstProfile(8945, 4500, 549, 568, 1686), airModeTable(0x8, 0xA, 0xA, 0xB, 0x9, 0x0), kFanDown,
     AutoB1::Fixed, fixedB1(0x02), {0x40, 0x08}, kBits000, {{0x80, 0x08}, {0x88, 0x06}, {0x89, 0x0A}, {0x8B, 0x06}},
     true},
}};

u8 groupB1(const GroupMember& m, const air_state& s) {
  const u8 t = static_cast<u8>(t16(s));
  if (s.mode != 0) return t;
  switch (m.autoRule) {
    case AutoB1::OrByFan: return static_cast<u8>(t | m.autoByFan(s.wind_amount));
    case AutoB1::ByDirFan: {
      if (s.wind_dir >= kAuto149.size()) return t;
      const AirTable<5>& row = kAuto149[s.wind_dir];
      const bool listed = s.wind_amount < row.codes.size() && row.codes[s.wind_amount] != kAirOther;
      return listed ? row(s.wind_amount) : t;
    }
    case AutoB1::Fixed: return m.autoByFan.other;
  }
  return t;
}

void buildGroup(const GroupMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(35);
  f[0] = groupB0(m.mode, m.fan, s, m.dir2Bit);
  f[1] = groupB1(m, s);
  airPut(f, 2, m.b2b3);
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
  f[4] = m.extraBits;
}

// ---- Protocol 148 (52 bits) ------------------------------------------------

constexpr auto kTiming148 = airMarkFirstProfile(8943, 4593, 549, 557, 1737);
constexpr AirKeyBytes<2> kKeys148 = {{0x44, 0x2C}, {0x4C, 0x22}, {0x08, 0x2A}, {0x0B, 0x26}};  // b0, b5

void build148(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xC, 0xA, 0x9, 0xB, 0x8, 0x0);
  AirFrame& f = out.add(52);
  f[0] = groupB0(kMode, kFanDown, s);
  f[2] = 0x01;
  f[4] = 0x01;
  f[5] = static_cast<u8>(0x20 + t16(s));
  if (const auto* key = kKeys148.of(airKeyFrame(s))) {
    f[0] = (*key)[0];
    f[5] = (*key)[1];
  }
  f[6] = kBits010;
}

// ---- Frame pairs with the timer: 680, 682, 698 ------------------------------

AirFrame& addFrame35(AirFrames& out, const std::array<u8, 4>& b) {
  AirFrame& f = out.add(35);
  airPut(f, 0, b);
  f[4] = kBits010;
  return f;
}

// The timer's hour fields: b1 gains 0x80, 0x20 per ten hours and 0x10 for a
// part hour; b2 gains the hours past the tens.
void addTimerHours(std::array<u8, 4>& b, int64_t t) {
  b[1] = airLow8(0x80 + 0x20 * (t / 600) + (t % 60 != 0 ? 0x10 : 0) + b[1]);
  b[2] = airLow8(b[2] + t / 60 - 10 * (t / 600));
}

void build680(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0, 0);
  static constexpr auto kMode = airModeTable(8, 11, 0, 12, 9, 0);
  static constexpr auto kDisplay = airDirTable(0x23, 0x22, 0x21, 0x20, 0x20);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x00, 0x09, 0x20, 0x50}, {0x08, 0x09, 0x20, 0x50}, {0x09, 0x0A, 0x20, 0x50}, {0x0C, 0x06, 0x20, 0x50}};
  const bool hor = airOn(s.wind_hor);
  const bool ver = airOn(s.wind_ver);
  std::array<u8, 4> b{};
  std::array<u8, 4> c{0x00, 0x00, 0x00, 0x00};  // b5 b6 b7 b8
  int b0 = 0;
  if (s.mode == 2) {
    b0 = 0x1A;
  } else {
    b0 = kFan(s.wind_amount) + kMode(s.mode);
    const bool swingDropped = (s.current_key == airkey::kWindHor && s.wind_hor == 0 && ver) ||
                              (s.current_key == airkey::kWindVer && s.wind_ver == 0 && hor);
    if ((ver || hor) && !swingDropped) b0 += 0x40;
    if (airOn(s.sleep) && (s.mode == 3 || s.mode == 4)) b0 += 0x80;
  }
  if (s.power == 0) b0 -= 8;
  b[0] = static_cast<u8>(b0);
  b[1] = s.mode == 0 ? 9 : static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  b[2] = static_cast<u8>((airOn(s.power_saving) ? 0x40 : 0) + (airOn(s.light) ? 0x20 : 0) +
                         (airOn(s.super_mode) && (s.mode == 3 || s.mode == 4) ? 0x10 : 0) +
                         (airOn(s.aid_hot) && s.mode >= 2 && s.mode <= 4 ? 0x80 : 0));
  b[3] = airOn(s.fresh_air) ? 0x51 : 0x50;
  c[0] = static_cast<u8>((ver ? 0x01 : 0) + (hor ? 0x10 : 0));
  c[1] = kDisplay(s.temp_disp);
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b = *v;
    c = {0x00, 0x20, 0x00, 0x00};
  }
  const int64_t t = airTimer(s);
  if (t > 0) addTimerHours(b, t);
  c[3] = static_cast<u8>(((b[0] + b[1] + b[2] + b[3] + (c[0] >> 4) + 12) & 0x0F) << 4);
  addFrame35(out, b);
  out.add(c);
  if (t <= 0) return;
  addFrame35(out, {b[0], b[1], b[2], 0x60});
  const int64_t sumC = static_cast<int64_t>(b[0]) + b[1] + b[2] + 0x60 + 2;
  std::array<u8, 4> d{};
  if (s.power == 0) {
    d = {airLow8(t), airLow8(t >> 8), 0x00, airLow8((((t >> 12) & 0xF) + sumC + t / 16) * 16 - 126)};
  } else {
    d = {0x00, airLow8(t << 4), airLow8(t >> 4), airLow8((((t >> 8) & 0xF) + sumC + t) * 16 - 127)};
  }
  out.add(d);
}

void build682(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0, 0);
  static constexpr auto kMode = airModeTable(8, 11, 10, 12, 9, 0);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x00, 0x08, 0x20, 0x50}, {0x08, 0x08, 0x20, 0x50}, {0x49, 0x0A, 0x20, 0x50}, {0x4C, 0x06, 0x20, 0x50}};
  int b0 = (airOn(s.wind_ver) ? 0x40 : 0) + kFan(s.wind_amount);
  if (s.wind_amount > 2 && s.wind_amount != 4) b0 = 0;  // an unknown fan clears the byte
  b0 += kMode(s.mode) + (airOn(s.sleep) ? 0x80 : 0);
  if (s.power == 0) b0 -= 8;
  std::array<u8, 4> b = {static_cast<u8>(b0), static_cast<u8>(airClamp(s.temp, 16, 30) - 16),
                         static_cast<u8>((airOn(s.wet) ? 0x10 : 0) + (airOn(s.anion) ? 0x40 : 0) +
                                         (airOn(s.light) ? 0x20 : 0) + (airOn(s.power_saving) ? 0x80 : 0)),
                         static_cast<u8>(airOn(s.fresh_air) ? 0x52 : 0x50)};
  if (const int64_t t = airTimer(s); t > 0) addTimerHours(b, t);
  if (const auto* v = kKeys.of(airKeyFrame(s))) b = *v;
  addFrame35(out, b);
}

// 698: a pair is bytes 0-3 with the connector bits (byte 4), then bytes 5-8.
// Each group's byte 8 is its check: the high nibble of byte 5 (b) or 7 (c)
// plus a nibble taken from the mode and the raw temperature, or with the
// timer sixteen times the sum of bytes 0-4.
using Group698 = std::array<u8, 9>;

void addPair698(AirFrames& out, const Group698& g) {
  AirFrame& a = addFrame35(out, {g[0], g[1], g[2], g[3]});
  a[4] = g[4];
  a.timing = 0;
  AirFrame& b = out.add(std::array<u8, 4>{g[5], g[6], g[7], g[8]});
  b.timing = 1;
}

u8 sum0to4(const Group698& g) { return static_cast<u8>(g[0] + g[1] + g[2] + g[3] + g[4]); }

void build698(const air_state& s, AirFrames& out) {
  static constexpr auto kFanB0 = airFanTable(0x10, 0x20, 0x30, 0, 0);
  static constexpr auto kFanC7 = airFanTable(0x10, 0x20, 0x50, 0, 0);
  static constexpr auto kDisplay = airDirTable(3, 2, 1, 0, 0);
  Group698 b{}, c{}, t{};
  b[3] = 0x50;
  c[3] = 0x70;
  b[4] = c[4] = 2;
  const bool ver = airOn(s.wind_ver), hor = airOn(s.wind_hor);
  int b0 = kFanB0(s.wind_amount);
  c[7] = kFanC7(s.wind_amount);
  if (ver) {
    b0 |= 0x40;
    b[5] = 1;
    c[7] = static_cast<u8>(c[7] + 0x10);
  }
  if (hor) {
    b[5] = static_cast<u8>(b[5] + 0x10);
    if (s.wind_ver == 0) {
      b0 += 0x40;
      c[7] = 0x10;
    }
  }
  if ((s.current_key == airkey::kWindHor && s.wind_hor == 0) || (s.current_key == airkey::kWindVer && s.wind_ver == 0))
    b0 += 0xC0;
  if (airOn(s.fresh_air)) {
    b[3] = 0x51;
    c[3] = 0x71;
  }
  b[2] = static_cast<u8>((airOn(s.light) ? 0x20 : 0) + (airOn(s.super_mode) && (s.mode == 3 || s.mode == 4) ? 0x10 : 0) +
                         (airOn(s.aid_hot) && s.mode >= 2 && s.mode <= 4 ? 0x80 : 0));
  b[6] = kDisplay(s.temp_disp);
  b[1] = static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  int n = 0;
  switch (s.mode) {
    case 0: b[1] = 9; b0 += 8; n = 0xB0; break;
    case 1: b0 += 11; n = ((s.temp + 5) % 16) * 16; break;
    case 2: b0 = 0x1A; n = ((s.temp + 4) % 16) * 16; break;
    case 3: b0 += 12; n = ((s.temp + 6) % 16) * 16; break;
    case 4: b0 += 9; n = ((s.temp + 3) % 16) * 16; break;
    default: break;
  }
  b[0] = static_cast<u8>(b0);
  c[0] = b[0];
  c[1] = b[1];
  c[2] = b[2];
  b[8] = static_cast<u8>((b[5] & 0xF0) + n);
  c[8] = static_cast<u8>(n + (c[7] & 0xF0));
  if (s.power == 0) {
    b[0] = static_cast<u8>(b[0] - 8);
    c[0] = static_cast<u8>(c[0] - 8);
    b[8] = static_cast<u8>(b[8] - 0x80);
    c[8] = static_cast<u8>(c[8] - 0x80);
  }
  const int64_t m = airTimer(s);
  if (m > 0) {
    if (m % 60 != 0) b[1] = static_cast<u8>(b[1] + 0x10);
    b[1] = airLow8(b[1] + 0x20 * (m / 600) + 0x80);
    b[2] = airLow8(b[2] + (m / 60) % 10);
    c[1] = b[1];
    c[2] = b[2];
    b[8] = static_cast<u8>((b[5] & 0xF0) + 16 * sum0to4(b) + 0x80);
    c[8] = static_cast<u8>((c[7] & 0xF0) + 16 * sum0to4(c) + 0x80);
    t = {b[0], b[1], b[2], 0x60, 2, 0, 0, 0, 0};
    if (s.power != 0) {
      t[6] = airLow8((m % 16) * 16);
      t[7] = airLow8(m / 16);
      t[8] = airLow8(16 * (sum0to4(t) + m % 16 + (m / 256) % 16) + 0x81);
    } else {
      t[5] = airLow8(m);
      t[6] = airLow8(m / 256);
      t[8] = airLow8(16 * (sum0to4(t) + (m / 16) % 16 + (m / 4096) % 16) + 0x82);
    }
  }
  struct Key698 {
    u8 b0, b1, l;
  };
  static constexpr std::array<Key698, 4> kKeys = {{{0x00, 0x09, 0x30}, {0x08, 0x09, 0xB0}, {0x09, 0x0A, 0xD0},
                                                   {0x0C, 0x06, 0xC0}}};
  if (const AirKeyFrame k = airKeyFrame(s); k != AirKeyFrame::None) {
    const Key698& key = kKeys[static_cast<size_t>(k) - 1];
    b = {key.b0, key.b1, 0x20, 0x50, 2, 0, 0x20, 0, static_cast<u8>(key.l + 0x20)};
    c = {key.b0, key.b1, 0x20, 0x70, 2, 0, 0, 0, key.l};
  }
  addPair698(out, b);
  if (m > 0) addPair698(out, t);
  addPair698(out, c);
}

// 680: A (lead), B (no lead), then C (lead) and D (no lead); each closed by a
// mark, with 19992 between the frames of a pair and 40228 between the pairs.
constexpr AirFrameTiming kPairLead = AirFrameTiming::markFirst(8980, 4490, 641, 561, 1658, 641);
constexpr AirFrameTiming kPairNoLead = AirFrameTiming::markFirst(0, 0, 641, 561, 1658, 641);

constexpr AirTimingProfile timingPairs(int32_t pairGap) {
  AirTimingProfile p = AirTimingProfile::single(kPairLead).thenFrame(kPairNoLead).thenFrame(kPairLead).thenFrame(kPairNoLead);
  p.gaps = {19992, pairGap, 19992, pairGap, 19992};
  p.gapCount = 5;
  return p;
}

constexpr auto kTiming682 = AirTimingProfile::single(AirFrameTiming::markFirst(9000, 4500, 632, 562, 1654, 632));

}  // namespace

void registerThirtyFiveBitProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(66, &build66, kTiming66, 0));
  for (const GroupMember& m : kGroupMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildGroup, m), m.timing, 0));
  r.add(airProtocol(148, &build148, kTiming148, 0));
  r.add(airProtocol(680, &build680, timingPairs(40228), 37400));
  r.add(airProtocol(682, &build682, kTiming682));
  r.add(airProtocol(698, &build698, timingPairs(40198)));
}

}  // namespace ir
