// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 45 and 47: one 12-byte frame opening AA, closed
// by the byte sum, sent once, least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 12 bytes, byte sum (45, 47) -------------------------------------------

struct Sum12Member {
  uint16_t id;
  uint32_t carrier;
  u8 b1Base;
  u8 b2;
  bool directionFlagOnly;  // b5 is 01 for wind_dir 1..3, and no power information
};

constexpr std::array<Sum12Member, 2> kSum12Members = {{
    {45, 0, 0x00, 0x20, false},
    {47, 39200, 0x80, 0x60, true},
}};
constexpr auto kTiming12 =
    AirTimingProfile::single(AirFrameTiming::markFirst(2961, 4264, 454, 509, 1540, 454));

void buildSum12(const Sum12Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 3, 0, 0);
  static constexpr auto kMode = airModeTable(5, 4, 3, 1, 2);
  AirFrame& f = out.add(12 * 8);
  f[0] = 0xAA;
  f[1] = static_cast<u8>(m.b1Base + (s.temp < 16 ? 0 : (s.temp > 30 ? 0xE : s.temp - 16)));
  f[2] = m.b2;
  f[3] = 0x00;
  f[4] = static_cast<u8>((kFan(s.wind_amount) & 0x3) | ((kMode(s.mode) & 0x7) << 4));
  if (m.directionFlagOnly) {
    f[5] = (s.wind_dir >= 1 && s.wind_dir <= 3) ? 0x01 : 0x00;
  } else {
    const bool off = s.current_key == airkey::kPower && s.power == 0;
    f[5] = static_cast<u8>((off ? 0x40 : 0x80) + airDirTable(1, 2, 3, 4, 0)(s.wind_dir));
  }
  f[11] = airByteSum(f, 0, 10);
}

}  // namespace

void registerChecksumFrameProtocols(AirProtocolRegistry& r) {
  for (const Sum12Member& m : kSum12Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSum12, m), kTiming12, m.carrier));
}

}  // namespace ir
