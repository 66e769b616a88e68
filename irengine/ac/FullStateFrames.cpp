// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols that carry the whole state (swing directions,
// super, sleep, heat assist, display, power saving, comfort, fresh air,
// light, wet, mute and the timer), grouped by frame:
//   689        23 CB 26 01 header, byte sum (18 bytes, sent twice)
//   695        9 bytes with a click counter
// A timer is encoded only for a timer press (see airTimer).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Values above 255 keep only their low byte here; nothing is clamped, which matters for long
// timers and high click counts.
constexpr u8 u8of(int64_t v) { return airLow8(v); }

// ---- 689: 23 CB 26 01, 18 bytes sent twice ----------------------------------------------

constexpr std::array<u8, 5> kHeader23 = {0x23, 0xCB, 0x26, 0x01, 0x00};

void build689(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x40, 0x40, 0x50, 0x48, 0x58, 0x00);
  static constexpr auto kModeNibble = airModeTable(6, 6, 2, 0, 6, 0);
  static constexpr auto kSwing = airDirTable(56, 8, 16, 32, 0);
  // The last position is the check byte, so a key frame brings its own sum along with b5..b8.
  static constexpr std::array<u8, 5> kPos = {5, 6, 7, 8, 17};
  static constexpr AirKeyBytes<5> kKeys = {{0x00, 0x40, 0x08, 0x36, 0xFD},
                                           {0x20, 0x40, 0x08, 0x36, 0x1D},
                                           {0x20, 0x58, 0x0A, 0x36, 0x37},
                                           {0x20, 0x48, 0x06, 0x30, 0x1D}};
  AirFrame& f = out.add(18 * 8);
  airPut(f, 0, kHeader23);
  f[5] = s.power == 0 ? 0x00 : 0x20;
  f[6] = kMode(s.mode);
  f[7] = static_cast<u8>(airClamp(s.temp, 16, 31) - 16);
  f[14] = 0x10;
  // Sleep replaces the temperature code in modes 3 and 4 only. Comfort comes after it, so in mode
  // 4 with both on, 10 and 0x30 win.
  if (airOn(s.sleep) && (s.mode == 3 || s.mode == 4)) {
    f[7] = s.mode == 4 ? 12 : 8;
    f[14] = 0x50;
  }
  if (airOn(s.comfort) && s.mode == 4) {
    f[7] = 10;
    f[14] = 0x30;
  }
  f[8] = static_cast<u8>(kModeNibble(s.mode) + (airOn(s.wind_hor) ? 0xC0 : 0x30));
  int fan = 0;
  switch (s.wind_amount) {
    case 0: fan = 1; break;
    case 1: fan = 2; break;
    case 2: fan = 4; break;
    case 4: fan = s.current_key == airkey::kWindAmount ? 0x40 : 0; break;
    default: break;
  }
  // Pressing the wind_hor key to switch it off gives 0x80, any other state 0x40. The parts are
  // added, not OR-ed: a fan press with wind_amount 4 gives 0x40 + 0x40 = 0x80, which an OR would
  // lose.
  const int swingBit = (s.current_key == airkey::kWindHor && !airOn(s.wind_hor)) ? 0x80 : 0x40;
  f[9] = static_cast<u8>(fan + swingBit + kSwing(s.wind_dir));
  // The timer goes out in tens of minutes: 125 gives 12, in b12 with power 0 and in b11 with power
  // 1.
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 0) {
      f[12] = u8of(t / 10);
      f[13] = 5;
    } else if (s.power == 1) {
      f[11] = u8of(t / 10);
      f[13] = 3;
    }
  }
  f[17] = airByteSum(f, 0, 16);
  // Runs after the sum because b17 is overwritten too. Power on: the header adds up to 0x115, then
  // 0x20 + 0x40 + 0x08 + 0x36 + 0x5A + 0x10 makes 0x21D, hence the listed 0x1D. Change any of
  // these bytes and the listed check must follow.
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    f[9] = 0x5A;
    for (int i = 10; i <= 16; ++i) f[static_cast<size_t>(i)] = 0x00;
    f[14] = 0x10;
    airPutAt(f, kPos, *v);
  }
}

// ---- 695: 9 bytes, click counter -------------------------------------------------

void build695(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x0A, 0x0A, 0x09, 0x0B, 0x08, 0x00);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr AirKeyBytes<2> kKeys = {{0x82, 0x22}, {0x8A, 0x22}, {0x88, 0x23}, {0x8B, 0x1F}};
  const bool ver = airOn(s.wind_ver);
  AirFrame& f = out.add(9 * 8);
  f[0] = static_cast<u8>((ver ? 0xA0 : 0x80) | kMode(s.mode));
  f[1] = static_cast<u8>(airClamp(s.temp, 15, 30) + 9);
  f[2] = static_cast<u8>(kFan(s.wind_amount) + (ver ? 8 : 0));
  // The signed cast lets a count below 59 give -1, sent as 0xFF; a count of 118 gives 1.
  f[3] = u8of(static_cast<int64_t>(s.click_count) / 59 - 1);
  f[8] = 0x0C;
  // A key frame replaces b0 to b2 only; the counter in b3 and the constant b8 still go out.
  if (airPutKeyFrame(f, 0, kKeys, airKeyFrame(s))) f[2] = 0x08;
}

// build689 adds a single frame; the second copy comes from repeated(2).
constexpr auto kTiming689 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3440, 1707, 420, 420, 1287, 420)).withGap(15316).repeated(2);
constexpr auto kTiming695 = AirTimingProfile::single(AirFrameTiming::markFirst(9018, 4510, 475, 659, 1767, 475));

}  // namespace

void registerFullStateProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(689, &build689, kTiming689));
  r.add(airProtocol(695, &build695, kTiming695));
}

}  // namespace ir
