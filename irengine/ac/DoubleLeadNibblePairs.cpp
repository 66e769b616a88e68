// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 155 and 260: two leads, then seven bytes most
// significant bit first, where each byte after 0E F1 carries a value v as
// v << 4 | (15 - v). The frame is sent twice, both leads again.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// A byte holding v in the high nibble and its complement to 15 in the low one.
constexpr u8 pair(unsigned v) { return static_cast<u8>(((v & 0xFu) << 4) | (15u - (v & 0xFu))); }

constexpr AirTimingProfile doubleLeadTwice(int32_t leadMark, int32_t spaceA, int32_t spaceB, int32_t bitMark,
                                           int32_t s0, int32_t s1, int32_t gap) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(leadMark, spaceA, bitMark, s0, s1, bitMark)
                                      .msbFirst()
                                      .withDoubleLead(leadMark, spaceA, leadMark, spaceB))
      .repeated(2)
      .withGap(gap);
}

struct PairMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;  // b2
  AirTable<5> fan;   // b3
  void (*windDirKey)(const air_state&, AirFrame&);
  bool hasKeyFrames;
  AirKeyBytes<7> keys;
};

// 155 with the swing key: b4 4B outside auto mode; in auto mode b5 by wind_dir.
void windDir155(const air_state& s, AirFrame& f) {
  if (s.mode != 0) {
    f[4] = pair(4);
    return;
  }
  switch (s.wind_dir) {
    case 0: f[5] = pair(6); break;
    case 1:
    case 3: f[5] = pair(2); break;
    case 2: f[5] = pair(0); break;
    default: break;
  }
}

// 260 with the swing key: wind_dir 0 gives b4 1E (and b5 69 in auto mode);
// 1 to 3 give b4 4B outside auto mode, b5 C3 / A5 / 87 in it.
void windDir260(const air_state& s, AirFrame& f) {
  const bool autoMode = s.mode == 0;
  if (s.wind_dir == 0) {
    f[4] = pair(1);
    if (autoMode) f[5] = pair(6);
    return;
  }
  if (s.wind_dir > 3) return;
  if (!autoMode) {
    f[4] = pair(4);
    return;
  }
  static constexpr std::array<u8, 4> kAutoB5 = {0, pair(0xC), pair(0xA), pair(0x8)};
  f[5] = kAutoB5[s.wind_dir];
}

constexpr std::array<PairMember, 2> kMembers = {{
    {155, doubleLeadTwice(3092, 3392, 4252, 523, 640, 1668, 41527),
     airModeTable(pair(0xC), pair(0x8), pair(0x8), pair(0xC), pair(0x4), 0x00),
     airFanTable(pair(3), pair(2), pair(1), pair(0), 0x00), &windDir155, false, {}},
    {260, doubleLeadTwice(2988, 3144, 4498, 497, 503, 1639, 40148),
     airModeTable(pair(0x4), pair(0xC), pair(0x8), pair(0xC), pair(0x4), pair(0x4)),
     airFanTable(pair(1), pair(2), pair(3), pair(0), 0x00), &windDir260, true,
     {{0x0E, 0xF1, 0x0F, 0x0F, 0x0F, 0xE1, 0x0F},
      {0x0E, 0xF1, 0x4B, 0x0F, 0x0F, 0xC3, 0x0F},
      {0x0E, 0xF1, 0x4B, 0x0F, 0x0F, 0xA5, 0x0F},
      {0x0E, 0xF1, 0xC3, 0x0F, 0x0F, 0x69, 0x0F}}},
}};

void buildPairs(const PairMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x0E;
  f[1] = 0xF1;
  f[2] = m.mode(s.mode);
  f[3] = m.fan(s.wind_amount);
  f[4] = pair(0);
  f[5] = pair(static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16));
  f[6] = pair(0);
  if (s.current_key == airkey::kWindDir) m.windDirKey(s, f);
  if (m.hasKeyFrames) {
    airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
  } else if (airKeyFrame(s) == AirKeyFrame::PowerOff) {
    f[2] = pair(0);
  }
}

}  // namespace

void registerDoubleLeadNibblePairProtocols(AirProtocolRegistry& r) {
  for (const PairMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildPairs, m), m.timing, 0));
}

}  // namespace ir
