// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 747: thirteen bytes led by AA 5A CF 10, least
// significant bit first, closed by a check built from the XOR of the
// nibbles of b1..b11.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// 0x11 XOR 16 x X, X the XOR of both nibbles of each of bytes from..to.
u8 nibbleXorCheck(const AirFrame& f, int from, int to) {
  unsigned x = 0;
  for (int i = from; i <= to; ++i) {
    const u8 b = f[static_cast<size_t>(i)];
    x ^= (b & 0x0Fu) ^ (b >> 4);
  }
  return static_cast<u8>(0x11u ^ ((x & 0x0Fu) << 4));
}

void build747(const air_state& s, AirFrames& out) {
  static constexpr std::array<u8, 13> kStart = {0xAA, 0x5A, 0xCF, 0x10, 0x00, 0x31, 0x00,
                                                0x00, 0x08, 0x80, 0x00, 0xF0, 0x01};
  static constexpr auto kFan = airFanTable(0x30, 0x50, 0x70, 0x20, 0x00);
  // b4..b8, b11 and the check b12 of the key frames.
  static constexpr std::array<u8, 7> kKeyPositions = {4, 5, 6, 7, 8, 11, 12};
  static constexpr AirKeyBytes<7> kKeys = {{0x00, 0x21, 0x20, 0x00, 0x08, 0xF0, 0x21},
                                           {0x00, 0x11, 0x20, 0x00, 0x08, 0xF0, 0x11},
                                           {0x09, 0x31, 0x22, 0x00, 0x08, 0xF0, 0x81},
                                           {0x05, 0x31, 0x21, 0x00, 0x08, 0xF0, 0x71}};
  AirFrame& f = out.add(kStart);
  if (s.current_key == airkey::kWindDir) f[8] = 0x0F;
  f[6] = kFan(s.wind_amount);
  f[4] = static_cast<u8>(airClamp(s.temp, 18, 30) - 17);
  switch (s.mode) {
    case 0: f[4] = 0; break;
    case 1:
      f[6] = 0x34;
      f[4] = 0;
      break;
    case 2:
      f[6] = static_cast<u8>(f[6] | 3);
      f[4] = 0;
      break;
    case 3: f[6] = static_cast<u8>(f[6] | 1); break;
    case 4: f[6] = static_cast<u8>(f[6] | 2); break;
    default: break;
  }
  if (airOn(s.comfort)) {
    f[5] = 0x61;
    f[7] = 0x08;
    f[11] = 0xF2;
  }
  if (const int64_t t = airTimer(s); t > 0) {
    // Half hours, at least one and at most 24.
    const int64_t q = t <= 29 ? 1 : (t <= 749 ? t / 30 : 24);
    f[5] = 0x81;
    f[10] = (q & 1) != 0 ? 30 : 0;
    f[7] = static_cast<u8>(q / 2 | (s.power == 1 ? 0x80 : 0xC0));
  } else if (s.current_key == airkey::kComfort && s.comfort == 0) {
    f[5] = 0x71;
    f[7] = 0x08;
  }
  f[12] = nibbleXorCheck(f, 1, 11);
  if (const auto* v = kKeys.of(airKeyFrame(s))) airPutAt(f, kKeyPositions, *v);
}

}  // namespace

void registerHeaderAA5ANibbleXorProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(747, &build747,
                    AirTimingProfile::single(AirFrameTiming::markFirst(3888, 1808, 500, 445, 1366, 500))));
}

}  // namespace ir
