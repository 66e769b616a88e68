// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 39, 159, 228 and 242: ten or eleven bytes led by
// a mode byte, some carrying the pressed key's code in its low nibble.
// Least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Key code of the low nibble of b0. The wind-direction key gives 7 instead
// of 8 when the direction is 0 (swing).
u8 keyCode(const air_state& s, u8 powerCode) {
  switch (s.current_key) {
    case airkey::kTempUp: return 1;
    case airkey::kTempDown: return 2;
    case airkey::kMode: return 4;
    case airkey::kWindAmount: return 6;
    case airkey::kWindDir: return s.wind_dir == 0 ? 7 : 8;
    case airkey::kPower: return powerCode;
    default: return 0;
  }
}

// ---- Ten bytes with a key code (39, 242) -----------------------------------

enum class DirB2 : u8 {
  KeyAndSwing,  // 04 for the wind-direction key with wind_dir 0
  Swing,        // 04 whenever wind_dir is 0
};

struct KeyCodeMember {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  AirTable<5> mode;     // b0 high nibble, as a byte
  AirTable<5> fan;      // b1 high nibble, as a byte
  u8 powerCode;         // key code of the power key
  int tempOffset;       // temperature nibble: clamp(temp, 16, 30) - tempOffset
  u8 dir2Or;            // OR-ed into b1 when wind_dir is 2
  int autoB1;           // b1 in auto mode, -1: computed as in the other modes
  DirB2 dirB2;
  AirKeyBytes<3> keys;  // b0 b1 b2
};

constexpr std::array<KeyCodeMember, 2> kKeyCodeMembers = {{
    {39, AirTimingProfile::single(AirFrameTiming::markFirst(8866, 4543, 597, 616, 1782, 597)), 38900,
     airModeTable(0xC0, 0xA0, 0x90, 0xB0, 0x80, 0x80), airFanTable(0x30, 0x20, 0x10, 0x00, 0x00), 0, 15, 0x00, 0x0B,
     DirB2::KeyAndSwing,
     {{0x43, 0x02, 0x00}, {0xC3, 0x00, 0x00}, {0x81, 0x0B, 0x00}, {0xB2, 0x07, 0x00}}},
    {242, AirTimingProfile::single(AirFrameTiming::spaceFirst(8516, 4260, 616, 567, 1700, 591, 616)), 0,
     airModeTable(0xC0, 0xC0, 0x90, 0xC0, 0x80, 0x00), airFanTable(0x10, 0x20, 0x30, 0x00, 0x00), 3, 16, 0x0C, -1,
     DirB2::Swing,
     {{0x03, 0x00, 0x0C}, {0xC3, 0x01, 0x0C}, {0x82, 0x0A, 0x0C}, {0xC2, 0x06, 0x0C}}},
}};

void buildKeyCode(const KeyCodeMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(10 * 8);
  f[0] = static_cast<u8>(m.mode(s.mode) | keyCode(s, m.powerCode));
  if (s.mode == 0 && m.autoB1 >= 0) {
    f[1] = static_cast<u8>(m.autoB1);
  } else {
    u8 b1 = m.fan(s.wind_amount);
    if (s.wind_dir == 2) b1 = static_cast<u8>(b1 | m.dir2Or);
    f[1] = static_cast<u8>(b1 | (airClamp(s.temp, 16, 30) - m.tempOffset));
  }
  const bool swingKey = m.dirB2 == DirB2::Swing || s.current_key == airkey::kWindDir;
  f[2] = (swingKey && s.wind_dir == 0) ? 0x04 : 0x00;
  f[7] = 0x03;
  f[9] = 0xCC;
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

// ---- Eleven bytes ending 12 00 12 AA (159, 228) ----------------------------

struct ElevenMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;        // b0
  AirTable<5> fan;         // b1 high nibble, as a byte
  bool offClearsBit7;      // power off subtracts 80 from b0
  bool b2NeedsSwing;       // the wind-direction key sets b2 only with wind_dir 0
  bool autoTable;          // in auto mode the low nibble of b1 comes from kAutoLow
  bool hasKeyFrames;
  AirKeyBytes<3> keys;     // b0 b1 b2
};

// Auto-mode low nibble of b1 by wind_dir (rows) and wind_amount 0, 1, 2, 4.
constexpr std::array<AirTable<5>, 4> kAutoLow = {{
    airFanTable(0x2, 0xB, 0xD, 0x3),
    airFanTable(0x9, 0x7, 0x5, 0xB),
    airFanTable(0x7, 0x5, 0x3, 0x9),
    airFanTable(0x5, 0x3, 0x2, 0x7),
}};

constexpr std::array<ElevenMember, 2> kElevenMembers = {{
    {159, AirTimingProfile::single(AirFrameTiming::spaceFirst(8734, 4467, 561, 590, 1763, 540, 557)),
     airModeTable(0xCC, 0xDC, 0xAC, 0x9C, 0x8C, 0x0C), airFanTable(0x10, 0x20, 0x30, 0x00, 0x00), false, false, false,
     true, {{0x43, 0x01, 0x00}, {0xC3, 0x0C, 0x00}, {0x8C, 0x0A, 0x00}, {0x9C, 0x06, 0x00}}},
    {228, AirTimingProfile::single(AirFrameTiming::spaceFirst(8593, 4649, 549, 585, 1778, 549, 549)),
     airModeTable(0xCC, 0xDC, 0xAC, 0x8C, 0x8C, 0x0C), airFanTable(0x30, 0x20, 0x10, 0x00, 0x00), true, true, true,
     false, {}},
}};

void buildEleven(const ElevenMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(11 * 8);
  f[0] = m.mode(s.mode);
  if (m.offClearsBit7 && s.current_key == airkey::kPower && s.power == 0) f[0] = static_cast<u8>(f[0] - 0x80u);
  const u8 low = (m.autoTable && s.mode == 0)
                     ? (s.wind_dir < kAutoLow.size() ? kAutoLow[s.wind_dir](s.wind_amount) : u8{0})
                     : static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  f[1] = static_cast<u8>(m.fan(s.wind_amount) | low);
  if (s.current_key == airkey::kWindDir && (!m.b2NeedsSwing || s.wind_dir == 0)) f[2] = 0x02;
  f[4] = 0x20;
  f[7] = 0x12;
  f[9] = 0x12;
  f[10] = 0xAA;
  if (m.hasKeyFrames) airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

}  // namespace

void registerKeyNibbleProtocols(AirProtocolRegistry& r) {
  for (const KeyCodeMember& m : kKeyCodeMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildKeyCode, m), m.timing, m.carrier));
  for (const ElevenMember& m : kElevenMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildEleven, m), m.timing, 0));
}

}  // namespace ir
