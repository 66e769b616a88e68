// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 74, 94, 99, 146, 200 and 241: one frame of five
// to eight bytes (200: five bytes and five 0 bits), each with its own value
// tables. Least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Leaves the bit order at its default, least significant first; the profiles of this file never
// call msbFirst().
constexpr AirTimingProfile spaceFirstTiming(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                            int32_t s1, int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

// The key frame of protocols with one power frame for every power value.
AirKeyFrame keyFrameAnyPower(const air_state& s) {
  // On and off presses then send the same bytes, which is why the first two rows of the tables
  // used with this function are equal.
  return s.current_key == airkey::kPower ? AirKeyFrame::PowerOn : airKeyFrame(s);
}

// The result is always 0..14 and fits one nibble: 10 degrees gives 0 and 35 degrees gives 14.
int t16(const air_state& s) { return airClamp(s.temp, 16, 30) - 16; }

// ---- 94 (carrier 39300) ----------------------------------------------------

constexpr auto kTiming94 = AirTimingProfile::single(AirFrameTiming::markFirst(8730, 4466, 514, 566, 1730, 514));
constexpr AirKeyBytes<2> kKeys94 = {{0x43, 0x0A}, {0xCC, 0x08}, {0x8C, 0x0A}, {0xBC, 0x06}};  // b0 b1

void build94(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xC0, 0xA0, 0x90, 0xB0, 0x80, 0x00);
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0x00, 0x00);
  AirFrame& f = out.add(5 * 8);
  f[0] = static_cast<u8>(kMode(s.mode) | 0x0Cu);
  // Fan codes use only the high nibble, so the two parts cannot overlap: fan code 0x20 at 25
  // degrees gives 0x29.
  f[1] = static_cast<u8>(kFan(s.wind_amount) | t16(s));
  f[2] = 0x0C;
  f[3] = 0x10;
  f[4] = 0xAA;
  // Replaces b0 and b1 only; the constants in b2..b4 are sent with key frames as well.
  airPutKeyFrame(f, 0, kKeys94, airKeyFrame(s));
}

// ---- 99 (eight bytes, pairs) -----------------------------------------------

constexpr auto kTiming99 = spaceFirstTiming(8805, 4418, 560, 540, 1600, 540, 540);
// Whole frames, so each row has to keep the pairs itself: b0 = b1, b2 = b3, b4 = b5, and b6 and b7
// repeating b0.
constexpr AirKeyBytes<8> kKeys99 = {{0x40, 0x40, 0xA1, 0xA1, 0x10, 0x10, 0x40, 0x40},
                                    {0x40, 0x40, 0xA1, 0xA1, 0x10, 0x10, 0x40, 0x40},
                                    {0x20, 0x20, 0xA2, 0xA2, 0x10, 0x10, 0x20, 0x20},
                                    {0x20, 0x20, 0x68, 0x68, 0x10, 0x10, 0x20, 0x20}};

void build99(const air_state& s, AirFrames& out) {
  // Two modes share code 8, so b2 alone does not tell them apart.
  static constexpr auto kMode = airModeTable(1, 8, 4, 8, 2, 0);
  static constexpr auto kFan = airFanTable(0x20, 0x40, 0x80, 0x10, 0x00);
  AirFrame& f = out.add(8 * 8);
  f[0] = f[1] = 0x20;
  // The lower limit is 19 but the offset is still 16, so the codes run 3..14: 25 degrees with mode
  // code 8 gives 0x98 in both bytes.
  f[2] = f[3] = static_cast<u8>(((airClamp(s.temp, 19, 30) - 16) << 4) | kMode(s.mode));
  f[4] = f[5] = kFan(s.wind_amount);
  f[6] = f[7] = f[0];
  airPutKeyFrame(f, 0, kKeys99, keyFrameAnyPower(s));
}

// ---- 146 -------------------------------------------------------------------

constexpr auto kTiming146 = spaceFirstTiming(8778, 4418, 560, 540, 1672, 540, 560);
constexpr AirKeyBytes<3> kKeys146 = {
    {0x0C, 0x11, 0x00}, {0x0C, 0x11, 0x00}, {0x08, 0x1B, 0x00}, {0x08, 0x17, 0x00}};  // b0 b1 b2

void build146(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x0C, 0x0A, 0x09, 0x0B, 0x08, 0x00);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  AirFrame& f = out.add(5 * 8);
  f[0] = kMode(s.mode);
  // Gives 17..31, so 25 degrees is sent as 0x1A.
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 1);
  // Fan codes stop at 3, so the sum never carries into the 0x08 wind flag.
  f[2] = static_cast<u8>((s.wind_dir == 0 ? 0x08u : 0u) + kFan(s.wind_amount));
  f[3] = 0x10;
  f[4] = 0x0C;
  // The rows also cover b2 with 0x00, so a key frame drops the fan and wind setting just computed.
  airPutKeyFrame(f, 0, kKeys146, keyFrameAnyPower(s));
}

// ---- 241 -------------------------------------------------------------------

