// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 273, 284, 285, 286, 363, 432, 446 and 736: the
// mode code in b0, fan and temperature in b1 or b2, fixed bytes after them.
// Least significant bit first; 273, 432 and 736 send mark-first bits, the
// others space-first bits.
#include <array>

#include "irengine/ac/AirChecks.h"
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
  // Further state rules applied before the key frames (power, timer, sleep).
  void (*extra)(const air_state&, AirFrame&) = nullptr;
  bool keysSetB2 = false;      // key frames send keyB2 instead of clearing b2
  AirKeyBytes<1> keyB2{};
  int fanTempOffset = 16;      // FanTempB1: the temperature code is clamp(temp, 16, 30) - fanTempOffset
};

// 432 and 446: b0 mode nibble over C, b1 fan and temperature, 0C, b3, AA.
constexpr ModeNibbleMember header0CAA(uint16_t id, AirTimingProfile timing, u8 modeOther, int tempOffset, u8 b3,
                                      AirKeyBytes<2> keys) {
  ModeNibbleMember m{id, timing, 5, airModeTable(0xCC, 0xAC, 0x9C, 0xBC, 0x8C, modeOther), 0, Layout::FanTempB1,
                     airFanTable(1, 2, 3, 0, 0), 0, -1, 0, {0, 0, 0x0C, b3, 0xAA}, false, false, keys};
  m.fanTempOffset = tempOffset;
  return m;
}

// 736: dry mode runs fan code 3; power 0 lowers the mode code by 8; the timer
// hours go to b3 as two digits (units high); sleep replaces both.
void extra736(const air_state& s, AirFrame& f) {
  if (s.mode == 2) f[2] = static_cast<u8>((f[2] & 0xF8u) | 3u);
  if (s.power == 0) f[0] = static_cast<u8>(f[0] - 8);
  if (const int64_t t = airTimer(s); t > 0) {
    const int64_t q = t <= 29 ? 1 : (t < 1020 ? t / 60 : 16);
    f[2] = static_cast<u8>(f[2] | (s.power != 0 ? 0x10 : 0x20));
    f[3] = static_cast<u8>((q / 10) | ((q % 10) * 16));
  }
  if (airOn(s.sleep)) {
    f[2] = static_cast<u8>((f[2] & 0x0Fu) | 0x80u);
    f[3] = 0x80;
  }
}

constexpr ModeNibbleMember member736() {
  ModeNibbleMember m{736, AirTimingProfile::single(AirFrameTiming::markFirst(9000, 4500, 600, 570, 1650, 600)), 5,
                     airModeTable(0x0C, 0x0A, 0x09, 0x0B, 0x08, 0x00), 0, Layout::TempB1FanB2,
                     airFanTable(3, 2, 1, 0, 0), 1, -1, 0, {0, 0, 0, 0x10, 0x0C}, false, false,
                     {{0x04, 0x15}, {0x0C, 0x15}, {0x08, 0x1B}, {0x0B, 0x17}}};
  m.extra = &extra736;
  m.keysSetB2 = true;
  m.keyB2 = {{0x00}, {0x00}, {0x02}, {0x03}};
  return m;
}

constexpr auto kSpaceFirst83 = AirTimingProfile::single(AirFrameTiming::spaceFirst(8634, 4358, 560, 540, 1600, 540, 560));
constexpr auto kMode0C = airModeTable(0x0C, 0x0A, 0x09, 0x0B, 0x08, 0x00);
constexpr auto kFanUp = airFanTable(1, 2, 3, 0, 0);

constexpr std::array<ModeNibbleMember, 8> kModeNibbleMembers = {{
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
    header0CAA(432, AirTimingProfile::single(AirFrameTiming::markFirst(8784, 4466, 540, 540, 1700, 540)), 0x0C, 15,
               0x00, {{0x43, 0x09}, {0xC3, 0x0B}, {0x8C, 0x0B}, {0xBC, 0x07}}),
    header0CAA(446, AirTimingProfile::single(AirFrameTiming::spaceFirst(8784, 4430, 560, 540, 1672, 540, 560)), 0x8C,
               16, 0x10, {{0x43, 0x03}, {0xC3, 0x03}, {0x8C, 0x0A}, {0xBC, 0x06}}),
    member736(),
}};

void buildModeNibble(const ModeNibbleMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  airPut(f, 0, std::span<const u8>(m.fixed.data(), static_cast<size_t>(m.bytes)));
  f[0] = m.mode(s.mode);
  if (s.current_key == airkey::kWindDir) f[0] = static_cast<u8>(f[0] + m.windDirKeyAdds);
  if (m.layout == Layout::FanTempB1) {
    f[1] = static_cast<u8>((m.fan(s.wind_amount) << 4) | (airClamp(s.temp, 16, 30) - m.fanTempOffset));
    if (s.wind_dir == 0) f[2] = static_cast<u8>(f[2] | m.swingB2);
  } else {
    f[1] = (s.mode == 0 && m.autoB1 >= 0) ? static_cast<u8>(m.autoB1)
                                          : static_cast<u8>(airClamp(s.temp, 16, 30) + m.tempAdd);
    f[2] = static_cast<u8>(m.fan(s.wind_amount) + (s.wind_dir == 0 ? 8u : 0u));
  }
  if (m.extra != nullptr) m.extra(s, f);
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    f[0] = (*key)[0];
    f[1] = (*key)[1];
    if (m.keysClearB2) f[2] = 0x00;
    if (m.keysSetB2) f[2] = (*m.keyB2.of(airKeyFrame(s)))[0];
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
