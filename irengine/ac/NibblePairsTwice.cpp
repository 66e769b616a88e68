// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with seven bytes of nibble pairs ((n << 4) |
// (15 - n)), most significant bit first, sent twice, each copy behind a
// double lead.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Every value travels with its complement in the low nibble: 9 gives 0x96. Bits of n above the
// lowest four are dropped.
constexpr u8 nibblePair(int n) { return static_cast<u8>(((n & 0xF) << 4) | (15 - (n & 0xF))); }

struct PairMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;
  bool autoTemp87;        // mode 0 sends the temperature pair 0x87
  bool swingTemp1E;       // wind_dir 0 sends the temperature pair 0x1E
  bool quickAndPower;     // the key frames below apply (else only the power-off mode pair 0x0F)
  // Read only when quickAndPower is set, which is why 390 can leave it empty.
  AirKeyBytes<4> keys;    // b2..b5
};

// Takes the space and mark of each bit value together, whereas spaceFirst wants both spaces before
// both marks. The plain lead is 0 because the double lead replaces it.
constexpr AirTimingProfile pairsTiming(int32_t leadSpace, int32_t s0, int32_t m0, int32_t s1, int32_t m1, int32_t gap) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 523, s0, s1, m0, m1)
                                      .withDoubleLead(3092, leadSpace, 3092, 4252)
                                      .msbFirst())
      .withGap(gap)
      .repeated(2);
}

// Apart from the 0x00 fallback, these are nibble pairs: 0x87 stands for 8, 0xC3 for 12 and 0x4B
// for 4.
constexpr auto kMode305 = airModeTable(0x0F, 0x0F, 0x87, 0xC3, 0x4B, 0x00);

constexpr std::array<PairMember, 3> kMembers = {{
    {305, pairsTiming(3392, 640, 523, 1668, 523, 41527), kMode305, true, false, true,
     {{0x0F, 0x0F, 0x0F, 0x2D}, {0x0F, 0x0F, 0x0F, 0x4B}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
    {306, pairsTiming(3392, 640, 523, 1668, 523, 41527), kMode305, false, false, true,
     {{0x0F, 0x0F, 0x0F, 0xC3}, {0x0F, 0x0F, 0x0F, 0xE1}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
    {390, pairsTiming(3092, 460, 517, 1548, 523, 40527), airModeTable(0x4B, 0xC3, 0x87, 0xC3, 0x4B, 0x00), false, true,
     false, {}},
}};

// Later steps override earlier ones: state, then the mode 0 and wind_dir 0 exceptions, then the
// wind-direction key, then the key frame. No check byte covers the frame, so nothing has to be
// worked out again after an override.
void buildPairs(const PairMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(7 * 8);
  const AirKeyFrame k = airKeyFrame(s);
  f[0] = 0x0E;
  f[1] = 0xF1;
  f[2] = m.mode(s.mode);
  f[3] = airFanTable(nibblePair(1), nibblePair(2), nibblePair(3), nibblePair(0), 0x00)(s.wind_amount);
  f[4] = nibblePair(0);
  f[5] = nibblePair(airClamp(s.temp, 16, 30) - 16);
  if (m.autoTemp87 && s.mode == 0) f[5] = 0x87;
  if (m.swingTemp1E && s.wind_dir == 0) f[5] = 0x1E;
  f[6] = 0x0F;
  if (s.current_key == airkey::kWindDir) {
    // 390 sends this pair for the key whatever the direction is.
    if (!m.quickAndPower) {
      f[4] = 0x4B;
    } else if (s.mode != 0) {
      if (s.wind_dir == 0) f[4] = 0x4B;
      else if (s.wind_dir <= 3) f[4] = 0x0F;
    } else if (s.wind_dir == 1 || s.wind_dir == 2) {
      // In mode 0 the key reports the direction through b5, overwriting the temperature pair set
      // above, including the 0x87 of 305. A wind_dir outside 0 to 3 leaves b4 and b5 as they were.
      f[5] = 0x0F;
    } else if (s.wind_dir == 3) {
      f[5] = 0x1E;
    } else if (s.wind_dir == 0) {
      f[4] = 0x4B;
      f[5] = 0x5A;
    }
  }
  // Comes last because it replaces b2 to b5 as a whole, including anything the wind-direction key
  // wrote.
  if (m.quickAndPower) airPutKeyFrame(f, 2, m.keys, k);
  else if (k == AirKeyFrame::PowerOff) f[2] = 0x0F;
}

}  // namespace

void registerNibblePairTwiceProtocols(AirProtocolRegistry& r) {
  for (const PairMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildPairs, m), m.timing));
}

}  // namespace ir
