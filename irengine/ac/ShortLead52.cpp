// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a short lead and a 52-bit frame: six bytes
// and a 4-bit check (15 minus the nibble sum of b0..b5), most significant bit
// first, then a gap with a lone end mark and, for some, three 0 bits after it.
// Space-first bits except in 387.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class FanRule : u8 {
  Plain,      // the fan code only
  Dir0Adds4,  // + 4 when wind_dir is 0
  KeyAdds,    // + 0x10 on power presses, + 0x30 (0x34 for wind_dir 0) on wind-direction presses
};

struct ShortLeadMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0;                // b0 of every frame but a power-off press
  u8 b0Off;             // b0 of a power-off press
  std::array<u8, 3> b1to3;
  AirTable<5> fan;      // b4 by wind_amount
  FanRule fanRule;
  AirTable<5> mode;     // high nibble of b5
  bool autoWholeB5;     // auto mode makes b5 0D
  bool autoOr6;         // auto mode ORs 6 into the temperature code
  bool windDirKeyAdds80;
  bool listedCheck;     // key frames send their check as listed
  AirKeyBytes<3> keys;  // b4 b5, and the check when listed
};

constexpr AirTimingProfile shortLead(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                     int32_t m0, int32_t m1, int32_t gap, int32_t endMark) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1).msbFirst())
      .withEnd(gap, endMark);
}

// Key frames listed as power on, power off, quick hot, quick cool.
constexpr AirKeyBytes<3> keys(std::array<u8, 3> on, std::array<u8, 3> off, std::array<u8, 3> qh,
                              std::array<u8, 3> qc) {
  return {off, on, qc, qh};
}

constexpr auto kMode93 = airModeTable(0x0, 0x4, 0x3, 0x2, 0x1, 0x0);
constexpr auto kFan161 = airFanTable(2, 1, 3, 0, 0);
constexpr auto kFan123 = airFanTable(1, 2, 3, 0, 0);
constexpr std::array<u8, 3> kZero3 = {0x00, 0x00, 0x00};

constexpr std::array<ShortLeadMember, 9> kMembers = {{
    {93, shortLead(565, 3470, 516, 488, 1543, 491, 516, 3600, 491).withTail(3, 0), 0x83, 0x80, {0x00, 0xB8, 0x18},
     airFanTable(3, 2, 1, 0, 0), FanRule::Plain, kMode93, false, false, true, false,
     {{0x00, 0x08}, {0x00, 0x06}, {0x00, 0x1A}, {0x00, 0x26}}},
    {161, shortLead(523, 3581, 445, 585, 1545, 445, 445, 3476, 445), 0x83, 0x80, kZero3, kFan161, FanRule::Dir0Adds4,
     kMode93, true, false, false, false, {{0x04, 0x08}, {0x04, 0x06}, {0x00, 0x1A}, {0x00, 0x26}}},
    {177, shortLead(566, 3432, 489, 540, 1472, 445, 485, 3376, 489), 0x03, 0x00, kZero3, kFan161, FanRule::Dir0Adds4,
     kMode93, false, false, false, false, {{0x00, 0x01}, {0x00, 0x03}, {0x00, 0x1A}, {0x00, 0x26}}},
    {229, shortLead(523, 3363, 471, 942, 1409, 471, 471, 3273, 471), 0x83, 0x80, kZero3,
     airFanTable(0xF1, 0xF3, 0xF2, 0xF0, 0xF0), FanRule::Dir0Adds4, airModeTable(0x0, 0x3, 0x4, 0x2, 0x1, 0x0), false,
     false, false, false, {{0xF0, 0x03}, {0xF0, 0x05}, {0xF0, 0x1A}, {0xF0, 0x26}}},
    {294, shortLead(510, 3282, 461, 540, 1443, 436, 461, 3250, 461).withTail(3, 0), 0x83, 0x80, kZero3, kFan123,
     FanRule::Plain, kMode93, false, false, true, true,
     keys({0x00, 0x02, 2}, {0x00, 0x04, 3}, {0x00, 0x26, 12}, {0x00, 0x1A, 9})},
    {378, shortLead(510, 3282, 461, 515, 1443, 461, 461, 3250, 461).withTail(3, 0), 0x83, 0x80, {0x00, 0x30, 0x00},
     kFan123, FanRule::Plain, kMode93, false, false, true, true,
     keys({0x00, 0x03, 14}, {0x00, 0x05, 15}, {0x00, 0x26, 9}, {0x00, 0x1A, 6})},
    {399, shortLead(542, 3282, 489, 540, 1443, 468, 481, 3200, 481).withTail(3, 0), 0x83, 0x80, {0x00, 0xB8, 0x18},
     kFan123, FanRule::Plain, kMode93, false, false, true, true,
     keys({0x00, 0x0F, 9}, {0x00, 0x05, 6}, {0x00, 0x26, 0}, {0x00, 0x1A, 13})},
    {335, shortLead(522, 3569, 445, 568, 1547, 445, 445, 3476, 445), 0x03, 0x00, kZero3, airFanTable(1, 3, 2, 0, 0),
     FanRule::Dir0Adds4, airModeTable(0, 3, 4, 2, 1), false, true, false, true,
     keys({0x00, 0x03, 9}, {0x00, 0x01, 14}, {0x00, 0x26, 4}, {0x00, 0x1A, 1})},
    {387,
     AirTimingProfile::single(AirFrameTiming::markFirst(2922, 880, 514, 433, 1518, 514).msbFirst()).withEnd(3888, 534),
     0x03, 0x02, kZero3, kFan123, FanRule::KeyAdds, kMode93, false, false, true, true,
     keys({0x10, 0x0B, 0}, {0x10, 0x09, 3}, {0x00, 0x26, 4}, {0x00, 0x1A, 1})},
}};

void buildShortLead(const ShortLeadMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(52);
  const bool off = s.current_key == airkey::kPower && s.power == 0;
  f[0] = off ? m.b0Off : m.b0;
  airPut(f, 1, m.b1to3);
  u8 fan = m.fan(s.wind_amount);
  if (m.fanRule == FanRule::Dir0Adds4 && s.wind_dir == 0) fan = static_cast<u8>(fan + 4);
  if (m.fanRule == FanRule::KeyAdds) {
    if (s.current_key == airkey::kPower) fan = static_cast<u8>(fan + 0x10);
    if (s.current_key == airkey::kWindDir) fan = static_cast<u8>(fan + (s.wind_dir == 0 ? 0x34 : 0x30));
  }
  f[4] = fan;
  int t16 = airClamp(s.temp, 16, 30) - 16;
  if (m.autoOr6 && s.mode == 0) t16 |= 6;
  f[5] = static_cast<u8>((m.mode(s.mode) << 4) | t16);
  if (m.autoWholeB5 && s.mode == 0) f[5] = 0x0D;
  if (m.windDirKeyAdds80 && s.current_key == airkey::kWindDir) f[5] = static_cast<u8>(f[5] + 0x80);
  const auto* key = m.keys.of(airKeyFrame(s));
  if (key != nullptr) {
    f[4] = (*key)[0];
    f[5] = (*key)[1];
  }
  f[6] = static_cast<u8>(0x0F - (airNibbleSum(f, 0, 5) & 0x0F));
  if (key != nullptr && m.listedCheck) f[6] = (*key)[2];
}

}  // namespace

void registerShortLead52Protocols(AirProtocolRegistry& r) {
  for (const ShortLeadMember& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildShortLead, m), m.timing, 0));
}

}  // namespace ir
