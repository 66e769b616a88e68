// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 761: three 4-byte groups without a lead, most
// significant bit first: 0F A B C, then 10 and the complements of A, B and
// C, then the first group again, each closed by a mark and a long space.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

void build761(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xEF, 0xCF, 0xAF, 0xFF, 0x0F);
  // A, B and C of the key frames.
  static constexpr AirKeyBytes<3> kKeys = {{0xFF, 0xFF, 0xFD}, {0xFF, 0xFF, 0xFE}, {0x6D, 0xFF, 0xFC}, {0xAE, 0xFF, 0xFC}};
  // The temperature code (16 - temp) mod 16 in bits 4-7.
  u8 a = static_cast<u8>(((16 - airClamp(s.temp, 18, 32)) & 0x0F) << 4);
  switch (s.mode) {
    case 0: a = 0xFF; break;
    case 1: a = 0xEB; break;
    case 2: a = 0xEC; break;
    case 3: a = static_cast<u8>(a + 14); break;
    case 4: a = static_cast<u8>(a + 13); break;
    default: break;
  }
  u8 b = kFan(s.wind_amount);
  if (s.current_key == airkey::kMode && s.mode == 1) b = 0xEF;
  u8 c = s.current_key == airkey::kWindVer ? 0x8C : 0xFC;
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    a = (*v)[0];
    b = (*v)[1];
    c = (*v)[2];
  } else if (s.current_key == airkey::kPowerSaving) {
    a = 0xFF;
    b = 0xBF;
    c = static_cast<u8>((c & 0xF0) | 4 | (airOn(s.power_saving) ? 1 : 0));
  }
  const std::array<u8, 4> g1 = {0x0F, a, b, c};
  out.add(g1);
  out.add(std::array<u8, 4>{0x10, airNot(a), airNot(b), airNot(c)});
  out.add(g1);
}

}  // namespace

void registerLeadlessMsbGroupProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(
      761, &build761,
      AirTimingProfile::single(AirFrameTiming::markFirst(0, 0, 500, 1589, 3710, 500).msbFirst()).withGap(20000)));
}

}  // namespace ir
