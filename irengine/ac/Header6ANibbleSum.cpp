// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 349, 376 and 380: nine bytes led by 6A, closed by
// 16 plus the nibble sum of b1..b7. Space-first bits, least significant bit
// first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header6AMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2;
  int heatB2;          // b2 in mode 3, -1: b2
  int autoTempLess;    // subtracted from b1 in mode 0
  AirTable<5> mode;    // b4 bits 4-7, as a byte
  u8 swingDir0;        // swing code of wind_dir 0
  bool keysSetB2;
  AirKeyBytes<5> keys; // b1 b2 b4 b5 and the check b8, as listed
};

constexpr AirTimingProfile timing6A(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                    int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr auto kModeA = airModeTable(0x40, 0x40, 0x30, 0x10, 0x20, 0x00);

constexpr std::array<Header6AMember, 3> kHeader6AMembers = {{
    {349, timing6A(8005, 4150, 560, 433, 1464, 540, 564), 0x54, -1, 0, kModeA, 0, false,
     {{0x6D, 0x54, 0x40, 0x43, 0x37},
      {0x6F, 0x54, 0x40, 0x83, 0x3D},
      {0x76, 0x54, 0x20, 0x83, 0x33},
      {0x72, 0x54, 0x10, 0x83, 0x2E}}},
    {376, timing6A(7977, 4181, 461, 461, 1354, 514, 534), 0x5B, 0x41, 4,
     airModeTable(0x20, 0x00, 0x30, 0x10, 0x20, 0x00), 8, true,
     {{0x6F, 0x5B, 0x20, 0x43, 0x3E},
      {0x71, 0x5B, 0x20, 0x83, 0x35},
      {0x76, 0x5B, 0x20, 0x83, 0x3A},
      {0x72, 0x41, 0x10, 0x83, 0x2A}}},
    {380, timing6A(7977, 4111, 588, 588, 1826, 564, 588), 0x55, -1, 0, kModeA, 0, false,
     {{0x6B, 0x55, 0x40, 0x43, 0x36},
      {0x6D, 0x55, 0x40, 0x83, 0x3C},
      {0x76, 0x55, 0x20, 0x83, 0x34},
      {0x72, 0x55, 0x10, 0x83, 0x2F}}},
}};

void buildHeader6A(const Header6AMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 3, 2, 0, 0);
  AirFrame& f = out.add(9 * 8);
  f[0] = 0x6A;
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92 - (s.mode == 0 ? m.autoTempLess : 0));
  f[2] = (s.mode == 3 && m.heatB2 >= 0) ? static_cast<u8>(m.heatB2) : m.b2;
  f[4] = static_cast<u8>(m.mode(s.mode) | kFan(s.wind_amount));
  const AirTable<4> swing = airDirTable(m.swingDir0, 2, 3, 4, 0);
  f[5] = static_cast<u8>(0x80u | swing(s.wind_dir));
  f[8] = static_cast<u8>(16u + airNibbleSum(f, 1, 7));
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    f[1] = (*key)[0];
    if (m.keysSetB2) f[2] = (*key)[1];
    f[4] = (*key)[2];
    f[5] = (*key)[3];
    f[8] = (*key)[4];
  }
}

}  // namespace

void registerHeader6ANibbleSumProtocols(AirProtocolRegistry& r) {
  for (const Header6AMember& m : kHeader6AMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader6A, m), m.timing, 0));
}

}  // namespace ir
