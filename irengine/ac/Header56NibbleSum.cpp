// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 185: fifteen bytes led by 56, closed by the nibble
// sum of the bytes before it. Space-first bits, least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr auto kTiming185 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8100, 4100, 580, 460, 1550, 580, 580));

// b1, b4, b5 and the check byte b14 of each key frame.
constexpr AirKeyBytes<4> kKeys185 = {{0x79, 0x50, 0xC0, 0x5A},
                                     {0x65, 0x50, 0x00, 0x49},
                                     {0x76, 0x20, 0x00, 0x48},
                                     {0x72, 0x50, 0x00, 0x47}};

constexpr std::array<u8, 6> kTail185 = {0x0C, 0x00, 0x0C, 0x14, 0x05, 0x0C};  // b8..b13

void build185(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x50, 0x50, 0x30, 0x50, 0x20, 0x00);
  static constexpr auto kFan = airFanTable(2, 3, 1, 0, 0);
  AirFrame& f = out.add(15 * 8);
  f[0] = 0x56;
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[4] = static_cast<u8>(kMode(s.mode) + kFan(s.wind_amount));
  if (s.current_key == airkey::kPower && s.power == 0)
    f[5] = 0xC0;
  else if (s.current_key == airkey::kWindDir)
    f[5] = 0x02;
  airPut(f, 8, kTail185);
  f[14] = airNibbleSum(f, 0, 13);
  if (const auto* key = kKeys185.of(airKeyFrame(s))) {
    f[1] = (*key)[0];
    f[4] = (*key)[1];
    f[5] = (*key)[2];
    f[14] = (*key)[3];
  }
}

}  // namespace

void registerHeader56NibbleSumProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(185, &build185, kTiming185, 0));
}

}  // namespace ir
