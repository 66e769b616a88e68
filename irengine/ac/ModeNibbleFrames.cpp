// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 273, 284, 285, 286 and 363: the mode code in b0,
// fan and temperature in b1 or b2, fixed bytes after them. Least significant
// bit first; 273 sends mark-first bits, the others space-first bits.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class Layout : u8 {
  FanTempB1,   // b1 = fan code << 4 | temp - 16; b2 gets `swingB2` when wind_dir is 0
  TempB1FanB2, // b1 = temp + tempAdd; b2 = fan code, plus 8 when wind_dir is 0
};

struct ModeNibbleMember {
  uint16_t id;
  AirTimingProfile timing;
  int bytes;
  AirTable<5> mode;            // b0
  u8 windDirKeyAdds;           // added to b0 by the wind-direction key
  Layout layout;
  AirTable<5> fan;
  int tempAdd;                 // TempB1FanB2: b1 = clamp(temp, 16, 30) + tempAdd
  int autoB1;                  // TempB1FanB2: b1 in mode 0, -1 none
  u8 swingB2;                  // FanTempB1: b2 when wind_dir is 0
  std::array<u8, 11> fixed;    // every byte not computed
  bool powerAbove1Minus9;      // power key with power above 1: b0 - 9
  bool keysClearB2;            // key frames send b2 0x00
  AirKeyBytes<2> keys;         // b0 b1
};

constexpr auto kSpaceFirst83 = AirTimingProfile::single(AirFrameTiming::spaceFirst(8634, 4358, 560, 540, 1600, 540, 560));
constexpr auto kMode0C = airModeTable(0x0C, 0x0A, 0x09, 0x0B, 0x08, 0x00);
constexpr auto kFanUp = airFanTable(1, 2, 3, 0, 0);

constexpr std::array<ModeNibbleMember, 5> kModeNibbleMembers = {{
    {273, AirTimingProfile::single(AirFrameTiming::markFirst(8600, 4389, 540, 540, 1600, 540)), 11,
     airModeTable(0xCC, 0xDC, 0xAC, 0x8C, 0x8C, 0x0C), 0, Layout::FanTempB1, airFanTable(3, 2, 1, 0, 0), 0, -1, 0x02,
     {0, 0, 0, 0x00, 0x20, 0x00, 0x00, 0x12, 0x00, 0x12, 0xAA}, true, true,
     {{0x43, 0x01}, {0xC3, 0x0C}, {0x8C, 0x0A}, {0x9C, 0x06}}},
    {284, kSpaceFirst83, 5, kMode0C, 0, Layout::TempB1FanB2, kFanUp, -6, -1, 0, {0, 0, 0, 0x10, 0x0C}, false, true,
     {{0x04, 0x13}, {0x0C, 0x15}, {0x08, 0x1A}, {0x0B, 0x16}}},
    {285, kSpaceFirst83, 5, airModeTable(0xCC, 0xAC, 0x9C, 0xBC, 0x8C, 0x0C), 0, Layout::FanTempB1, kFanUp, 0, -1, 0,
     {0, 0, 0x0C, 0x10, 0xAA}, true, false, {{0x43, 0x0D}, {0xC3, 0x0D}, {0x8C, 0x0A}, {0xBC, 0x06}}},
    {286, AirTimingProfile::single(AirFrameTiming::spaceFirst(8634, 4358, 538, 540, 1600, 540, 560)), 9, kMode0C, 0,
     Layout::TempB1FanB2, kFanUp, 8, 0x0C, 0, {0, 0, 0, 0x03, 0x0E, 0x0C, 0x00, 0x00, 0x0C}, false, true,
     {{0x04, 0x08}, {0x0C, 0x0A}, {0x08, 0x22}, {0x08, 0x1E}}},
    {363, AirTimingProfile::single(AirFrameTiming::spaceFirst(8541, 4358, 560, 540, 1600, 540, 560)), 9,
     airModeTable(0x8C, 0x8A, 0x89, 0x8B, 0x88, 0x80), 0x20, Layout::TempB1FanB2, kFanUp, 8, 0x0C, 0,
     {0, 0, 0, 0, 0, 0, 0, 0, 0x0C}, false, true, {{0x84, 0x00}, {0x8C, 0x04}, {0x88, 0x22}, {0xB8, 0x1E}}},
}};

void buildModeNibble(const ModeNibbleMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  airPut(f, 0, std::span<const u8>(m.fixed.data(), static_cast<size_t>(m.bytes)));
  f[0] = m.mode(s.mode);
  if (s.current_key == airkey::kWindDir) f[0] = static_cast<u8>(f[0] + m.windDirKeyAdds);
  if (m.layout == Layout::FanTempB1) {
    f[1] = static_cast<u8>((m.fan(s.wind_amount) << 4) | (airClamp(s.temp, 16, 30) - 16));
    if (s.wind_dir == 0) f[2] = static_cast<u8>(f[2] | m.swingB2);
  } else {
    f[1] = (s.mode == 0 && m.autoB1 >= 0) ? static_cast<u8>(m.autoB1)
                                          : static_cast<u8>(airClamp(s.temp, 16, 30) + m.tempAdd);
    f[2] = static_cast<u8>(m.fan(s.wind_amount) + (s.wind_dir == 0 ? 8u : 0u));
  }
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    f[0] = (*key)[0];
    f[1] = (*key)[1];
    if (m.keysClearB2) f[2] = 0x00;
  } else if (s.current_key == airkey::kPower && m.powerAbove1Minus9) {
    f[0] = static_cast<u8>(f[0] - 9u);
  }
}

}  // namespace

void registerModeNibbleProtocols(AirProtocolRegistry& r) {
  for (const ModeNibbleMember& m : kModeNibbleMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildModeNibble, m), m.timing, 0));
}

}  // namespace ir
