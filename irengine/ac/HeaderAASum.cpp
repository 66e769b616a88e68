// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 76, 173, 438 and 448: frames led by AA (448: BB)
// and closed by a byte sum. 76 carries the temperature as two decimal digits;
// the 7-byte frames sum b1..b5. Least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- Protocol 76 (5 bytes, carrier 41000) ----------------------------------

constexpr auto kTiming76 = AirTimingProfile::single(AirFrameTiming::markFirst(8968, 2081, 523, 487, 1269, 523));
// Whole frames, check byte included.
constexpr AirKeyBytes<5> kKeys76 = {{0xAA, 0x00, 0x00, 0x18, 0xC2},
                                    {0xAA, 0x10, 0x00, 0x1C, 0xD6},
                                    {0xAA, 0x10, 0x01, 0x26, 0xE1},
                                    {0xAA, 0x10, 0x03, 0x22, 0xDF}};

// Two decimal digits, one per nibble, kept to 8 bits (there is no upper clamp).
u8 decimalDigits(int value) { return static_cast<u8>(static_cast<unsigned>((value / 10) * 16 + value % 10) & 0xFFu); }

void build76(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 4, 2, 3, 1, 0);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  AirFrame& f = out.add(5 * 8);
  f[0] = 0xAA;
  f[1] = 0x10;
  f[2] = static_cast<u8>((kMode(s.mode) & 0x7u) | (s.wind_dir == 0 ? 0x10u : 0u) | ((kFan(s.wind_amount) & 0x3u) << 5));
  f[3] = s.mode == 0 ? u8{0x28} : decimalDigits(s.temp < 18 ? 18 : s.temp);
  f[4] = airByteSum(f, 0, 3);
  airPutKeyFrame(f, 0, kKeys76, airKeyFrame(s));
}

// ---- 173, 438, 448: 7 bytes, b6 = b1 + ... + b5 ----------------------------

struct Sum7Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0;
  int tempMin;           // b1 = 0x80 | (clamp(temp, tempMin, 30) - 15)
  u8 autoHigh;           // replaces the 0x80 of b1 in auto mode
  AirTable<5> mode;      // b2
  AirTable<5> fan;       // b3
  u8 swingDir0, swing;   // b4 for wind_dir 0 and for any other value
  u8 b5;
  int dryB5;             // b5 in dry mode, -1: b5
  int keyBytes;          // key frames replace b1.. (6: the sum included as listed)
  AirKeyBytes<6> keys;
};

constexpr std::array<Sum7Member, 3> kSum7Members = {{
    {173, AirTimingProfile::single(AirFrameTiming::spaceFirst(8810, 4660, 614, 910, 2793, 593, 613)), 0xAA, 16, 0x80,
     airModeTable(0x23, 0x63, 0x23, 0x83, 0x23, 0x03), airFanTable(0x7F, 0xBF, 0xFF, 0x3F, 0x0F), 0x9F, 0x1F, 0x3F, -1,
     4, {{0x09, 0x23, 0x3F, 0x1F}, {0x87, 0x23, 0x3F, 0x1F}, {0x8B, 0x23, 0x3F, 0x1F}, {0x88, 0x83, 0x3F, 0x1F}}},
    {438, AirTimingProfile::single(AirFrameTiming::spaceFirst(9125, 4600, 580, 980, 2770, 560, 580)), 0xAA, 18, 0x8D,
     airModeTable(0x3F, 0x3F, 0x7F, 0x9F, 0x3F, 0x0F), airFanTable(0xFF, 0xBF, 0x7F, 0x3F, 0x0F), 0xBF, 0x3F, 0x3F,
     0x7F, 6,
     {{0x01, 0x3F, 0x3F, 0x3F, 0x3F, 0xFD},
      {0x83, 0x3F, 0x3F, 0x3F, 0x3F, 0x7F},
      {0x8B, 0x3F, 0x3F, 0x3F, 0x3F, 0x87},
      {0x87, 0x9F, 0x3F, 0x3F, 0x3F, 0xE3}}},
    {448, AirTimingProfile::single(AirFrameTiming::spaceFirst(8150, 4810, 430, 915, 2830, 411, 430)), 0xBB, 18, 0x80,
     airModeTable(0x03, 0x63, 0x43, 0x23, 0x23, 0x03), airFanTable(0xDE, 0x9E, 0x5E, 0x1E, 0x0E), 0x83, 0x03, 0x1E, -1,
     6,
     {{0x09, 0x23, 0x1E, 0x03, 0x1E, 0x4B},
      {0x89, 0x23, 0x1E, 0x03, 0x1E, 0xCB},
      {0x8B, 0x23, 0x1E, 0x03, 0x1E, 0xED},
      {0x87, 0x23, 0x1E, 0x03, 0x1E, 0xE9}}},
}};

void buildSum7(const Sum7Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(7 * 8);
  f[0] = m.b0;
  f[1] = static_cast<u8>((s.mode == 0 ? m.autoHigh : u8{0x80}) | (airClamp(s.temp, m.tempMin, 30) - 15));
  f[2] = m.mode(s.mode);
  f[3] = m.fan(s.wind_amount);
  f[4] = s.wind_dir == 0 ? m.swingDir0 : m.swing;
  f[5] = (s.mode == 2 && m.dryB5 >= 0) ? static_cast<u8>(m.dryB5) : m.b5;
  f[6] = airByteSum(f, 1, 5);
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    airPut(f, 1, std::span<const u8>(key->data(), static_cast<size_t>(m.keyBytes)));
    if (m.keyBytes < 6) f[6] = airByteSum(f, 1, 5);
  }
}

}  // namespace

void registerHeaderAASumProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(76, &build76, kTiming76, 41000));
  for (const Sum7Member& m : kSum7Members) r.add(airProtocol(m.id, airMemberBuilder(&buildSum7, m), m.timing, 0));
}

}  // namespace ir
