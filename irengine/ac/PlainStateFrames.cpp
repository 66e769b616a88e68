// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols of one frame without a check:
//   407: eight bytes from 15 EA, pulse-width bits, most significant first;
//   436: 5A and five nibbles sent with their complements, then constants;
//   445: three bytes ending in AA, most significant first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 407 -------------------------------------------------------------------

constexpr AirTimingProfile kTiming407 = [] {
  AirFrameTiming t;
  t.lead = {7448, 7605, 0, 0};
  // A 1 lasts about twice as long as a 0 in both its mark (2138 against 1047) and its space (2100
  // against 1077).
  t.bit = {AirBitCoding::MarkFirst, 1047, 1077, 2138, 2100, true};
  t.trailer = 1072;
  return AirTimingProfile::single(t);
}();
// Power off, power on, quick cool, quick hot. The low nibble of b3 is the temperature less 19, so
// 0x17 asks for 26 degrees and 0x33 for 22.
constexpr AirKeyBytes<2> kKeys407 = {{0x00, 0x09}, {0x80, 0x0B}, {0x80, 0x17}, {0x80, 0x33}};  // b2 b3

void build407(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x40, 0x20, 0x30, 0x10, 0x00);
  AirFrame& f = out.add(8 * 8);
  f[0] = 0x15;
  f[1] = 0xEA;
  // 0x80 is set in each frame built from the state; the power-off key bytes clear it.
  f[2] = static_cast<u8>(0x80 | kFan(s.wind_amount));
  // The clamp keeps the temperature code within 0..11, so it cannot run into the mode bits from
  // 0x10 up.
  f[3] = static_cast<u8>(kMode(s.mode) | (airClamp(s.temp, 19, 30) - 19));
  f[6] = 0x0C;
  // Must come last: a key press replaces the b2 and b3 just built from the state.
  airPutKeyFrame(f, 2, kKeys407, airKeyFrame(s));
}

// ---- 436 -------------------------------------------------------------------

constexpr auto kTiming436 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(6570, 3857, 485, 400, 1113, 460, 460));
// The low nibble is the value and the high nibble its complement: 0x5A in b3 is 10, or 26 degrees,
// and 0x96 is 6, or 22 degrees. The first two entries are equal, so power off and power on send
// the same frame.
constexpr AirKeyBytes<5> kKeys436 = {{0xF0, 0xB4, 0xD2, 0x78, 0xD2},
                                     {0xF0, 0xB4, 0xD2, 0x78, 0xD2},
                                     {0x78, 0xB4, 0x5A, 0xE1, 0xD2},
                                     {0xE1, 0xB4, 0x96, 0xE1, 0xD2}};  // b1..b5

void build436(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 2, 4, 1, 8, 0);
  static constexpr auto kFan = airFanTable(1, 1, 2, 4, 0);
  AirFrame& f = out.add(13 * 8);
  f[0] = 0x5A;
  f[1] = airComplementedNibble(kMode(s.mode));
  f[2] = airComplementedNibble(kFan(s.wind_amount));
  // 16 to 30 degrees become 0..14, which fits the one nibble.
  f[3] = airComplementedNibble(static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16));
  f[4] = airComplementedNibble(s.mode == 0 ? 8u : 0u);
  f[5] = airComplementedNibble(s.wind_dir != 0 ? 2u : 0u);
  f[6] = 0xE1;
  f[7] = 0xF0;
  for (int i = 8; i <= 12; ++i) f[static_cast<size_t>(i)] = 0x0F;
  // Replaces b1..b5 only; the constants from b6 on stay as set above.
  airPutKeyFrame(f, 1, kKeys436, airKeyFrameAnyPower(s));
}

// ---- 445 -------------------------------------------------------------------

constexpr auto kTiming445 =
    AirTimingProfile::single(AirFrameTiming::markFirst(9120, 4472, 680, 650, 1378, 680).msbFirst());
// 0x40 in b0 appears only in the power-off entry; the state tables below never produce it.
constexpr AirKeyBytes<2> kKeys445 = {{0x50, 0x0D}, {0x10, 0x08}, {0x10, 0xA9}, {0x10, 0x8C}};  // b0 b1

void build445(const air_state& s, AirFrames& out) {
  static constexpr auto kSwing = airDirTable(0x00, 0x20, 0x10, 0x20, 0x00);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kOffset = airModeTable(0, 2, 1, 3, 0, 0);
  AirFrame& f = out.add(3 * 8);
  f[0] = static_cast<u8>(kSwing(s.wind_dir) | kFan(s.wind_amount));
  // This equals 8 * (temp - 5) + 1 + offset: the temperature sits in the upper five bits and a
  // mode code of 1..4 in the lower three, with no carry between them. 26 degrees with offset 0
  // gives 208 - 39 = 169, or 0xA9, the quick-cool byte. Mode 0 sends a constant without a
  // temperature.
  f[1] = s.mode == 0 ? 0x08 : static_cast<u8>(8 * airClamp(s.temp, 16, 30) - 39 + kOffset(s.mode));
  f[2] = 0xAA;
  airPutKeyFrame(f, 0, kKeys445, airKeyFrame(s));
}

}  // namespace

void registerPlainStateFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(407, &build407, kTiming407));
  r.add(airProtocol(436, &build436, kTiming436));
  r.add(airProtocol(445, &build445, kTiming445));
}

}  // namespace ir
