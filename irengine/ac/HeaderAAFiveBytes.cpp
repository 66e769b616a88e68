// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 298, 385, 386 and 402: five bytes led by AA and
// closed by the byte sum. Least significant bit first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class TempKind : u8 { None, Linear16, Decimal };

// One row per protocol: buildAAFive reads the frame data, and registration reads id and timing.
struct AAFiveMember {
  uint16_t id;
  AirTimingProfile timing;
  // b1PowerOff is sent only when the power key is pressed with power 0; other keys send b1 even
  // while power is 0.
  u8 b1, b1PowerOff;
  AirTable<5> fan;
  TempKind temp;
  // Each check already counts b0 and b1, so changing b1 or b1PowerOff means recomputing it.
  AirKeyBytes<3> keys;  // b2 b3 and the check b4, as listed
};

// Fan codes use bits 5 and 6 of b2, clear of the mode code and the 0x10 flag.
constexpr auto kFanLow = airFanTable(0x60, 0x20, 0x40, 0, 0);
constexpr auto kFanHigh = airFanTable(0x20, 0x40, 0x60, 0, 0);

constexpr std::array<AAFiveMember, 4> kAAFiveMembers = {{
    {298, AirTimingProfile::single(AirFrameTiming::markFirst(7047, 1838, 471, 377, 1299, 471)), 0x10, 0x00, kFanLow,
     TempKind::None, {{0x00, 0x00, 0xAA}, {0x01, 0x00, 0xBB}, {0x01, 0x00, 0xBB}, {0x03, 0x00, 0xBD}}},
    {385, AirTimingProfile::single(AirFrameTiming::markFirst(6934, 1759, 510, 334, 1217, 490)), 0x10, 0x00, kFanLow,
     TempKind::Linear16, {{0x00, 0x0B, 0xB5}, {0x00, 0x09, 0xC3}, {0x01, 0x0A, 0xC5}, {0x03, 0x06, 0xC3}}},
    {386, AirTimingProfile::single(AirFrameTiming::markFirst(8808, 2081, 543, 437, 1209, 543)), 0x10, 0x00, kFanHigh,
     TempKind::Decimal, {{0x00, 0x18, 0xC2}, {0x00, 0x1C, 0xD6}, {0x01, 0x26, 0xE1}, {0x03, 0x23, 0xE0}}},
    {402, AirTimingProfile::single(AirFrameTiming::spaceFirst(8568, 1901, 588, 416, 1184, 568, 568)), 0x1C, 0x0C,
     kFanHigh, TempKind::Decimal, {{0x00, 0x01, 0xB7}, {0x00, 0x11, 0xD7}, {0x01, 0x26, 0xED}, {0x03, 0x23, 0xEC}}},
}};

void buildAAFive(const AAFiveMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 4, 2, 3, 1, 0);
  AirFrame& f = out.add(5 * 8);
  f[0] = 0xAA;
  f[1] = (s.current_key == airkey::kPower && s.power == 0) ? m.b1PowerOff : m.b1;
  f[2] = static_cast<u8>(m.fan(s.wind_amount) | kMode(s.mode));
  // Bit 4 is still clear here, so adding cannot carry: fan 0x20 with mode code 4 gives 0x34.
  if (s.wind_dir == 0) f[2] = static_cast<u8>(f[2] + 0x10u);
  switch (m.temp) {
    case TempKind::None: f[3] = 0x00; break;
    // The clamp keeps the code within 0 to 14; 26 degrees gives 0x0A.
    case TempKind::Linear16: f[3] = static_cast<u8>(airClamp(s.temp, 16, 30) - 16); break;
    case TempKind::Decimal: f[3] = airDecimalDigits(s.temp); break;
  }
  f[4] = airByteSum(f, 0, 3);
  // Runs last because it replaces b2, b3 and the computed sum; b1 stays as chosen above. Power off
  // in 402: 0xAA + 0x0C + 0x00 + 0x01 = 0xB7.
  airPutKeyFrame(f, 2, m.keys, airKeyFrame(s));
}

}  // namespace

void registerHeaderAAFiveByteProtocols(AirProtocolRegistry& r) {
  for (const AAFiveMember& m : kAAFiveMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildAAFive, m), m.timing, 0));
}

}  // namespace ir
