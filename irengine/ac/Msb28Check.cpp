// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 156: 28 bits sent most significant bit first, three
// bytes and a 4-bit check (the sum of the nibbles of b1 and b2, modulo 16).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr auto kTiming156 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8249, 4106, 539, 590, 1404, 518, 539).msbFirst());
constexpr AirKeyBytes<2> kKeys156 = {{0xC0, 0x05}, {0x03, 0x25}, {0x00, 0xB5}, {0x04, 0x75}};  // b1 b2
constexpr std::array<u8, 2> kWindDirKey156 = {0x10, 0x00};

void build156(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x03, 0x03, 0x01, 0x04, 0x00, 0x00);
  static constexpr AirTable<5> kFan = {{kAirOther, 2, 4, kAirOther, 5}, 0};
  AirFrame& f = out.add(28);
  f[0] = 0x88;
  f[1] = kMode(s.mode);
  f[2] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 15) << 4) | kFan(s.wind_amount));
  if (!airPutKeyFrame(f, 1, kKeys156, airKeyFrame(s)) && s.current_key == airkey::kWindDir)
    airPut(f, 1, kWindDirKey156);
  f[3] = static_cast<u8>(airNibbleSum(f, 1, 2) & 0x0Fu);
}

}  // namespace

void registerMsb28CheckProtocols(AirProtocolRegistry& r) { r.add(airProtocol(156, &build156, kTiming156, 0)); }

}  // namespace ir
