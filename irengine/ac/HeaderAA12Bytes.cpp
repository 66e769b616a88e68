// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a 12-byte frame opening 0xAA and closed by
// the byte sum; least significant bit first, one frame: 45, 47, 291, 301 and
// 373.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class SwingByte : u8 {
  Table,       // 0x80 | 1, 2, 3, 4 for wind_dir 0..3 (others 0x80)
  PowerTable,  // as Table, with 0x40 in place of 0x80 on the power off frame
  Fixed,       // 0x80 for wind_dir 0, else 0x81
  Flag,        // 0x01 for wind_dir 1..3, else 0x00
};

struct Aa12Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2;
  AirTable<5> fan;
  AirTable<5> mode;
  u8 autoTemp;          // b1 in mode 0 (0: the temperature code)
  SwingByte swing;
  bool powerAnyValue;   // the power key sends its frame whatever the power value
  bool keyFrames;       // false: the keys send the frame of the state
  // b1, b4, b5, b11 of the key frames.
  AirKeyBytes<4> keys;
  u8 tempBase = 0;      // added to the temperature code in b1
  uint32_t carrier = 0;
};

constexpr AirTimingProfile markFirst291 =
    AirTimingProfile::single(AirFrameTiming::markFirst(2961, 4264, 454, 509, 1540, 454));

constexpr AirTimingProfile spaceFirst301 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(3151, 4173, 535, 565, 1637, 515, 535));

constexpr std::array<Aa12Member, 5> kMembers = {{
    {45, markFirst291, 0x20, airFanTable(1, 2, 3, 0, 0), airModeTable(0x50, 0x40, 0x30, 0x10, 0x20), 0,
     SwingByte::PowerTable, false, false, {}},
    {47, markFirst291, 0x60, airFanTable(1, 2, 3, 0, 0), airModeTable(0x50, 0x40, 0x30, 0x10, 0x20), 0,
     SwingByte::Flag, false, false, {}, 0x80, 39200},
    {291, markFirst291, 0x20,
     airFanTable(3, 2, 1, 0, 0), airModeTable(0x50, 0x40, 0x30, 0x10, 0x20), 0, SwingByte::Table, false, true,
     {{0x0D, 0x50, 0x43, 0x6A}, {0x0D, 0x50, 0x83, 0xAA}, {0x0A, 0x20, 0x83, 0x77}, {0x06, 0x10, 0x83, 0x63}}},
    {301, spaceFirst301, 0x60, airFanTable(1, 2, 3, 0, 0), airModeTable(0x50, 0x40, 0x30, 0, 0x20), 0x8F,
     SwingByte::Fixed, true, true,
     {{0x8F, 0x50, 0x01, 0xEA}, {0x8F, 0x50, 0x01, 0xEA}, {0x0A, 0x20, 0x81, 0xB5}, {0x06, 0x00, 0x81, 0x91}}},
    {373, spaceFirst301, 0x60, airFanTable(3, 2, 1, 0, 0), airModeTable(0x50, 0x40, 0x30, 0x10, 0x20), 0,
     SwingByte::Table, false, true,
     {{0x05, 0x50, 0x43, 0xA2}, {0x07, 0x50, 0x83, 0xE4}, {0x0A, 0x20, 0x83, 0xB7}, {0x06, 0x10, 0x83, 0xA3}}},
}};

void buildAa12(const Aa12Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(12 * 8);
  f[0] = 0xAA;
  f[1] = (m.autoTemp != 0 && s.mode == 0) ? m.autoTemp
                                          : static_cast<u8>(m.tempBase + airClamp(s.temp, 16, 30) - 16);
  f[2] = m.b2;
  f[4] = static_cast<u8>(m.mode(s.mode) | m.fan(s.wind_amount));
  const u8 dir = airDirTable(1, 2, 3, 4)(s.wind_dir);
  switch (m.swing) {
    case SwingByte::Table: f[5] = static_cast<u8>(0x80 | dir); break;
    case SwingByte::PowerTable:
      f[5] = static_cast<u8>((s.current_key == airkey::kPower && s.power == 0 ? 0x40 : 0x80) | dir);
      break;
    case SwingByte::Fixed: f[5] = s.wind_dir == 0 ? u8{0x80} : u8{0x81}; break;
    case SwingByte::Flag: f[5] = s.wind_dir >= 1 && s.wind_dir <= 3 ? u8{0x01} : u8{0x00}; break;
  }
  f[11] = airByteSum(f, 0, 10);
  if (!m.keyFrames) return;
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerAnyValue && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  if (const auto* bytes = m.keys.of(k)) {
    f[1] = (*bytes)[0];
    f[4] = (*bytes)[1];
    f[5] = (*bytes)[2];
    f[11] = (*bytes)[3];
  }
}

}  // namespace

void registerHeaderAA12ByteProtocols(AirProtocolRegistry& r) {
  for (const Aa12Member& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildAa12, m), m.timing, m.carrier));
}

}  // namespace ir
