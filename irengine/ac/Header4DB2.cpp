// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 27 and 28: 4D B2, a fan byte and a mode and
// temperature byte, each followed by its complement, sent twice least
// significant bit first (27 sends one frame for some swing presses; 28 leads
// its second frame in with timings of its own).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Quad = std::array<u8, 4>;  // b2 b3 b4 b5

struct HeaderMember {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  bool autoWithTemp;          // auto mode: 10 plus the temperature code (else 11)
  AirKeyBytes<4> keys;        // b2..b5
  Quad windDirZero;           // the swing key with wind_dir 0
  Quad windDirOther;          // the swing key with any other wind_dir
  bool windDirOtherOneFrame;  // ... sent as a single frame
};

constexpr AirFrameTiming kFrame27 = AirFrameTiming::spaceFirst(4460, 4410, 568, 523, 1624, 568, 568);
constexpr AirFrameTiming kFrame28a = AirFrameTiming::spaceFirst(4310, 4242, 538, 523, 1564, 518, 538);
constexpr AirFrameTiming kFrame28b = AirFrameTiming::spaceFirst(4360, 4247, 564, 523, 1564, 518, 538);
constexpr Quad kSwingZero = {0xD6, 0x29, 0x07, 0xF8};

constexpr std::array<HeaderMember, 2> kMembers = {{
    {27, AirTimingProfile::single(kFrame27).withGap(5373), 39500, false,
     {{0xDE, 0x21, 0x07, 0xF8}, {0xFD, 0x02, 0x1B, 0xE4}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}},
     kSwingZero, {0xF0, 0x0F, 0x07, 0xF8}, true},
    {28, AirTimingProfile::single(kFrame28a).thenFrame(kFrame28b).withGap(5238), 0, true,
     {{0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x1E, 0xE1}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}},
     kSwingZero, kSwingZero, false},
}};

// Temperature codes of 18..30; below 18 gives 0, above 30 the last code.
u8 tempCode(int temp) {
  static constexpr std::array<u8, 13> kCodes = {0x8, 0xC, 0x4, 0x6, 0xE, 0xA, 0x2, 0x3, 0xB, 0x9, 0x1, 0x5, 0xD};
  if (temp < 18) return 0x0;
  if (temp > 30) return kCodes.back();
  return kCodes[static_cast<size_t>(temp - 18)];
}

void buildHeader(const HeaderMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xF9, 0xFA, 0xFC, 0xFD, 0xF0);
  static constexpr auto kModeBits = airModeTable(0x00, 0x00, 0x20, 0x30, 0x00, 0x00);
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x4D;
  f[1] = 0xB2;
  f[2] = (s.mode == 0 || s.mode == 2) ? 0xF8 : kFan(s.wind_amount);
  const u8 code = tempCode(s.temp);
  if (s.mode == 1)
    f[4] = 0x27;
  else if (s.mode == 0)
    f[4] = m.autoWithTemp ? static_cast<u8>(0x10 + code) : 0x11;
  else
    f[4] = static_cast<u8>(kModeBits(s.mode) + code);
  bool once = false;
  if (s.current_key == airkey::kWindDir) {
    airPut(f, 2, s.wind_dir == 0 ? m.windDirZero : m.windDirOther);
    once = s.wind_dir != 0 && m.windDirOtherOneFrame;
  } else if (!airPutKeyFrame(f, 2, m.keys, airKeyFrame(s))) {
    f[3] = airNot(f[2]);
    f[5] = airNot(f[4]);
  }
  if (!once) out.add(f.sent());
}

}  // namespace

void registerHeader4DB2Protocols(AirProtocolRegistry& r) {
  for (const HeaderMember& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader, m), m.timing, m.carrier));
}

}  // namespace ir
