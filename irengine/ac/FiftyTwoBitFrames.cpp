// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 233, 266, 272 and 346: six bytes and the four
// fixed bits 0, 1, 0, 0, least significant bit first; space-first bits except
// in 346. In auto mode the temperature byte is a table value by direction and
// fan.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// One table row per protocol; buildFrame52 turns it and the requested state into one frame, so the
// variants differ only in data.
struct Frame52Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;                   // b0 bits 0-3
  u8 dirBitsSwing, dirBitsOther;      // b0 bits 6-7 for wind_dir 0 / any other
  std::array<u8, 4> b1to4;
  int tempFloor;                      // b5 = 0x20 + clamp(temp, tempFloor, 30) - tempFloor
  std::array<AirTable<5>, 4> autoB5;  // by wind_dir; kAirOther keeps the temperature byte
  AirKeyBytes<2> keys;                // b0, b5
};

// The one mark length fills all three mark arguments; 346 sends the mark first and so builds its
// timing directly.
constexpr AirTimingProfile timing52(int32_t leadMark, int32_t leadSpace, int32_t mark, int32_t s0, int32_t s1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, mark, s0, s1, mark, mark));
}

// Takes codes for wind_amount 0, 1, 2 and 4; slot 3 is fixed to kAirOther, so that fan value keeps
// the byte computed from the temperature.
constexpr AirTable<5> row(int a0, int a1, int a2, int a4) {
  return {{static_cast<int16_t>(a0), static_cast<int16_t>(a1), static_cast<int16_t>(a2), kAirOther,
           static_cast<int16_t>(a4)},
          0};
}

// Differs from the mode table of 233 only in the first entry, 0xC instead of 0x8.
constexpr auto kModeCAuto = airModeTable(0xC, 0xA, 0x9, 0xB, 0x8, 0x0);

// The autoB5 rows are in wind_dir order 0 to 3 and hold complete b5 values, so they do not shift
// when tempFloor changes.
constexpr std::array<Frame52Member, 4> kFrame52Members = {{
    {233, timing52(8918, 4526, 574, 585, 2367), airModeTable(0x8, 0xA, 0x9, 0xB, 0x8, 0x0), 2, 1,
     {0x00, 0x10, 0x30, 0x00}, 17,
     {{row(0x22, 0x24, 0x26, 0x21), row(0x2D, 0x2F, 0x21, 0x2B), row(0x2F, 0x21, 0x23, 0x2D),
       row(0x21, 0x23, 0x22, 0x2F)}},
     {{0x40, 0x2C}, {0x48, 0x2C}, {0x48, 0x29}, {0x4B, 0x25}}},
    {266, timing52(8792, 4497, 549, 557, 2379), kModeCAuto, 2, 1, {0x00, 0x12, 0x00, 0x60}, 16,
     {{row(0x2C, 0x2C, 0x2A, 0x2C), row(0x2C, 0x2C, 0x2C, 0x21), row(0x2C, 0x2C, 0x2A, 0x2C),
       row(0x2C, 0x2A, 0x28, 0x2C)}},
     {{0x44, 0x2B}, {0x4C, 0x29}, {0x48, 0x2A}, {0x4B, 0x26}}},
    {272, timing52(8791, 4497, 548, 557, 2378), kModeCAuto, 2, 0, {0x00, 0x12, 0x00, 0x12}, 16,
     {{row(0x23, 0x25, 0x27, 0x21), row(0x2F, 0x21, 0x23, 0x20), row(0x21, 0x23, 0x25, 0x2F),
       row(0x23, 0x25, 0x27, 0x21)}},
     {{0x04, 0x20}, {0x0C, 0x22}, {0x08, 0x2A}, {0x0B, 0x26}}},
    {346, AirTimingProfile::single(AirFrameTiming::markFirst(8791, 4469, 549, 557, 2395, 549)), kModeCAuto, 1, 0,
     {0x00, 0x12, 0x30, 0x00}, 16,
     {{row(0x21, 0x23, 0x25, 0x20), row(0x2E, 0x20, 0x20, 0x2C), row(0x20, 0x20, 0x21, 0x2E),
       row(0x20, 0x21, 0x23, 0x20)}},
     {{0x04, 0x22}, {0x0C, 0x24}, {0x08, 0x2A}, {0x0B, 0x26}}},
}};

// Later steps overwrite earlier ones: the temperature byte gives way to the auto table, and both
// b0 and b5 give way to a key frame.
void buildFrame52(const Frame52Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 3, 0, 0);
  AirFrame& f = out.add(52);
  u8 b0 = static_cast<u8>(m.mode(s.mode) & 0x0Fu);
  // With any other wind_amount, bits 4-7 of b0 stay zero, which drops the direction code along
  // with the fan code.
  const bool listedFan = s.wind_amount == 0 || s.wind_amount == 1 || s.wind_amount == 2 || s.wind_amount == 4;
  if (listedFan) {
    const u8 dir = s.wind_dir == 0 ? m.dirBitsSwing : m.dirBitsOther;
    b0 = static_cast<u8>(b0 | ((kFan(s.wind_amount) & 0x3u) << 4) | ((dir & 0x3u) << 6));
  }
  f[0] = b0;
  airPut(f, 1, m.b1to4);
  // For 233 with its floor of 17, 25 degrees gives 0x20 + 25 - 17 = 0x28.
  f[5] = static_cast<u8>(0x20 + airClamp(s.temp, m.tempFloor, 30) - m.tempFloor);
  // Both indexes are checked before use. For 233, wind_dir 1 with wind_amount 4 picks 0x2B.
  if (s.mode == 0 && s.wind_dir < m.autoB5.size()) {
    const AirTable<5>& t = m.autoB5[s.wind_dir];
    if (s.wind_amount < t.codes.size() && t.codes[s.wind_amount] != kAirOther) f[5] = t(s.wind_amount);
  }
  // Must stay after the auto lookup, or mode 0 would replace the key frame's b5.
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    f[0] = (*key)[0];
    f[5] = (*key)[1];
  }
  f[6] = 0x2;  // the bits 0, 1, 0, 0 as sent
}

}  // namespace

// Each m refers into a constexpr table with static storage, so it remains valid after this
// function returns.
void registerFiftyTwoBitProtocols(AirProtocolRegistry& r) {
  for (const Frame52Member& m : kFrame52Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildFrame52, m), m.timing, 0));
}

}  // namespace ir
