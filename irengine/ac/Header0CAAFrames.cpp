// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 432 and 446: five bytes, mode nibble over 0x0C,
// fan and temperature, then 0C, a constant and AA. Least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header0CAAMember {
  uint16_t id;
  AirTable<5> mode;  // b0 high nibble
  int tempOffset;    // code = clamp(temp, 16, 30) - offset
  u8 b3;
  AirKeyBytes<2> keys;  // b0 b1
  AirTimingProfile timing;
};

constexpr std::array<Header0CAAMember, 2> kMembers = {{
    {432, airModeTable(12, 10, 9, 11, 8, 0), 15, 0x00, {{0x43, 0x09}, {0xC3, 0x0B}, {0x8C, 0x0B}, {0xBC, 0x07}},
     AirTimingProfile::single(AirFrameTiming::markFirst(8784, 4466, 540, 540, 1700, 540))},
    {446, airModeTable(12, 10, 9, 11, 8, 8), 16, 0x10, {{0x43, 0x03}, {0xC3, 0x03}, {0x8C, 0x0A}, {0xBC, 0x06}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(8784, 4430, 560, 540, 1672, 540, 560))},
}};

void build0CAA(const Header0CAAMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 3, 0, 0);
  AirFrame& f = out.add(5 * 8);
  f[0] = static_cast<u8>((m.mode(s.mode) << 4) | 0x0C);
  f[1] = static_cast<u8>((kFan(s.wind_amount) << 4) | (airClamp(s.temp, 16, 30) - m.tempOffset));
  f[2] = 0x0C;
  f[3] = m.b3;
  f[4] = 0xAA;
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

}  // namespace

void registerHeader0CAAProtocols(AirProtocolRegistry& r) {
  for (const Header0CAAMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&build0CAA, m), m.timing));
}

}  // namespace ir
