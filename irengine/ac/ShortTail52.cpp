// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with six bytes and a 4-bit check (52 bits, most
// significant bit first) followed by a short tail.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// For the b0 values in kMembers both rules equal the nibble sum of b0: 0x83 gives 3 | 8 = 11 = 8 +
// 3, and 0x03 gives 3. A new row with another high nibble in b0 would break that match.
enum class CheckRule : u8 {
  LowBitsOf0,  // 15 - ((b0 & 3) | 8) - nibbles of b1..b5
  WholeB0,     // 15 - b0 - nibbles of b2..b5
};

enum class FanRule : u8 {
  Plain,       // fan code only
  Dir0Adds4,   // + 4 when wind_dir is 0
  KeyAdds,     // + 0x10 on power presses, + 0x30 (0x34 for wind_dir 0) on wind-direction presses
};

struct Short52Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0, b0Off;
  u8 b2, b3;
  AirTable<5> fan;
  FanRule fanRule;
  AirTable<5> mode;
  bool autoOr6;        // mode 0 ORs 6 into the temperature code
  bool dirKeyAdds80;   // a wind-direction press adds 0x80 to b5
  CheckRule check;
  // With b1 at 0 the listed checks agree with the row's check rule, so a change to b0, b2, b3 or a
  // key byte needs the third value worked out again.
  AirKeyBytes<3> keys; // b4, b5, check
};

// Takes each space next to its mark (s0, m0, s1, m1) and reorders them to the s0, s1, m0, m1 that
// AirFrameTiming expects. All are int32_t, so a swapped pair would compile silently.
constexpr AirFrameTiming spaceFirst(int32_t lm, int32_t ls, int32_t first, int32_t s0, int32_t m0, int32_t s1,
                                    int32_t m1) {
  return AirFrameTiming::spaceFirst(lm, ls, first, s0, s1, m0, m1).msbFirst();
}

// Rows are written on, off, quick hot, quick cool, but AirKeyBytes holds off, on, quick cool,
// quick hot; both pairs change places here.
constexpr AirKeyBytes<3> keys(std::array<u8, 3> on, std::array<u8, 3> off, std::array<u8, 3> qh, std::array<u8, 3> qc) {
  return {off, on, qc, qh};
}

constexpr auto kFan123 = airFanTable(1, 2, 3, 0, 0);
constexpr auto kMode4321 = airModeTable(0, 4, 3, 2, 1);

constexpr std::array<Short52Member, 5> kMembers = {{
    {294, AirTimingProfile::single(spaceFirst(510, 3282, 461, 540, 436, 1443, 461)).withEnd(3250, 461).withTail(3, 0),
     0x83, 0x80, 0x00, 0x00, kFan123, FanRule::Plain, kMode4321, false, true, CheckRule::LowBitsOf0,
     keys({0x00, 0x02, 2}, {0x00, 0x04, 3}, {0x00, 0x26, 12}, {0x00, 0x1A, 9})},
    {378, AirTimingProfile::single(spaceFirst(510, 3282, 461, 515, 461, 1443, 461)).withEnd(3250, 461).withTail(3, 0),
     0x83, 0x80, 0x30, 0x00, kFan123, FanRule::Plain, kMode4321, false, true, CheckRule::LowBitsOf0,
     keys({0x00, 0x03, 14}, {0x00, 0x05, 15}, {0x00, 0x26, 9}, {0x00, 0x1A, 6})},
    {399, AirTimingProfile::single(spaceFirst(542, 3282, 489, 540, 468, 1443, 481)).withEnd(3200, 481).withTail(3, 0),
     0x83, 0x80, 0xB8, 0x18, kFan123, FanRule::Plain, kMode4321, false, true, CheckRule::LowBitsOf0,
     keys({0x00, 0x0F, 9}, {0x00, 0x05, 6}, {0x00, 0x26, 0}, {0x00, 0x1A, 13})},
    {335, AirTimingProfile::single(spaceFirst(522, 3569, 445, 568, 445, 1547, 445)).withEnd(3476, 445), 0x03, 0x00,
     0x00, 0x00, airFanTable(1, 3, 2, 0, 0), FanRule::Dir0Adds4, airModeTable(0, 3, 4, 2, 1), true, false,
     CheckRule::WholeB0, keys({0x00, 0x03, 9}, {0x00, 0x01, 14}, {0x00, 0x26, 4}, {0x00, 0x1A, 1})},
    {387,
     AirTimingProfile::single(AirFrameTiming::markFirst(2922, 880, 514, 433, 1518, 514).msbFirst()).withEnd(3888, 534),
     0x03, 0x02, 0x00, 0x00, kFan123, FanRule::KeyAdds, kMode4321, false, true, CheckRule::WholeB0,
     keys({0x10, 0x0B, 0}, {0x10, 0x09, 3}, {0x00, 0x26, 4}, {0x00, 0x1A, 1})},
}};

// Fills b0..b5 from the state, derives the check from them, and lets a key frame replace b4, b5
// and the check last.
void buildShort52(const Short52Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(52);
  const AirKeyFrame k = airKeyFrame(s);
  // Chosen before the check is computed, since the check counts b0.
  f[0] = k == AirKeyFrame::PowerOff ? m.b0Off : m.b0;
  f[2] = m.b2;
  f[3] = m.b3;
  u8 fan = m.fan(s.wind_amount);
  // Fan codes in the rows using this rule are 0..3, so adding 4 only sets bit 2: 3 becomes 7.
  if (m.fanRule == FanRule::Dir0Adds4 && s.wind_dir == 0) fan = static_cast<u8>(fan + 4);
  if (m.fanRule == FanRule::KeyAdds) {
    if (s.current_key == airkey::kPower) fan = static_cast<u8>(fan + 0x10);
    if (s.current_key == airkey::kWindDir) fan = static_cast<u8>(fan + (s.wind_dir == 0 ? 0x34 : 0x30));
  }
  f[4] = fan;
  int temp = airClamp(s.temp, 16, 30) - 16;
  // Different temperatures can end in one code here: 16 degrees gives 0 | 6 = 6, the same as 22
  // degrees.
  if (m.autoOr6 && s.mode == 0) temp |= 6;
  f[5] = static_cast<u8>((m.mode(s.mode) << 4) | temp);
  // Mode codes go no higher than 4, so bit 7 is free: 0x49 becomes 0xC9. It has to happen before
  // the check, which counts this nibble.
  if (m.dirKeyAdds80 && s.current_key == airkey::kWindDir) f[5] = static_cast<u8>(f[5] + 0x80);
  const int check = m.check == CheckRule::LowBitsOf0 ? 15 - ((f[0] & 3) | 8) - airNibbleSum(f, 1, 5)
                                                     : 15 - f[0] - airNibbleSum(f, 2, 5);
  // The difference is often negative and the mask wraps it modulo 16. With b0 0x83, b4 0x01, b5
  // 0x49 and the rest 0, 15 - 11 - 14 = -10 gives 6.
  f[6] = static_cast<u8>(check & 0xF);
  if (const auto* bytes = m.keys.of(k)) {
    f[4] = (*bytes)[0];
    f[5] = (*bytes)[1];
    f[6] = (*bytes)[2];
  }
}

}  // namespace

void registerShortTail52Protocols(AirProtocolRegistry& r) {
  // The rows live in a constexpr table with static storage, so a builder bound to a row stays
  // valid after the loop.
  for (const Short52Member& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildShort52, m), m.timing));
}

}  // namespace ir
