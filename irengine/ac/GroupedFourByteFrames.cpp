// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with two 4-byte frames, each sent twice inside a
// group of headers: group 1 carries frame A (b0..b3), group 2 frame B
// (b4..b7). The wind-direction key instead sends a fixed frame A' in three
// groups (wind_dir not 0) or three times in one group (wind_dir 0).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Pair {
  int32_t mark, space;
};

struct GroupMember {
  uint16_t id;
  AirBitTiming bit;
  Pair h1, h, h2, h3;  // headers: group 1 start, between frames, group 2 start, group 2 end
  int32_t trailer;     // T, the mark closing group 1
  AirTable<5> fan;
  int tempOffset, tempLo, tempHi;  // temp - tempOffset over tempLo..tempHi
  bool autoTemp1;      // mode 0 sends temperature code 1
  AirTable<5> mode;
  u8 b4Dir0, b4;       // b4 = b5 for wind_dir 0 / otherwise
  u8 b6;
  // Frame A of the key presses.
  bool relativePower;  // power off sends powerOff; a press with power not 0 sends mode code - 8 in b2, b3
  std::array<u8, 4> power;
  u8 powerB4;          // b4 = b5 of a power press (0: unchanged)
  std::array<u8, 4> quickCool, quickHot;
  bool windDirFrame;   // the wind-direction key sends A'
  u8 windDirX;         // b0 = b1 of A' with wind_dir not 0
  std::array<Pair, 3> dirPairs, dirZeroPairs;
};

constexpr AirBitTiming bits(int32_t mark0, int32_t mark1, int32_t s0, int32_t s1) {
  return {AirBitCoding::MarkFirst, mark0, s0, mark1, s1, false};
}

constexpr auto kFan = airFanTable(6, 4, 2, 0xF, 0);
constexpr Pair kP55 = {3455, 3456};
constexpr Pair kP81 = {3481, 3456};

constexpr std::array<GroupMember, 5> kMembers = {{
    {314, bits(870, 870, 846, 2600), {3455, 3430}, {3455, 3430}, {3455, 3430}, {3455, 3430}, 892, kFan, 16, 16, 30,
     false, airModeTable(0xE, 8, 0xB, 0xC, 0xA), 0x04, 0x00, 0x36, false, {0xF1, 0xF1, 0x06, 0x06}, 0,
     {0xFA, 0xFA, 0x0A, 0x0A}, {0xF6, 0xF6, 0x0C, 0x0C}, true, 0x02, {kP55, kP55, kP55}, {kP55, kP55, kP55}},
    {319, bits(870, 870, 846, 2600), {3455, 3430}, {3455, 3430}, {3455, 3430}, {3455, 3430}, 892, kFan, 16, 16, 30,
     false, airModeTable(0xF, 9, 0xB, 0xC, 0xA), 0x04, 0x00, 0x36, false, {0xF1, 0xF1, 0x07, 0x07}, 0,
     {0xFA, 0xFA, 0x0A, 0x0A}, {0xF6, 0xF6, 0x0C, 0x0C}, true, 0x02, {kP55, kP55, kP55}, {kP55, kP55, kP55}},
    {360, bits(845, 845, 862, 2600), {3455, 3456}, {3455, 3456}, {3481, 3426}, {3455, 3456}, 890, kFan, 15, 16, 30,
     true, airModeTable(0xE, 8, 0xB, 0xC, 0xA), 0x00, 0x00, 0x36, false, {0xF1, 0xF1, 0x06, 0x06}, 0,
     {0xFB, 0xFB, 0x0A, 0x0A}, {0xF7, 0xF7, 0x0C, 0x0C}, true, 0x20, {kP55, kP55, kP81}, {kP55, kP55, kP55}},
    {362, bits(871, 871, 791, 2507), {3335, 3330}, {3335, 3330}, {3355, 3330}, {3355, 3330}, 872, kFan, 15, 16, 30,
     true, airModeTable(0x4E, 0x48, 0x4B, 0x4C, 0x4A, 0x40), 0x80, 0x80, 0x76, true, {0xF1, 0xF1, 0x46, 0x46}, 0,
     {0xFB, 0xFB, 0x4A, 0x4A}, {0xF7, 0xF7, 0x4C, 0x4C}, false, 0, {}, {}},
    {381, bits(815, 814, 797, 2507), {3355, 3330}, {3355, 3330}, {3355, 3330}, {3355, 3330}, 872, kFan, 15, 16, 30,
     false, airModeTable(0xE, 9, 0xB, 0xC, 0xA), 0x04, 0x00, 0x36, false, {0xF1, 0xF1, 0x06, 0x06}, 0x10,
     {0xFB, 0xFB, 0x0A, 0x0A}, {0xF7, 0xF7, 0x0C, 0x0C}, true, 0x20, {kP81, kP81, kP55}, {kP81, kP81, kP55}},
}};

