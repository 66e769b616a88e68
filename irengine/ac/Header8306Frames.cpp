// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 168, 169, 258, 281, 353, 354 and 355: frames led
// by 83 06, then the fan byte, a temperature/mode byte and zero bits. Least
// significant bit first, space-first bits except in 353; 169 and 355 send
// four bytes and six 0 bits.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header8306Member {
  uint16_t id;
  AirTimingProfile timing;
  int bits;
  AirTable<5> fan;
  int tempFloor, tempCeil;   // temperature nibble: clamp(temp, floor, ceil) - floor
  bool powerAnyValue;        // one power frame for every power value
  AirKeyBytes<2> keys;       // b2 b3
  bool powerAbove1Fan4 = false;  // power key with power above 1: b2 = fan code | 4
  bool autoDirLow = false;       // mode 0: b3 = temperature code << 4 | a value by wind_dir
};

constexpr AirTimingProfile timing8306(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                      int32_t s1, int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr auto kFanDown = airFanTable(3, 2, 1, 0, 0);

constexpr std::array<Header8306Member, 7> kHeader8306Members = {{
    {168, timing8306(8815, 4379, 588, 511, 1542, 568, 588), 48, kFanDown, 16, 30, false,
     {{0x04, 0xC1}, {0x04, 0xA1}, {0x00, 0xA2}, {0x00, 0x60}}},
    {169, timing8306(8811, 4379, 564, 540, 1566, 540, 543), 38, kFanDown, 16, 30, false,
     {{0x04, 0xA1}, {0x04, 0x81}, {0x00, 0xA2}, {0x00, 0x60}}},
    {258, timing8306(8759, 4373, 588, 511, 1560, 588, 588), 56, airFanTable(1, 2, 3, 0, 0), 18, 30, true,
     {{0x04, 0xB1}, {0x04, 0xB1}, {0x00, 0x82}, {0x00, 0x40}}},
    {281, timing8306(8815, 4379, 588, 511, 1542, 568, 568), 48, airFanTable(1, 2, 3, 0, 0), 18, 30, false,
     {{0x04, 0x31}, {0x04, 0x51}, {0x00, 0x82}, {0x00, 0x40}}, true},
    {353, AirTimingProfile::single(AirFrameTiming::markFirst(8808, 4430, 589, 511, 1653, 589)), 40,
     airFanTable(1, 2, 3, 0, 0), 18, 30, true, {{0x04, 0xC1}, {0x04, 0xC1}, {0x00, 0x82}, {0x00, 0x40}}},
    {354, timing8306(8568, 4368, 588, 511, 1560, 568, 588), 56, airFanTable(5, 6, 7, 4, 0), 18, 30, false,
     {{0x00, 0xC1}, {0x04, 0xC1}, {0x04, 0x82}, {0x04, 0x40}}},
    {355, timing8306(8782, 4403, 536, 565, 1602, 515, 536), 38, airFanTable(1, 2, 3, 0, 0), 18, 30, true,
     {{0x04, 0xC1}, {0x04, 0xC1}, {0x00, 0x82}, {0x00, 0x40}}, false, true},
}};

// Low bits of b3 in mode 0 by wind_dir (autoDirLow members).
constexpr auto kAutoDirLow = airDirTable(0x91, 0xC1, 0xC1, 0x51, 0x01);

void buildHeader8306(const Header8306Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(1, 4, 3, 0, 2, 0);
  AirFrame& f = out.add(m.bits);
  f[0] = 0x83;
  f[1] = 0x06;
  f[2] = static_cast<u8>(m.fan(s.wind_amount) + (s.current_key == airkey::kWindDir ? 0x80u : 0u));
  const unsigned tempCode = static_cast<unsigned>(airClamp(s.temp, m.tempFloor, m.tempCeil) - m.tempFloor);
  f[3] = static_cast<u8>((tempCode << 4) | (kMode(s.mode) & 0x0Fu));
  if (m.autoDirLow && s.mode == 0) f[3] = static_cast<u8>((tempCode << 4) | kAutoDirLow(s.wind_dir));
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerAnyValue && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  if (!airPutKeyFrame(f, 2, m.keys, k) && m.powerAbove1Fan4 && s.current_key == airkey::kPower)
    f[2] = static_cast<u8>(m.fan(s.wind_amount) | 4u);
}

}  // namespace

void registerHeader8306Protocols(AirProtocolRegistry& r) {
  for (const Header8306Member& m : kHeader8306Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader8306, m), m.timing, 0));
}

}  // namespace ir
