// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a short lead mark and a 52-bit frame: six
// bytes and a 4-bit check, most significant bit first, space-first bits, and
// a gap with a lone end mark (93 adds three 0 bits after it).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct ShortLeadMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0;               // b0 of every frame but a power-off press
  u8 b0Off;            // b0 of a power-off press
  std::array<u8, 3> b1to3;
  AirTable<5> fan;     // b4 by wind_amount
  bool fanDirZeroPlus4;
  AirTable<5> mode;    // high nibble of b5
  bool autoWholeB5;    // auto mode makes b5 0D
  bool windDirKeyAdds80;
  AirKeyBytes<2> keys;  // b4 b5
};

constexpr AirTimingProfile shortLead(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                     int32_t m0, int32_t m1, int32_t gap, int32_t endMark) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1).msbFirst())
      .withEnd(gap, endMark);
}

constexpr auto kMode93 = airModeTable(0x0, 0x4, 0x3, 0x2, 0x1, 0x0);
constexpr auto kFan161 = airFanTable(2, 1, 3, 0, 0);
constexpr std::array<u8, 3> kZero3 = {0x00, 0x00, 0x00};

constexpr std::array<ShortLeadMember, 4> kMembers = {{
    {93, shortLead(565, 3470, 516, 488, 1543, 491, 516, 3600, 491).withTail(3, 0), 0x83, 0x80, {0x00, 0xB8, 0x18},
     airFanTable(3, 2, 1, 0, 0), false, kMode93, false, true,
     {{0x00, 0x08}, {0x00, 0x06}, {0x00, 0x1A}, {0x00, 0x26}}},
    {161, shortLead(523, 3581, 445, 585, 1545, 445, 445, 3476, 445), 0x83, 0x80, kZero3, kFan161, true, kMode93, true,
     false, {{0x04, 0x08}, {0x04, 0x06}, {0x00, 0x1A}, {0x00, 0x26}}},
    {177, shortLead(566, 3432, 489, 540, 1472, 445, 485, 3376, 489), 0x03, 0x00, kZero3, kFan161, true, kMode93, false,
     false, {{0x00, 0x01}, {0x00, 0x03}, {0x00, 0x1A}, {0x00, 0x26}}},
    {229, shortLead(523, 3363, 471, 942, 1409, 471, 471, 3273, 471), 0x83, 0x80, kZero3,
     airFanTable(0xF1, 0xF3, 0xF2, 0xF0, 0xF0), true, airModeTable(0x0, 0x3, 0x4, 0x2, 0x1, 0x0), false, false,
     {{0xF0, 0x03}, {0xF0, 0x05}, {0xF0, 0x1A}, {0xF0, 0x26}}},
}};

void buildShortLead(const ShortLeadMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(52);
  const bool off = s.current_key == airkey::kPower && s.power == 0;
  f[0] = off ? m.b0Off : m.b0;
  airPut(f, 1, m.b1to3);
  f[4] = static_cast<u8>(m.fan(s.wind_amount) + (m.fanDirZeroPlus4 && s.wind_dir == 0 ? 4 : 0));
  const unsigned t16 = static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16);
  f[5] = static_cast<u8>((m.mode(s.mode) << 4) | t16);
  if (m.autoWholeB5 && s.mode == 0) f[5] = 0x0D;
  if (m.windDirKeyAdds80 && s.current_key == airkey::kWindDir) f[5] = static_cast<u8>(f[5] + 0x80);
  airPutKeyFrame(f, 4, m.keys, airKeyFrame(s));
  // The check nibble: 15 minus the low four bits of the nibble sum of b0..b5.
  f[6] = static_cast<u8>(0x0F - (airNibbleSum(f, 0, 5) & 0x0F));
}

}  // namespace

void registerShortLead52Protocols(AirProtocolRegistry& r) {
  for (const ShortLeadMember& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildShortLead, m), m.timing, 0));
}

}  // namespace ir