constexpr auto kTiming241 = spaceFirstTiming(8784, 4366, 616, 1047, 2172, 595, 595);
constexpr AirKeyBytes<3> kKeys241 = {
    {0x9B, 0x00, 0x80}, {0x9B, 0x00, 0x80}, {0x19, 0x00, 0x81}, {0x15, 0x00, 0x84}};  // b1 b2 b3

void build241(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0x00, 0x00);
  AirFrame& f = out.add(5 * 8);
  // Gives 15..29, so 25 degrees is sent as 0x18.
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) - 1);
  u8 dir = 0;
  // wind_dir 0 sets its bit on every press, while another direction is marked only on the press
  // that changes it and otherwise adds nothing.
  if (s.wind_dir == 0)
    dir = 0x80;
  else if (s.current_key == airkey::kWindDir)
    dir = 0x40;
  // The fan code uses bits 4 and 5 and the direction bits 6 and 7, so the sum acts as an OR.
  f[2] = static_cast<u8>(kFan(s.wind_amount) + dir);
  f[3] = kMode(s.mode);
  f[4] = 0x77;
  // Starts at b1, so the rows replace temperature, fan with direction, and mode, but not the
  // closing 0x77.
  airPutKeyFrame(f, 1, kKeys241, keyFrameAnyPower(s));
}

// ---- 74 (check: byte sum plus 3) -------------------------------------------

constexpr auto kTiming74 = spaceFirstTiming(3430, 3335, 840, 780, 2400, 820, 840);
// Whole frames, check byte included.
constexpr AirKeyBytes<5> kKeys74 = {{0x33, 0xFF, 0xFF, 0xEC, 0x20},
                                    {0x33, 0xEF, 0xFF, 0xEE, 0x12},
                                    {0x33, 0xEF, 0xFE, 0xE5, 0x08},
                                    {0x33, 0xEF, 0xFC, 0xE9, 0x0A}};

void build74(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x9, 0xB, 0xD, 0xF, 0x0);
  static constexpr auto kMode = airModeTable(0xF, 0xB, 0xD, 0xC, 0xE, 0x0);
  AirFrame& f = out.add(5 * 8);
  f[0] = 0x33;
  f[1] = (s.current_key == airkey::kPower && s.power == 0) ? 0xFF : 0xEF;
  // Adding 15 modulo 16 subtracts one without going negative: 0x9 becomes 0x8, and 0x0 wraps to
  // 0xF.
  const unsigned fan = (kFan(s.wind_amount) + (s.wind_dir == 0 ? 15u : 0u)) & 0xFu;  // one less with swing
  f[2] = static_cast<u8>((fan << 4) | kMode(s.mode));
  // The code falls as the temperature rises: 18 degrees gives 0xED, 25 gives 0xE6 and 30 gives
  // 0xE1.
  f[3] = static_cast<u8>(0xE0 + 31 - airClamp(s.temp, 18, 30));
  // Needs b0..b3 in their final state and keeps the low byte of the sum. For 0x33, 0xEF, 0x9B,
  // 0xE6 that is 675 + 3 = 678 = 0x2A6, sent as 0xA6.
  f[4] = static_cast<u8>(airByteSum(f, 0, 3) + 3u);
  // Goes last because the rows bring their own check; an edited row needs it worked out by the
  // same sum plus 3.
  airPutKeyFrame(f, 0, kKeys74, airKeyFrame(s));
}

// ---- 200 (five bytes and five 0 bits) --------------------------------------

constexpr auto kTiming200 = spaceFirstTiming(3935, 1950, 538, 460, 1000, 518, 518);
constexpr AirKeyBytes<2> kKeys200 = {{0x20, 0x2E}, {0xA0, 0x29}, {0xA0, 0x25}, {0xE0, 0x29}};  // b1 b2

void build200(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(0xA0, 0xE0, 0xA0, 0xE0, 0xA0, 0x00);
  // 45 bits are five whole bytes and five more bits, which is why the length is not written as a
  // multiple of 8.
  AirFrame& f = out.add(45);
  f[0] = 0x96;
  // The modes fall into two groups, 0xA0 and 0xE0, and the fan code 0..3 is added in the low bits.
  f[1] = static_cast<u8>(kFan(s.wind_amount) + kMode(s.mode));
  // An inverted temperature code, 15 at 16 degrees down to 1 at 30, sits under the wind nibble: 25
  // degrees with wind_dir 0 gives 6 + 0x50 = 0x56.
  f[2] = static_cast<u8>(31 - airClamp(s.temp, 16, 30) + (s.wind_dir == 0 ? 0x50 : 0x20));
  // The rows' b2 values all have high nibble 2, so a key frame goes out as for a non-zero
  // wind_dir, whatever the state says.
  airPutKeyFrame(f, 1, kKeys200, airKeyFrame(s));
}

}  // namespace

// Each builder has to be paired with its own timing. The last argument is the carrier, which only
// 94 sets; the rest pass 0.
void registerSingleFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(74, &build74, kTiming74, 0));
  r.add(airProtocol(94, &build94, kTiming94, 39300));
  r.add(airProtocol(99, &build99, kTiming99, 0));
  r.add(airProtocol(146, &build146, kTiming146, 0));
  r.add(airProtocol(200, &build200, kTiming200, 0));
  r.add(airProtocol(241, &build241, kTiming241, 0));
}

}  // namespace ir
