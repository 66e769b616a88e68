// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 70 and 71: four segments of four bytes, each a
// lead and 32 mark-first bits least significant first. After segment 2 come
// a lead, a mark and a long gap; after the last segment a closing lead and an
// end mark. Some swing presses send three segments and no mid-signal gap.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr int32_t kLeadMark = 3455;
constexpr int32_t kLeadSpace = 3456;
constexpr int32_t kBitMark = 886;
constexpr int32_t kMidGap = 14609;

constexpr AirFrameTiming segmentTiming(int32_t leadSpace) {
  return AirFrameTiming::markFirst(kLeadMark, leadSpace, kBitMark, 914, 2532, 0);
}

// frames[k]: the timing of segment k+1 in the four-segment signal; the
// three-segment signal uses frames[0] for every segment. gaps[0] is the gap
// after segment 2; the end mark closes the signal after the closing lead.
constexpr AirTimingProfile segmentProfile(int32_t thirdLeadSpace) {
  return AirTimingProfile::single(segmentTiming(kLeadSpace))
      .thenFrame(segmentTiming(kLeadSpace))
      .thenFrame(segmentTiming(thirdLeadSpace))
      .thenFrame(segmentTiming(kLeadSpace))
      .withGap(kMidGap)
      .withEnd(0, kBitMark);
}

// Four segments: segment 1, segment 2, a lead with a mark and the gap,
// segments 3 and 4. Three segments: one after the other. Both close with a
// lead and the end mark.
void emitSegments(const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& out) {
  const int n = frames.count < 0 ? 0 : (frames.count > kAirMaxFrames ? kAirMaxFrames : frames.count);
  const bool four = n == 4;
  const AirFrameTiming& plain = p.frameTiming(0);
  for (int k = 0; k < n; ++k) {
    if (four && k == 2) {
      out.mark(plain.lead[0]);
      out.space(plain.lead[1]);
      out.mark(plain.bit.mark0);
      out.space(p.gapAfter(0));
    }
    out.frame(frames.frame[static_cast<size_t>(k)], four ? p.frameTiming(k) : plain);
  }
  out.mark(plain.lead[0]);
  out.space(plain.lead[1]);
  out.mark(p.endMark);
}

struct SegmentMember {
  uint16_t id;
  AirTimingProfile timing;
  std::array<u8, 4> keyTail;  // segments 3 and 4 of a key frame; 0xFF: the state's C
};

constexpr std::array<SegmentMember, 2> kMembers = {{
    {70, segmentProfile(3455), {0x00, 0xFF, 0x36, 0x36}},
    {71, segmentProfile(kLeadSpace), {0xA2, 0x02, 0x36, 0x36}},
}};

void addSegment(AirFrames& out, const std::array<u8, 4>& bytes) { out.add(bytes); }

void buildSegments(const SegmentMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x2, 0x4, 0x6, 0xF, 0x0);
  static constexpr auto kMode = airModeTable(0x0E, 0x08, 0x0B, 0x0C, 0x0A, 0x00);
  const bool is70 = m.id == 70;
  if (s.current_key == airkey::kWindDir) {
    if (s.wind_dir == 0) {
      for (int i = 0; i < 3; ++i) addSegment(out, {0x80, 0x80, 0x30, 0x30});
      return;
    }
    if (is70) {
      for (int i = 0; i < 4; ++i) addSegment(out, {0x02, 0x02, 0x30, 0x30});
      return;
    }
    if (s.wind_dir <= 3) {
      const u8 code = static_cast<u8>(0xA0 + s.wind_dir);
      for (int i = 0; i < 3; ++i) addSegment(out, {code, code, 0x32, 0x32});
      return;
    }
  }
  u8 a = static_cast<u8>((kFan(s.wind_amount) << 4) | static_cast<unsigned>(airClamp(s.temp, 16, 30) - 15));
  u8 b = kMode(s.mode);
  u8 c = 0;
  if (is70) {
    c = s.wind_dir == 0 ? 0x04 : 0x00;
  } else {
    c = airDirTable(0xF2, 0x92, 0xA2, 0xB2, 0x02)(s.wind_dir);
    if (s.mode == 1) c = static_cast<u8>(c & 0xF0);
  }
  std::array<u8, 4> tail = {c, c, 0x36, 0x36};
  bool keyFrame = true;
  switch (s.current_key) {
    case airkey::kPower: a = 0xF1, b = 0x06; break;  // whatever the power value
    case airkey::kQuickCool: a = 0xFB, b = 0x0A; break;
    case airkey::kQuickHot: a = 0xF8, b = 0x0C; break;
    default: keyFrame = false; break;
  }
  if (keyFrame) {
    tail = m.keyTail;
    for (u8& t : tail)
      if (t == 0xFF) t = c;
  }
  addSegment(out, {a, a, b, b});
  addSegment(out, {a, a, b, b});
  addSegment(out, tail);
  addSegment(out, tail);
}

}  // namespace

void registerFourSegmentProtocols(AirProtocolRegistry& r) {
  for (const SegmentMember& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSegments, m), m.timing, 0, &emitSegments));
}

}  // namespace ir
