// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 35, 36, 365 and 367: four bytes behind a fixed
// first byte (C0 or 0C), closed by the complement of the byte sum. Least
// significant bit first; space-first bits except in 367.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct C0Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0;
  bool powerAdds80;        // every power press computed from the state sets b1 bit 7
  bool powerOnFrame;       // power 1 has a key frame of its own
  AirKeyBytes<2> keys;     // b1 b2
  AirTable<5> fan = airFanTable(1, 2, 3, 0, 0);  // b1 bits 4-5
};

constexpr AirTimingProfile c0Timing(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                    int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr std::array<C0Member, 4> kC0Members = {{
    {35, c0Timing(8712, 4665, 560, 726, 1747, 569, 590), 0xC0, true, false,
     {{0x80, 0x17}, {0x00, 0x00}, {0x01, 0x1A}, {0x04, 0x18}}},
    {36, c0Timing(8326, 4230, 637, 621, 1519, 616, 641), 0x0C, false, true,
     {{0x80, 0x17}, {0x80, 0x19}, {0x01, 0x1A}, {0x04, 0x16}}},
    {365, c0Timing(8326, 4230, 637, 621, 1519, 616, 641), 0xC0, true, true,
     {{0x80, 0x17}, {0x80, 0x19}, {0x01, 0x1A}, {0x04, 0x18}}, airFanTable(3, 2, 1, 0, 0)},
    {367, AirTimingProfile::single(AirFrameTiming::markFirst(8712, 4665, 570, 726, 1747, 570)), 0xC0, true, false,
     {{0x80, 0x17}, {0x00, 0x00}, {0x01, 0x1A}, {0x04, 0x18}}, airFanTable(3, 2, 1, 0, 0)},
}};

void buildC0(const C0Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  AirFrame& f = out.add(4 * 8);
  f[0] = m.b0;
  f[1] = static_cast<u8>(((m.fan(s.wind_amount) & 0x3u) << 4) | (kMode(s.mode) & 0x7u));
  f[2] = static_cast<u8>(0x10 + airClamp(s.temp, 16, 30) - 16);
  AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::PowerOn && !m.powerOnFrame) k = AirKeyFrame::None;
  // Key-frame bytes are sent as listed; the power bit only marks frames
  // computed from the state.
  if (!airPutKeyFrame(f, 1, m.keys, k) && m.powerAdds80 && s.current_key == airkey::kPower)
    f[1] = static_cast<u8>(f[1] + 0x80u);
  f[3] = airNot(airByteSum(f, 0, 2));
}

}  // namespace

void registerHeaderC0CheckProtocols(AirProtocolRegistry& r) {
  for (const C0Member& m : kC0Members) r.add(airProtocol(m.id, airMemberBuilder(&buildC0, m), m.timing, 0));
}

}  // namespace ir