void buildGroups(const GroupMember& m, const air_state& s, AirFrames& out) {
  if (m.windDirFrame && s.current_key == airkey::kWindDir) {
    // A' three times; its first byte tells the emitter which layout it is.
    const u8 x = s.wind_dir == 0 ? u8{0x80} : m.windDirX;
    const std::array<u8, 4> a = {x, x, 0x30, 0x30};
    for (int i = 0; i < 3; ++i) out.add(a);
    return;
  }
  AirFrame& a = out.add(32);
  AirFrame& b = out.add(32);
  const int tempCode = (m.autoTemp1 && s.mode == 0) ? 1 : airClamp(s.temp, m.tempLo, m.tempHi) - m.tempOffset;
  a[0] = a[1] = static_cast<u8>((m.fan(s.wind_amount) << 4) | tempCode);
  a[2] = a[3] = m.mode(s.mode);
  b[0] = b[1] = s.wind_dir == 0 ? m.b4Dir0 : m.b4;
  b[2] = b[3] = m.b6;
  if (s.current_key == airkey::kPower) {
    if (!m.relativePower || s.power == 0) {
      airPut(a, 0, m.power);
      if (m.powerB4 != 0) b[0] = b[1] = m.powerB4;
    } else {
      a[2] = a[3] = static_cast<u8>(m.mode(s.mode) - 8);
    }
  } else if (s.current_key == airkey::kQuickCool) {
    airPut(a, 0, m.quickCool);
  } else if (s.current_key == airkey::kQuickHot) {
    airPut(a, 0, m.quickHot);
  }
}

void header(AirSignalWriter& w, Pair p) {
  w.mark(p.mark);
  w.space(p.space);
}

void emitGroups(const GroupMember& m, const AirFrames& frames, AirSignalWriter& w) {
  constexpr int32_t kGap = 14000;
  constexpr int32_t kEndMark = 890;
  AirFrameTiming t;
  t.bit = m.bit;
  if (frames.count == 2) {
    const AirFrame& a = frames.frame[0];
    const AirFrame& b = frames.frame[1];
    header(w, m.h1);
    w.bits(a, t);
    header(w, m.h);
    w.bits(a, t);
    header(w, m.h);
    w.mark(m.trailer);
    w.space(kGap);
    header(w, m.h2);
    w.bits(b, t);
    header(w, m.h);
    w.bits(b, t);
    header(w, m.h3);
    w.mark(kEndMark);
    return;
  }
  if (frames.count != 3) return;
  const AirFrame& a = frames.frame[0];
  if (a[0] == 0x80) {  // wind_dir 0: one group of three frames
    header(w, {3481, 3430});
    for (int i = 0; i < 3; ++i) {
      w.bits(a, t);
      header(w, m.dirZeroPairs[static_cast<size_t>(i)]);
    }
    w.mark(kEndMark);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (i > 0) w.space(kGap);
    header(w, i == 0 ? Pair{3481, 3430} : Pair{3481, 3426});
    w.bits(a, t);
    header(w, m.dirPairs[static_cast<size_t>(i)]);
    w.mark(kEndMark);
  }
}

}  // namespace

void registerGroupedFourByteFrameProtocols(AirProtocolRegistry& r) {
  for (const GroupMember& m : kMembers) {
    const GroupMember* mp = &m;
    r.add(airProtocol(m.id, airMemberBuilder(&buildGroups, m), {}, 0,
                      [mp](const AirFrames& f, const AirTimingProfile&, AirSignalWriter& w) { emitGroups(*mp, f, w); }));
  }
}

}  // namespace ir
