// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with pulse-width bits (a long mark and short space
// for one value, the reverse for the other), least significant bit first:
// 172 and 340 (9 bytes, no lead, ending on the last bit's space) and 252, 253
// (8 bytes ending in a nibble sum, sent twice, each time closed by a long
// mark).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr AirFrameTiming pulseWidth(int32_t mark0, int32_t space0, int32_t mark1, int32_t space1) {
  AirFrameTiming t;
  t.bit = {AirBitCoding::MarkFirst, mark0, space0, mark1, space1, false};
  return t;
}

// ---- 172, 340: 9 bytes, no lead ------------------------------------------

struct Nine8Member {
  uint16_t id;
  std::array<u8, 2> head;       // b0 b1
  std::array<u8, 2> headSwing;  // b0 b1 of a wind-direction press with wind_dir 0
  AirTable<5> fan;              // b2
  AirTable<5> fanAdds;          // added to b4 by wind_amount
  AirTable<5> fixedB5;          // b5 for modes without a temperature; 0: the temperature
  u8 fixedB6;                   // b6 with a fixed b5
  AirKeyBytes<7> keys;          // b0..b6
};

constexpr auto kTimingNine = AirTimingProfile::single(pulseWidth(2806, 1199, 1145, 2927));

constexpr std::array<Nine8Member, 2> kNineMembers = {{
    {172, {0xD0, 0x5D}, {0x90, 0xDD}, airFanTable(0x34, 0x74, 0xB4, 0xF4, 0x04), AirTable<5>{{1, 1, 0, 0, 0}, 0},
     airModeTable(0x8D, 0x8D, 0x8D, 0, 0, 0x8D), 0xE4,
     {{0xF0, 0x1D, 0xF4, 0x17, 0xB0, 0x8D, 0xE4},
      {0xD0, 0x5D, 0xF4, 0x17, 0xB0, 0x8D, 0xE4},
      {0xD0, 0x5D, 0xF4, 0x16, 0xB2, 0x95, 0xD4},
      {0xD0, 0x5D, 0xF4, 0x13, 0xB8, 0x99, 0xCC}}},
    {340, {0xD8, 0x4D}, {0x98, 0xCD}, airFanTable(0xB4, 0x74, 0x34, 0xF4, 0x04), AirTable<5>{{0, 1, 1, 0, 0}, 0},
     airModeTable(0x8E, 0xBE, 0x8E, 0, 0, 0), 0xE2,
     {{0xF8, 0x0D, 0xF4, 0x17, 0xB0, 0x8E, 0xE2},
      {0xD8, 0x4D, 0xF4, 0x17, 0xB0, 0x8E, 0xE2},
      {0xD8, 0x4D, 0xF4, 0x16, 0xB2, 0x95, 0xD4},
      {0xD8, 0x4D, 0xF4, 0x13, 0xB8, 0x99, 0xCC}}},
}};

void buildNine(const Nine8Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFanBits = airFanTable(0x90, 0x10, 0x90, 0x10, 0x00);
  static constexpr auto kModeCode = airModeTable(7, 4, 5, 3, 6, 0);
  static constexpr auto kModeB4 = airModeTable(0xB0, 0xB6, 0xB4, 0xB8, 0xB2, 0xB0);
  AirFrame& f = out.add(9 * 8);
  const bool swingZero = s.current_key == airkey::kWindDir && s.wind_dir == 0;
  airPut(f, 0, swingZero ? m.headSwing : m.head);
  f[2] = m.fan(s.wind_amount);
  f[3] = static_cast<u8>(kFanBits(s.wind_amount) + kModeCode(s.mode));
  f[4] = static_cast<u8>(kModeB4(s.mode) + m.fanAdds(s.wind_amount));
  if (const u8 fixed = m.fixedB5(s.mode); fixed != 0) {
    f[5] = fixed;
    f[6] = m.fixedB6;
  } else {
    const unsigned t = static_cast<unsigned>(airClamp(s.temp, 16, 30));
    f[5] = static_cast<u8>(0x90u + 31u - t);
    f[6] = static_cast<u8>(2u * t - 96u);
  }
  f[7] = 0x7F;
  f[8] = 0x00;
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

// ---- 252, 253 --------------------------------------------------------------

struct Nibble8Member {
  uint16_t id;
  u8 b0;
  u8 b5;
  u8 b6DirZero, b6Other;
  AirKeyBytes<8> keys;
};

constexpr auto kTiming252 = AirTimingProfile::single([] {
                              AirFrameTiming t = pulseWidth(518, 1500, 1503, 474);
                              t.lead = {7617, 4042, 0, 0};
                              t.trailer = 1500;
                              return t;
                            }())
                                .repeated(2)
                                .withGap(30321);

constexpr std::array<Nibble8Member, 2> kNibble8Members = {{
    {252, 0x45, 0x00, 0xF0, 0x30,
     {{0x45, 0x45, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x20},
      {0x45, 0x45, 0x37, 0x00, 0x00, 0x00, 0x30, 0x1F},
      {0x45, 0x41, 0x34, 0x00, 0x00, 0x00, 0x30, 0x18},
      {0x45, 0x42, 0x2C, 0x00, 0x00, 0x00, 0x30, 0x20}}},
    {253, 0xA4, 0x30, 0xC0, 0x00,
     {{0xA4, 0x45, 0x31, 0x00, 0x00, 0xC0, 0x00, 0x27},
      {0xA4, 0x45, 0x2F, 0x00, 0x00, 0x30, 0x00, 0x2B},
      {0xA4, 0x41, 0x34, 0x00, 0x00, 0x30, 0x00, 0x1D},
      {0xA4, 0x42, 0x2C, 0x00, 0x00, 0x30, 0x00, 0x25}}},
}};

void buildNibble8(const Nibble8Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 4, 0);
  static constexpr auto kMode = airModeTable(5, 3, 4, 2, 1, 0);
  AirFrame& f = out.add(8 * 8);
  f[0] = m.b0;
  f[1] = static_cast<u8>((kFan(s.wind_amount) << 4) | kMode(s.mode));
  f[2] = s.mode == 0 ? 0x0B : static_cast<u8>(2 * airClamp(s.temp, 16, 30));
  f[5] = m.b5;
  f[6] = s.wind_dir == 0 ? m.b6DirZero : m.b6Other;
  // Key frames are sent whole, their listed check included.
  if (airPutKeyFrame(f, 0, m.keys, airKeyFrame(s))) return;
  f[7] = airNibbleSum(f, 0, 6);
}

}  // namespace

void registerPulseWidthProtocols(AirProtocolRegistry& r) {
  for (const Nine8Member& m : kNineMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildNine, m), kTimingNine, 0));
  for (const Nibble8Member& m : kNibble8Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildNibble8, m), kTiming252, 0));
}

}  // namespace ir
