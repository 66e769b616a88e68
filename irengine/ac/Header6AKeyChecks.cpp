// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with the header 6A and nibble-sum checks:
// 461 (14 bytes, carrier 38900), 464 (6 bytes, check nibble beside the swing
// nibble) and 466 (12 bytes). Least significant bit first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// wind_amount 0, 1, 2 -> 1, 3, 2 with the mode bits 0x20 (auto, cool),
// 0x30 (dry) or 0x10 (heat).
u8 fanModeByte(const air_state& s) {
  // Fan codes fill bits 0 and 1 and mode codes bits 4 and 5, so the OR cannot mix them: cool with
  // wind_amount 1 gives 0x20 | 3 = 0x23.
  static constexpr auto kFan = airFanTable(1, 3, 2, 0, 0);
  static constexpr auto kMode = airModeTable(0x20, 0x00, 0x30, 0x10, 0x20, 0x00);
  return static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
}

// wind_dir 0..3 -> 1..4, or 9..12 for the swing key (8 for other values).
u8 swingCode(const air_state& s) {
  static constexpr auto kSwing = airDirTable(1, 2, 3, 4, 0);
  // Each entry is the plain code plus 8, so the swing key shows as bit 3: wind_dir 2 gives 3, or
  // 11 on the key.
  static constexpr auto kSwingKey = airDirTable(9, 10, 11, 12, 8);
  return s.current_key == airkey::kWindDir ? kSwingKey(s.wind_dir) : kSwing(s.wind_dir);
}

// ---- 461 -------------------------------------------------------------------

constexpr auto kTiming461 = AirTimingProfile::single(AirFrameTiming::markFirst(8454, 4348, 518, 518, 1605, 518));
constexpr AirKeyBytes<3> kKeys461 = {{0x64, 0xFE, 0x20}, {0x66, 0xFE, 0x20}, {0x56, 0xFE, 0x20}, {0x52, 0xC2, 0x10}};
// Nibble totals of the finished key frames, b5 included. For power off: 16 + 10 + 29 + 2 for
// b0..b3, 8 for b5 = 53, 3 + 3 for b7 and b8, 12 + 3 for b10 and b11, together 86 = 0x56. A change
// to any fixed byte needs new values here.
constexpr std::array<u8, 4> kChecks461 = {0x56, 0x5C, 0x53, 0x3F};  // off, on, quick cool, quick hot

void build461(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xFE, 0xFE, 0xFE, 0xC2, 0xFE, 0x00);
  AirFrame& f = out.add(14 * 8);
  f[0] = 0x6A;
  // Mode 0 sends a fixed byte and ignores the temperature; otherwise 24 degrees gives 84 = 0x54.
  f[1] = s.mode == 0 ? 0x70 : static_cast<u8>(airClamp(s.temp, 16, 30) + 60);
  f[2] = kMode(s.mode);
  f[3] = fanModeByte(s);
  f[5] = 0x13;
  // The key frame below leaves b5 alone, so the value chosen here is also the one its listed check
  // counts.
  if (s.current_key == airkey::kPower) {
    if (s.power == 1) f[5] = 0x93;
    if (s.power == 0) f[5] = 0x53;
  }
  f[7] = 0x30;
  f[8] = swingCode(s);
  f[10] = 0xC0;
  f[11] = 0x21;
  // Taken after b0..b12 are filled and before the key frame, which brings its own check.
  f[13] = static_cast<u8>(airNibbleTotal(f, 0, 12));
  const AirKeyFrame k = airKeyFrame(s);
  if (airPutKeyFrame(f, 1, kKeys461, k)) {
    f[8] = 0x03;
    // The key frames count from 1, hence the minus 1; a true result from airPutKeyFrame means
    // there is a row to index.
    f[13] = kChecks461[static_cast<size_t>(k) - 1];
  }
}

// ---- 464 -------------------------------------------------------------------

constexpr auto kTiming464 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8190, 4020, 558, 460, 1600, 540, 540));
constexpr AirKeyBytes<4> kKeys464 = {{0x76, 0x7E, 0x00, 0x20, }, {0x78, 0x7E, 0x00, 0x20}, {0x76, 0x7E, 0x00, 0x20},
                                     {0x72, 0x7E, 0x00, 0x10}};  // b1..b4
// b5 of each key frame, check nibble high and swing nibble low. Quick cool: b0..b4 total 52, plus
// swing 9 is 61 = 0x3D, so D goes above 9.
constexpr std::array<u8, 4> kB5464 = {0x95, 0xF9, 0xD9, 0x89};

void build464(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x6A;
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[2] = 0x7E;
  f[4] = fanModeByte(s);
  const unsigned swing = s.wind_dir != 0 ? 9u : 8u;
  // The swing nibble counts in its own check. At 24 degrees, cool, wind_amount 0 and wind_dir 0
  // the total is 51, plus 8 is 59 = 0x3B, giving 0xB8.
  f[5] = static_cast<u8>((((airNibbleTotal(f, 0, 4) + swing) & 0xFu) << 4) | swing);
  const AirKeyFrame k = airKeyFrame(s);
  if (airPutKeyFrame(f, 1, kKeys464, k)) f[5] = kB5464[static_cast<size_t>(k) - 1];
}

// ---- 466 -------------------------------------------------------------------

constexpr auto kTiming466 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(7807, 4100, 430, 540, 1540, 410, 430));
// b1, b3, b5 and the check b11 of each key frame.
struct Key466 {
  u8 b1, b3, b5, check;
};
// The check includes the bytes build466 sets for every key frame: power off is 16 + 18 + 19 + 2 +
// 4 + 3 + 12 = 74 = 0x4A.
constexpr std::array<Key466, 4> kKeys466 = {{{0x4E, 0x20, 0x40, 0x4A},
                                             {0x41, 0x20, 0x80, 0x41},
                                             {0x56, 0x20, 0x00, 0x3F},
                                             {0x52, 0x10, 0x00, 0x3A}}};

void build466(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(12 * 8);
  f[0] = 0x6A;
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 60);
  f[2] = 0xF4;
  f[3] = fanModeByte(s);
  f[8] = swingCode(s);
  f[10] = 0xC0;
  f[11] = static_cast<u8>(airNibbleTotal(f, 0, 10));
  const AirKeyFrame k = airKeyFrame(s);
  // None has no row, so it must be ruled out before the subtraction below.
  if (k != AirKeyFrame::None) {
    const Key466& key = kKeys466[static_cast<size_t>(k) - 1];
    f[1] = key.b1;
    f[3] = key.b3;
    f[4] = 0x00;
    f[5] = key.b5;
    f[8] = 0x03;
    f[9] = 0x00;
    f[10] = 0xC0;
    f[11] = key.check;
  }
}

}  // namespace

void registerHeader6AKeyCheckProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(461, &build461, kTiming461, 38900));
  r.add(airProtocol(464, &build464, kTiming464));
  r.add(airProtocol(466, &build466, kTiming466));
}

}  // namespace ir
