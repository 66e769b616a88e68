// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols closed by a sum of their bytes:
//   438 (AA header) and 448 (BB header): seven bytes, b6 = b1 + ... + b5;
//   454: five bytes from 0x40, b3 = complement of b0 + b1 + b2.
// Space-first bits, least significant first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 438 -------------------------------------------------------------------

constexpr auto kTiming438 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(9125, 4600, 580, 980, 2770, 560, 580));
// b1..b6, the sum as sent.
constexpr AirKeyBytes<6> kKeys438 = {{0x01, 0x3F, 0x3F, 0x3F, 0x3F, 0xFD},
                                     {0x83, 0x3F, 0x3F, 0x3F, 0x3F, 0x7F},
                                     {0x8B, 0x3F, 0x3F, 0x3F, 0x3F, 0x87},
                                     {0x87, 0x9F, 0x3F, 0x3F, 0x3F, 0xE3}};

void build438(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x3F, 0x3F, 0x7F, 0x9F, 0x3F, 0x0F);
  static constexpr auto kFan = airFanTable(0xFF, 0xBF, 0x7F, 0x3F, 0x0F);
  AirFrame& f = out.add(7 * 8);
  f[0] = 0xAA;
  f[1] = s.temp > 30 ? 0x8F : static_cast<u8>((s.mode == 0 ? 0x8D : 0x80) | (airClamp(s.temp, 18, 30) - 15));
  f[2] = kMode(s.mode);
  f[3] = kFan(s.wind_amount);
  f[4] = s.wind_dir != 0 ? 0x3F : 0xBF;
  f[5] = s.mode == 2 ? 0x7F : 0x3F;
  f[6] = airByteSum(f, 1, 5);
  airPutKeyFrame(f, 1, kKeys438, airKeyFrame(s));
}

// ---- 448 -------------------------------------------------------------------

constexpr auto kTiming448 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8150, 4810, 430, 915, 2830, 411, 430));
// b1..b6; the power frames send their listed sums.
constexpr AirKeyBytes<6> kKeys448 = {{0x09, 0x23, 0x1E, 0x03, 0x1E, 0x4B},
                                     {0x89, 0x23, 0x1E, 0x03, 0x1E, 0xCB},
                                     {0x8B, 0x23, 0x1E, 0x03, 0x1E, 0xED},
                                     {0x87, 0x23, 0x1E, 0x03, 0x1E, 0xE9}};

void build448(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x03, 0x63, 0x43, 0x23, 0x23, 0x03);
  static constexpr auto kFan = airFanTable(0xDE, 0x9E, 0x5E, 0x1E, 0x0E);
  AirFrame& f = out.add(7 * 8);
  f[0] = 0xBB;
  f[1] = static_cast<u8>(0x80 | (airClamp(s.temp, 18, 30) - 15));
  f[2] = kMode(s.mode);
  f[3] = kFan(s.wind_amount);
  f[4] = s.wind_dir == 0 ? 0x83 : 0x03;
  f[5] = 0x1E;
  f[6] = airByteSum(f, 1, 5);
  airPutKeyFrame(f, 1, kKeys448, airKeyFrame(s));
}

// ---- 454 -------------------------------------------------------------------

constexpr auto kTiming454 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8784, 4475, 585, 787, 1710, 565, 565));
constexpr AirKeyBytes<2> kKeys454 = {{0x80, 0x1B}, {0x80, 0x1B}, {0x01, 0x1A}, {0x04, 0x16}};  // b1 b2

void build454(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0x00, 0x00);
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  const bool swingKey = s.current_key == airkey::kWindDir;
  AirFrame& f = out.add(5 * 8);
  f[0] = swingKey ? 0x50 : 0x40;
  f[1] = swingKey ? 0xAF : static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[2] = static_cast<u8>(0x10 | (airClamp(s.temp, 16, 30) - 16));
  airPutKeyFrame(f, 1, kKeys454, airKeyFrameAnyPower(s));
  f[3] = airNot(airByteSum(f, 0, 2));
  f[4] = 0xAE;
}

}  // namespace

void registerByteSumFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(438, &build438, kTiming438));
  r.add(airProtocol(448, &build448, kTiming448));
  r.add(airProtocol(454, &build454, kTiming454));
}

}  // namespace ir
