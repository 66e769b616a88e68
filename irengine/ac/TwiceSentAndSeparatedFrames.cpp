// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 250, twelve bytes sent twice with a gap, and
// protocols 251 and 473, four bytes sent most significant bit first with a
// separator mark and space between the bytes.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 250 -------------------------------------------------------------------

// Each frame: lead, first mark, 96 space-first bits (the last one's mark
// closes the frame); the second frame repeats the lead after the gap.
constexpr auto kTiming250 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8758, 4379, 560, 540, 1602, 540, 560)).withGap(20149).repeated(2);
constexpr AirKeyBytes<4> kKeys250 = {
    {0x00, 0x00, 0x01, 0x01}, {0x01, 0x00, 0x01, 0x00}, {0x03, 0xB0, 0x0F, 0xBC}, {0x07, 0x70, 0x06, 0x71}};  // b2 b4 b10 b11

void build250(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x40, 0x60, 0x80, 0x00, 0x00);
  static constexpr auto kMode = airModeTable(1, 5, 1, 7, 3, 0);
  AirFrame& f = out.add(12 * 8);
  f[0] = f[1] = 0x03;
  f[2] = static_cast<u8>(kFan(s.wind_amount) + kMode(s.mode));
  f[4] = static_cast<u8>((airClamp(s.temp, 16, 30) - 15) << 4);
  switch (s.current_key) {
    case airkey::kTempUp: f[10] = 0x0F; break;
    case airkey::kTempDown: f[10] = 0x06; break;
    case airkey::kPower: f[10] = 0x01; break;
    default: break;
  }
  if (const auto* key = kKeys250.of(airKeyFrame(s))) {
    f[2] = (*key)[0];
    f[4] = (*key)[1];
    f[10] = (*key)[2];
    f[11] = (*key)[3];
  }
}

// ---- 251, 473 --------------------------------------------------------------

struct SeparatedMember {
  uint16_t id;
  AirTable<4> swing;     // b0
  AirKeyBytes<4> keys;   // whole frames
};

constexpr auto kTimingSeparated = AirTimingProfile::single(
    AirFrameTiming::markFirst(8610, 4270, 500, 490, 1500, 500).msbFirst().withSeparator(2000, 1960));

constexpr std::array<SeparatedMember, 2> kSeparatedMembers = {{
    {251, airDirTable(0xF8, 0xF9, 0xF9, 0xFA, 0xF0),
     {{0xF1, 0xC8, 0x3C, 0x00}, {0xF9, 0xC8, 0xBC, 0x00}, {0xF9, 0x48, 0xAC, 0x00}, {0xF9, 0x18, 0x6C, 0x00}}},
    {473, airDirTable(0xF8, 0xF9, 0xFA, 0xFB, 0xF0),
     {{0xF2, 0xC8, 0x1C, 0x00}, {0xFA, 0xC8, 0x3C, 0x00}, {0xFA, 0x48, 0xAC, 0x00}, {0xFA, 0x18, 0x6C, 0x00}}},
}};

void buildSeparated(const SeparatedMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x04, 0x02, 0x01, 0x08, 0x00);
  static constexpr auto kMode = airModeTable(0xC0, 0xC0, 0x20, 0x10, 0x40, 0x00);
  AirFrame& f = out.add(4 * 8);
  f[0] = m.swing(s.wind_dir);
  f[1] = static_cast<u8>(kFan(s.wind_amount) + kMode(s.mode));
  f[2] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) | 0x0Cu);
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

}  // namespace

void registerTwiceSentAndSeparatedProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(250, &build250, kTiming250, 0));
  for (const SeparatedMember& m : kSeparatedMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSeparated, m), kTimingSeparated, 0));
}

}  // namespace ir
