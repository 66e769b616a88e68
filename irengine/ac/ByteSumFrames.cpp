// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 454: five bytes from 0x40 closed by the
// complement of b0 + b1 + b2, then AE. Space-first bits, least significant
// first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 454 -------------------------------------------------------------------

constexpr auto kTiming454 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8784, 4475, 585, 787, 1710, 565, 565));
constexpr AirKeyBytes<2> kKeys454 = {{0x80, 0x1B}, {0x80, 0x1B}, {0x01, 0x1A}, {0x04, 0x16}};  // b1 b2

void build454(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0x00, 0x00);
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  const bool swingKey = s.current_key == airkey::kWindDir;
  AirFrame& f = out.add(5 * 8);
  f[0] = swingKey ? 0x50 : 0x40;
  f[1] = swingKey ? 0xAF : static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[2] = static_cast<u8>(0x10 | (airClamp(s.temp, 16, 30) - 16));
  airPutKeyFrame(f, 1, kKeys454, airKeyFrameAnyPower(s));
  f[3] = airNot(airByteSum(f, 0, 2));
  f[4] = 0xAE;
}

}  // namespace

void registerByteSumFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(454, &build454, kTiming454));
}

}  // namespace ir
