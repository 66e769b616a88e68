// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols closed by a check made of nibble sums:
//   442: six bytes and a complemented check nibble, closing space and mark;
//   443, 444: a 7-bit decimal temperature, seven bytes, check in b7's low nibble;
//   452: 23 CB 06 header, a plain nibble total in b9, four fixed bits.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 442 -------------------------------------------------------------------

constexpr AirTimingProfile kTiming442 = [] {
  AirFrameTiming t = AirFrameTiming::spaceFirst(538, 3489, 460, 560, 1515, 440, 460).msbFirst();
  return AirTimingProfile::single(t).withEnd(3366, 460);
}();
constexpr AirKeyBytes<3> kKeys442 = {{0xF0, 0x01, 0x7}, {0xF0, 0x0C, 0x9}, {0xF0, 0x1A, 0xA}, {0xF0, 0x26, 0xA}};

void build442(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 3, 0, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x40, 0x30, 0x20, 0x10, 0x00);
  AirFrame& f = out.add(6 * 8 + 4);
  f[0] = airPowerOffFrame(s) ? 0x80 : 0x83;
  f[4] = static_cast<u8>(0xF0 | (s.wind_dir == 0 ? 0x04 : 0) | kFan(s.wind_amount));
  f[5] = static_cast<u8>(kMode(s.mode) | (airClamp(s.temp, 16, 30) - 16));
  f[6] = static_cast<u8>(~(8u + (f[0] & 3u) + airNibbleTotal(f, 2, 5)) & 0xFu);
  airPutKeyFrame(f, 4, kKeys442, airKeyFrame(s));  // b4, b5 and the listed check
}

// ---- 443, 444 --------------------------------------------------------------

struct DecimalTempMember {
  uint16_t id;
  u8 b1, b2;
  AirTable<5> mode;
  AirKeyBytes<5> keys;  // b0, b1, b4, b6, b7
  AirTimingProfile timing;
};

constexpr std::array<DecimalTempMember, 2> kDecimalTemp = {{
    {443, 0x41, 0x00, airModeTable(1, 0, 4, 1, 2, 0),
     {{0x61, 0x01, 0x01, 0x00, 0x17}, {0x01, 0x41, 0x01, 0x00, 0x1D}, {0x26, 0x41, 0x02, 0x00, 0x1D},
      {0x22, 0x41, 0x01, 0x00, 0x18}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(6336, 531, 514, 540, 1000, 514, 540).msbFirst())
         .thenFrame(AirFrameTiming::spaceFirst(0, 0, 0, 540, 1000, 514, 540).msbFirst())},
    {444, 0x50, 0x11, airModeTable(1, 8, 4, 8, 2, 0),
     {{0x15, 0x10, 0x01, 0x00, 0x18}, {0x1D, 0x50, 0x01, 0x00, 0x14}, {0x26, 0x50, 0x02, 0x00, 0x1F},
      {0x22, 0x50, 0x08, 0x00, 0x11}},
     AirTimingProfile::single(AirFrameTiming::markFirst(6810, 639, 340, 622, 1378, 0).msbFirst())
         .thenFrame(AirFrameTiming::markFirst(0, 0, 340, 622, 1378, 340).msbFirst())},
}};

// The 7-bit temperature goes out as a frame of its own, the seven bytes after
// it without a lead: b0 | b1 ... b7.
void buildDecimalTemp(const DecimalTempMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(2, 4, 8, 1, 0);
  AirFrame& t = out.add(7);
  AirFrame& f = out.add(7 * 8);
  t[0] = static_cast<u8>(airBcd(s.temp) & 0x7Fu);
  f[0] = m.b1;
  f[1] = m.b2;
  f[2] = 0x26;
  f[3] = m.mode(s.mode);
  f[4] = 0x32;
  f[5] = s.wind_dir == 0 ? 0x01 : 0x00;
  const unsigned fan = kFan(s.wind_amount);
  f[6] = static_cast<u8>((fan << 4) | ((airNibbles(t[0]) + airNibbleTotal(f, 0, 5) + fan) & 0xFu));
  const auto* key = m.keys.of(airKeyFrame(s));
  if (key != nullptr) {
    t[0] = (*key)[0];
    f[0] = (*key)[1];
    f[3] = (*key)[2];
    f[5] = (*key)[3];
    f[6] = (*key)[4];
  }
}

// ---- 452 -------------------------------------------------------------------

constexpr auto kTiming452 = AirTimingProfile::single(AirFrameTiming::markFirst(4200, 2204, 545, 545, 1600, 545));
constexpr AirKeyBytes<2> kKeys452 = {{0xC8, 0x60}, {0xC9, 0x60}, {0xC9, 0x50}, {0x09, 0x90}};  // b3 b4

void build452(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xC9, 0x49, 0x89, 0x09, 0xC9, 0x09);
  static constexpr auto kFan = airFanTable(0x20, 0x30, 0x50, 0x00, 0x00);
  AirFrame& f = out.add(84);
  f[0] = 0x23;
  f[1] = 0xCB;
  f[2] = 0x06;
  f[3] = kMode(s.mode);
  f[4] = static_cast<u8>(((31 - airClamp(s.temp, 16, 30)) << 4) + (s.mode == 0 || s.mode == 2 ? 0x60 : 0) +
                         (s.wind_dir == 0 ? 1 : 0));
  f[5] = kFan(s.wind_amount);
  if (airPutKeyFrame(f, 3, kKeys452, airKeyFrame(s))) f[5] = 0x00;
  f[9] = static_cast<u8>(airNibbleTotal(f, 3, 5));
  f[10] = 0x0C;  // the bits 0 0 1 1
}

}  // namespace

void registerNibbleCheckFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(442, &build442, kTiming442));
  for (const DecimalTempMember& m : kDecimalTemp)
    r.add(airProtocol(m.id, airMemberBuilder(&buildDecimalTemp, m), m.timing));
  r.add(airProtocol(452, &build452, kTiming452));
}

}  // namespace ir
