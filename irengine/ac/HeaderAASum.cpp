// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 76 and 173: frames led by AA and closed by a byte
// sum. 76 carries the temperature as two decimal digits. Least significant
// bit first.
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

// ---- Protocol 173 (7 bytes) ------------------------------------------------

constexpr auto kTiming173 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8810, 4660, 614, 910, 2793, 593, 613));
constexpr AirKeyBytes<4> kKeys173 = {{0x09, 0x23, 0x3F, 0x1F},
                                     {0x87, 0x23, 0x3F, 0x1F},
                                     {0x8B, 0x23, 0x3F, 0x1F},
                                     {0x88, 0x83, 0x3F, 0x1F}};  // b1..b4

void build173(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x23, 0x63, 0x23, 0x83, 0x23, 0x03);
  static constexpr auto kFan = airFanTable(0x7F, 0xBF, 0xFF, 0x3F, 0x0F);
  AirFrame& f = out.add(7 * 8);
  f[0] = 0xAA;
  f[1] = static_cast<u8>(0x80 + airClamp(s.temp, 16, 30) - 15);
  f[2] = kMode(s.mode);
  f[3] = kFan(s.wind_amount);
  f[4] = s.wind_dir == 0 ? 0x9F : 0x1F;
  f[5] = 0x3F;
  airPutKeyFrame(f, 1, kKeys173, airKeyFrame(s));
  f[6] = airByteSum(f, 1, 5);
}

}  // namespace

void registerHeaderAASumProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(76, &build76, kTiming76, 41000));
  r.add(airProtocol(173, &build173, kTiming173, 0));
}

}  // namespace ir
