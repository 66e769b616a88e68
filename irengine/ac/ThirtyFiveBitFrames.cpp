// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a 35-bit frame (66, 147, 149, 267, 268, 337:
// four bytes and three fixed bits) and the 52-bit relative 148 (six bytes and four
// fixed bits). Mark-first bits, least significant bit first, closed by a
// trailer mark as long as the bit mark.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr AirTimingProfile markTiming(int32_t leadMark, int32_t leadSpace, int32_t bitMark, int32_t s0, int32_t s1) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(leadMark, leadSpace, bitMark, s0, s1, bitMark));
}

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

constexpr auto kTiming66 = markTiming(9020, 4608, 627, 585, 1709);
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
    {147, markTiming(8941, 4593, 549, 557, 1709), kModeA, kFanUp, AutoB1::OrByFan,
     {{0x9, 0xB, 0xD, kAirOther, 0x7}, 0x0}, {0x40, 0x08}, kBits000,
     {{0x00, 0x06}, {0x08, 0x08}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {149, markTiming(9020, 4608, 627, 585, 1709), kModeA, kFanUp, AutoB1::ByDirFan, kNone, {0x00, 0x50}, kBits010,
     {{0x40, 0x03}, {0x48, 0x05}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {267, markTiming(8791, 4524, 549, 557, 1682), airModeTable(0x8, 0xA, 0xA, 0xB, 0x9, 0x0), kFanDown,
     AutoB1::Fixed, fixedB1(0x02), {0x40, 0x08}, kBits000, {{0x00, 0x03}, {0x08, 0x05}, {0x09, 0x0A}, {0x0B, 0x06}}},
    {268, markTiming(8791, 4534, 549, 557, 1692), airModeTable(0x8, 0xB, 0xA, 0xC, 0x9, 0x0), kFanDown,
     AutoB1::Fixed, fixedB1(0x0C), {0x00, 0x50}, kBits010, {{0x00, 0x03}, {0x08, 0x05}, {0x09, 0x0A}, {0x0C, 0x06}}},
    {337, markTiming(8945, 4500, 549, 568, 1686), airModeTable(0x8, 0xA, 0xA, 0xB, 0x9, 0x0), kFanDown,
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

constexpr auto kTiming148 = markTiming(8943, 4593, 549, 557, 1737);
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

}  // namespace

void registerThirtyFiveBitProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(66, &build66, kTiming66, 0));
  for (const GroupMember& m : kGroupMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildGroup, m), m.timing, 0));
  r.add(airProtocol(148, &build148, kTiming148, 0));
}

}  // namespace ir
