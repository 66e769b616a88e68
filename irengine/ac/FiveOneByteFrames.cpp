// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols sending five one-byte frames (18, 27, F0, a
// temperature byte and a mode byte), each behind its own lead, most
// significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct FiveMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 swingAdd;  // added to the temperature byte for wind_dir 0
};

constexpr AirTimingProfile fiveTiming(int32_t space1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(1020, 10830, 1023, 2952, space1, 998, 1023).msbFirst())
      .withGap(39968);
}

constexpr std::array<FiveMember, 2> kMembers = {{
    {289, fiveTiming(6987), 0x10},
    {369, fiveTiming(6828), 0x20},
}};

void buildFive(const FiveMember& m, const air_state& s, AirFrames& out) {
  u8 temp = static_cast<u8>(0x80 + airClamp(s.temp, 16, 30) - 16 + (s.wind_dir == 0 ? m.swingAdd : 0));
  u8 mode = static_cast<u8>(AirTable<5>{{0x50, 0x60, 0x70, 0x00, 0x40}, 0}(s.wind_amount) |
                            airModeTable(2, 2, 3, 6, 2)(s.mode));
  // Temperature and mode bytes of the key frames.
  static constexpr AirKeyBytes<2> kKeys = {{0x8C, 0x40}, {0x8A, 0x42}, {0x8A, 0x42}, {0x86, 0x46}};
  if (const auto* bytes = kKeys.of(airKeyFrame(s))) {
    temp = (*bytes)[0];
    mode = (*bytes)[1];
  }
  for (u8 b : {u8{0x18}, u8{0x27}, u8{0xF0}, temp, mode}) out.add(std::array<u8, 1>{b});
}

}  // namespace

void registerFiveOneByteFrameProtocols(AirProtocolRegistry& r) {
  for (const FiveMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildFive, m), m.timing));
}

}  // namespace ir
