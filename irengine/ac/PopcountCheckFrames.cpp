// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose check counts the 1 bits of the frame:
// 408, 478 and 480 (six bytes from 0x15, check 3 + n, most significant bit
// first) and 476 (seven bytes from 0x01, check (32 - n) mod 16 in b1).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 408, 478, 480 ---------------------------------------------------------

struct Popcount15Member {
  uint16_t id;
  AirTable<5> mode;  // b1
  AirTable<4> swing;  // b2 low bits
  bool swingFlagInB3;  // b3 carries 0x40 when wind_dir is 0
  u8 b4, b4Auto;       // b4, and in mode 0
  int bits;            // 48, or 46 when only six bits of b5 are sent
  AirKeyBytes<5> keys;  // b1..b5, checks as sent
  AirTimingProfile timing;
};

constexpr std::array<Popcount15Member, 3> kPopcount15 = {{
    {408,
     airModeTable(0xF8, 0xFA, 0xFF, 0xF9, 0xFC, 0xF0),
     airDirTable(0, 0, 1, 2, 0),
     true,
     0x00,
     0x00,
     48,
     {{0xC0, 0x01, 0x0D, 0x00, 0x09},
      {0xF8, 0x01, 0x0D, 0x00, 0x0C},
      {0xFC, 0x01, 0x0A, 0x00, 0x0C},
      {0xF9, 0x01, 0x06, 0x00, 0x0C}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(6061, 6082, 539, 475, 1350, 510, 543).msbFirst())},
    {478,
     airModeTable(0xF8, 0xF9, 0xFA, 0xFF, 0xFC, 0xF0),
     airDirTable(0, 0, 1, 2, 0),
     true,
     0x00,
     0x00,
     48,
     {{0xC0, 0x01, 0x01, 0x00, 7}, {0xF8, 0x01, 0x03, 0x00, 11}, {0xFC, 0x01, 0x0A, 0x00, 12}, {0xFF, 0x01, 0x06, 0x00, 14}},
     AirTimingProfile::single(AirFrameTiming::markFirst(6037, 6107, 511, 495, 1350, 511).msbFirst())},
    {480,
     airModeTable(0xF8, 0xF9, 0xFA, 0xFF, 0xFC, 0xF0),
     airDirTable(8, 1, 2, 3, 0),
     false,
     0x1E,
     0x10,
     46,
     {{0xC0, 0x02, 0x07, 0x10, 10}, {0xF8, 0x02, 0x09, 0x10, 12}, {0xFC, 0x02, 0x0A, 0x1E, 16}, {0xFF, 0x02, 0x06, 0x1E, 18}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(5950, 6600, 483, 484, 1469, 463, 483).msbFirst())},
}};

void buildPopcount15(const Popcount15Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x50, 0x30, 0x10, 0x00, 0x00);
  AirFrame& f = out.add(m.bits);
  f[0] = 0x15;
  f[1] = m.mode(s.mode);
  f[2] = static_cast<u8>(m.swing(s.wind_dir) | kFan(s.wind_amount));
  f[3] = static_cast<u8>((m.swingFlagInB3 && s.wind_dir == 0 ? 0x40 : 0) + airClamp(s.temp, 16, 30) - 16);
  f[4] = s.mode == 0 ? m.b4Auto : m.b4;
  f[5] = static_cast<u8>(3 + airPopcount(f, 1, 4));
  airPutKeyFrame(f, 1, m.keys, airKeyFrame(s));
  // Only the low bits of the check go out when the frame is shorter.
  if (m.bits < 48) f[5] = static_cast<u8>(f[5] & ((1u << (m.bits - 40)) - 1u));
}

// ---- 476 -------------------------------------------------------------------

constexpr auto kTiming476 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(3076, 8730, 536, 488, 1507, 514, 536));
// b1..b5 with their checks as sent.
constexpr AirKeyBytes<5> kKeys476 = {{0xF2, 0xBE, 0x21, 0x93, 0x01},
                                     {0x12, 0xBF, 0x21, 0x93, 0x01},
                                     {0xE2, 0xBE, 0x21, 0xA3, 0x11},
                                     {0xE2, 0xBE, 0x21, 0x63, 0x41}};

void build476(const air_state& s, AirFrames& out) {
  static constexpr auto kSwing = airDirTable(0xFE, 0xAE, 0xBE, 0xAE, 0x0E);
  static constexpr auto kFan = airFanTable(11, 9, 5, 1, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x30, 0x20, 0x40, 0x10, 0x00);
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x01;
  f[2] = kSwing(s.wind_dir);
  f[3] = 0x21;
  f[4] = static_cast<u8>(((airClamp(s.temp, 18, 30) - 16) << 4) | 3 | (s.mode == 0 ? 0x90 : 0));
  f[5] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[6] = airPowerOffFrame(s) ? 0xC0 : 0xF0;
  f[1] = static_cast<u8>(2 | (((32 - airPopcount(f, 2, 6)) & 0xF) << 4));
  airPutKeyFrame(f, 1, kKeys476, airKeyFrame(s));
}

}  // namespace

void registerPopcountCheckProtocols(AirProtocolRegistry& r) {
  for (const Popcount15Member& m : kPopcount15)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPopcount15, m), m.timing));
  r.add(airProtocol(476, &build476, kTiming476));
}

}  // namespace ir
