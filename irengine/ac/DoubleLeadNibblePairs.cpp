// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 155, 260, 305, 306, 390 and 700: two leads, then
// seven bytes 0E F1 m f x t x where each byte after 0E F1 carries a value v
// as v << 4 | (15 - v) (mode, fan, a key/swing byte, temperature and a last
// byte). The frame is sent twice, both leads again. Most significant bit
// first except in 700.
#include <array>

#include "irengine/ac/AirChecks.h"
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

// Space-first bits where the mark after a bit depends on its value.
constexpr AirTimingProfile pairsTiming(int32_t leadSpace, int32_t s0, int32_t m0, int32_t s1, int32_t m1, int32_t gap) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 523, s0, s1, m0, m1)
                                      .withDoubleLead(3092, leadSpace, 3092, 4252)
                                      .msbFirst())
      .withGap(gap)
      .repeated(2);
}

using FrameRule = void (*)(const air_state&, AirFrame&);

struct PairMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;       // b2
  AirTable<5> fan;        // b3
  bool autoTemp87;        // mode 0 sends the temperature pair 0x87
  bool swingTemp1E;       // wind_dir 0 sends the temperature pair 0x1E
  FrameRule fields;       // further state fields (before the key reactions), or nullptr
  FrameRule windDirKey;   // the swing key's changes
  FrameRule timer;        // the timer's changes, or nullptr
  bool hasKeyFrames;      // b2..b5 of the key frames below (else the power off frame sends mode pair 0)
  AirKeyBytes<4> keys;    // b2..b5
};

// Swing key: b4 4B outside auto mode; in auto mode b5 by wind_dir.
void windDirAutoTemp(const air_state& s, AirFrame& f) {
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

// 305 and 306 with the swing key: outside auto mode b4 4B for wind_dir 0 and
// 0F for 1 to 3; in auto mode b5 0F (1, 2), 1E (3), or b4 4B and b5 5A (0).
void windDir305(const air_state& s, AirFrame& f) {
  if (s.mode != 0) {
    if (s.wind_dir == 0) f[4] = 0x4B;
    else if (s.wind_dir <= 3) f[4] = 0x0F;
  } else if (s.wind_dir == 1 || s.wind_dir == 2) {
    f[5] = 0x0F;
  } else if (s.wind_dir == 3) {
    f[5] = 0x1E;
  } else if (s.wind_dir == 0) {
    f[4] = 0x4B;
    f[5] = 0x5A;
  }
}

void windDir390(const air_state&, AirFrame& f) { f[4] = 0x4B; }

// 700: b4 by super, mute and comfort.
void fields700(const air_state& s, AirFrame& f) {
  const bool super = airOn(s.super_mode), mute = airOn(s.mute);
  if (super) f[4] = 0x1E;
  else if (mute) f[4] = 0x2D;
  if (airOn(s.comfort)) f[4] = super ? 0x96 : (mute ? 0xA5 : 0x87);
}

// 700's timer: hours (mod 24) in b6, b3 87, the mode pair plus 0F (power 1)
// or 1E.
void timer700(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x00, 0x00, 0x87, 0xC3, 0x4B, 0x00);
  const int64_t t = airTimer(s);
  if (t <= 0) return;
  f[6] = airLow8(15 * ((t / 60) % 24));
  f[3] = 0x87;
  f[2] = static_cast<u8>(kMode(s.mode) + (s.power == 1 ? 0x0F : 0x1E));
}

constexpr auto kFanDown = airFanTable(pair(3), pair(2), pair(1), pair(0), 0x00);
constexpr auto kFanUp = airFanTable(pair(1), pair(2), pair(3), pair(0), 0x00);
constexpr auto kMode305 = airModeTable(0x0F, 0x0F, 0x87, 0xC3, 0x4B, 0x00);

constexpr std::array<PairMember, 6> kMembers = {{
    {155, doubleLeadTwice(3092, 3392, 4252, 523, 640, 1668, 41527),
     airModeTable(pair(0xC), pair(0x8), pair(0x8), pair(0xC), pair(0x4), 0x00), kFanDown, false, false, nullptr,
     &windDirAutoTemp, nullptr, false, {}},
    {260, doubleLeadTwice(2988, 3144, 4498, 497, 503, 1639, 40148),
     airModeTable(pair(0x4), pair(0xC), pair(0x8), pair(0xC), pair(0x4), pair(0x4)), kFanUp, false, false, nullptr,
     &windDir260, nullptr, true,
     {{0x0F, 0x0F, 0x0F, 0xE1}, {0x4B, 0x0F, 0x0F, 0xC3}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
    {305, pairsTiming(3392, 640, 523, 1668, 523, 41527), kMode305, kFanUp, true, false, nullptr, &windDir305, nullptr,
     true, {{0x0F, 0x0F, 0x0F, 0x2D}, {0x0F, 0x0F, 0x0F, 0x4B}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
    {306, pairsTiming(3392, 640, 523, 1668, 523, 41527), kMode305, kFanUp, false, false, nullptr, &windDir305, nullptr,
     true, {{0x0F, 0x0F, 0x0F, 0xC3}, {0x0F, 0x0F, 0x0F, 0xE1}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
    {390, pairsTiming(3092, 460, 517, 1548, 523, 40527), airModeTable(0x4B, 0xC3, 0x87, 0xC3, 0x4B, 0x00), kFanUp, false,
     true, nullptr, &windDir390, nullptr, false, {}},
    {700,
     AirTimingProfile::single(AirFrameTiming::markFirst(3047, 3047, 554, 554, 1662, 554).withDoubleLead(3047, 3047, 3047, 4432))
         .repeated(2)
         .withGap(38650),
     airModeTable(0x00, 0x00, 0x87, 0xC3, 0x4B, 0x00), kFanDown, false, false, &fields700, &windDirAutoTemp, &timer700,
     true, {{0x0F, 0x0F, 0x0F, 0x96}, {0x87, 0x0F, 0x0F, 0x96}, {0x4B, 0x0F, 0x0F, 0xA5}, {0xC3, 0x0F, 0x0F, 0x69}}},
}};

void buildPairs(const PairMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x0E;
  f[1] = 0xF1;
  f[2] = m.mode(s.mode);
  f[3] = m.fan(s.wind_amount);
  f[4] = pair(0);
  f[5] = pair(static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16));
  if (m.autoTemp87 && s.mode == 0) f[5] = 0x87;
  if (m.swingTemp1E && s.wind_dir == 0) f[5] = 0x1E;
  f[6] = pair(0);
  if (m.fields != nullptr) m.fields(s, f);
  if (s.current_key == airkey::kWindDir) m.windDirKey(s, f);
  if (m.timer != nullptr) m.timer(s, f);
  const AirKeyFrame k = airKeyFrame(s);
  if (m.hasKeyFrames) airPutKeyFrame(f, 2, m.keys, k);
  else if (k == AirKeyFrame::PowerOff) f[2] = pair(0);
}

}  // namespace

void registerDoubleLeadNibblePairProtocols(AirProtocolRegistry& r) {
  for (const PairMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildPairs, m), m.timing, 0));
}

}  // namespace ir
