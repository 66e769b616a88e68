// SPDX-License-Identifier: GPL-3.0-or-later
// Timing profiles of the air-conditioner protocols and the writer that turns
// frames into timing entries.
//
// A profile is data: what precedes the first frame, how each frame is led in,
// how its bits are coded, what closes it, what separates frames and what ends
// the signal. All durations are written as positive microseconds; the writer
// stores marks positive and spaces negative. A zero duration means "none" and
// writes nothing.
//
// The signal a profile describes:
//   preamble entries (signed, as given)
//   for each round (repeat times), for each frame k of the builder's frames:
//     gap before every frame but the first (gaps[k-1], the last one reused)
//     lead marks/spaces, the first mark, the bits, separators, trailer
//   after the last frame: endGap space and endMark mark, when endMark is set,
//   then tailBits bits coded as the last frame's bits.
// Frame k uses frames[k] of the profile, or the last one given, unless the
// frame names a timing of its own (AirFrame::timing).
//
// Protocols whose signal this cannot describe install a custom emitter (see
// AirRegistry.h) and use AirSignalWriter's primitives directly.
#pragma once

#include <array>
#include <cstdint>

#include "irengine/IrCodeBlob.h"
#include "irengine/ac/AirFrame.h"

namespace ir {

enum class AirBitCoding : uint8_t {
  // Each bit: its mark (mark0 or mark1), then its space (space0 or space1).
  // With mark0 != mark1 this is also the pulse-width coding.
  MarkFirst,
  // After the frame's first mark, each bit: its space, then its mark (so the
  // mark after a bit may depend on that bit's value).
  SpaceFirst,
  // Bi-phase: a 0 is mark0 then space0, a 1 is space1 then mark1. Adjacent
  // entries of one sign are written as they come; the blob writer merges them.
  BiPhase,
};

struct AirBitTiming {
  AirBitCoding coding = AirBitCoding::MarkFirst;
  int32_t mark0 = 0, space0 = 0, mark1 = 0, space1 = 0;
  bool msbFirst = false;
};

struct AirFrameTiming {
  std::array<int32_t, 4> lead{};  // mark, space, and optionally a second mark, space
  int32_t firstMark = 0;          // a mark right after the lead (space-first bits)
  AirBitTiming bit{};
  int32_t trailer = 0;            // mark after the last bit; 0: the frame ends with its last bit
  int32_t separatorMark = 0;      // after every whole byte but the last
  int32_t separatorSpace = 0;
  int32_t lastMark = 0;           // space-first bits: the mark after the last bit, in place of that bit's mark

  // Pulse-distance bits: a lead, then bit mark and 0/1 spaces, then `trailer`.
  static constexpr AirFrameTiming markFirst(int32_t leadMark, int32_t leadSpace, int32_t bitMark, int32_t space0,
                                            int32_t space1, int32_t trailer) {
    AirFrameTiming t;
    t.lead = {leadMark, leadSpace, 0, 0};
    t.bit = {AirBitCoding::MarkFirst, bitMark, space0, bitMark, space1, false};
    t.trailer = trailer;
    return t;
  }
  // A lead, a first mark, then each bit as its space and the mark after it
  // (mark0 after a 0, mark1 after a 1).
  static constexpr AirFrameTiming spaceFirst(int32_t leadMark, int32_t leadSpace, int32_t firstMark,
                                             int32_t space0, int32_t space1, int32_t mark0, int32_t mark1) {
    AirFrameTiming t;
    t.lead = {leadMark, leadSpace, 0, 0};
    t.firstMark = firstMark;
    t.bit = {AirBitCoding::SpaceFirst, mark0, space0, mark1, space1, false};
    return t;
  }
  constexpr AirFrameTiming msbFirst() const {
    AirFrameTiming t = *this;
    t.bit.msbFirst = true;
    return t;
  }
  constexpr AirFrameTiming withDoubleLead(int32_t m1, int32_t s1, int32_t m2, int32_t s2) const {
    AirFrameTiming t = *this;
    t.lead = {m1, s1, m2, s2};
    return t;
  }
  constexpr AirFrameTiming withLastMark(int32_t mark) const {
    AirFrameTiming t = *this;
    t.lastMark = mark;
    return t;
  }
  constexpr AirFrameTiming withSeparator(int32_t mark, int32_t space) const {
    AirFrameTiming t = *this;
    t.separatorMark = mark;
    t.separatorSpace = space;
    return t;
  }
};

inline constexpr int kAirMaxPreamble = 16;
inline constexpr int kAirMaxFrameTimings = 4;

struct AirTimingProfile {
  std::array<int32_t, kAirMaxPreamble> preamble{};  // signed entries before the first frame; 0 ends
  std::array<AirFrameTiming, kAirMaxFrameTimings> frames{};
  int frameTimings = 1;
  std::array<int32_t, kAirMaxFrames> gaps{};  // gaps[k]: space after frame k (the last given reused)
  int gapCount = 0;
  int repeat = 1;  // the whole frame list is sent this many times, gaps between
  int32_t endGap = 0;
  int32_t endMark = 0;
  // Bits after the end mark: tailBits bits of tailValue (low bit first, or
  // top bit first when the last frame's bits are), coded as the last frame's bits.
  int tailBits = 0;
  uint32_t tailValue = 0;
  // The end gap and end mark close every round, not only the last; the
  // rounds are then separated by the gaps as usual.
  bool endEveryRound = false;

  static constexpr AirTimingProfile single(const AirFrameTiming& t) {
    AirTimingProfile p;
    p.frames[0] = t;
    return p;
  }
  // Gap space and lone end mark after the last frame.
  constexpr AirTimingProfile withEnd(int32_t gap, int32_t mark) const {
    AirTimingProfile p = *this;
    p.endGap = gap;
    p.endMark = mark;
    return p;
  }
  // Bits coded as the last frame's, sent after the end mark.
  constexpr AirTimingProfile withTail(int bits, uint32_t value) const {
    AirTimingProfile p = *this;
    p.tailBits = bits;
    p.tailValue = value;
    return p;
  }
  // End gap and end mark after every round.
  constexpr AirTimingProfile withEndEveryRound(int32_t gap, int32_t mark) const {
    AirTimingProfile p = withEnd(gap, mark);
    p.endEveryRound = true;
    return p;
  }
  // The same gap between every two frames.
  constexpr AirTimingProfile withGap(int32_t gap) const {
    AirTimingProfile p = *this;
    p.gaps[0] = gap;
    p.gapCount = 1;
    return p;
  }
  // Timing of the next frame (frame 1, 2, ...).
  constexpr AirTimingProfile thenFrame(const AirFrameTiming& t) const {
    AirTimingProfile p = *this;
    if (p.frameTimings < kAirMaxFrameTimings) p.frames[static_cast<size_t>(p.frameTimings++)] = t;
    return p;
  }
  constexpr AirTimingProfile repeated(int times) const {
    AirTimingProfile p = *this;
    p.repeat = times;
    return p;
  }

  const AirFrameTiming& frameTiming(int k) const {
    const int n = frameTimings < 1 ? 1 : (frameTimings > kAirMaxFrameTimings ? kAirMaxFrameTimings : frameTimings);
    return frames[static_cast<size_t>(k < n ? k : n - 1)];
  }
  int32_t gapAfter(int k) const {
    if (gapCount <= 0) return 0;
    const int n = gapCount > kAirMaxFrames ? kAirMaxFrames : gapCount;
    return gaps[static_cast<size_t>(k < n ? k : n - 1)];
  }
};

// One frame of space-first bits behind a lead: the mark after a bit is mark0
// after a 0 and mark1 after a 1.
constexpr AirTimingProfile airSpaceFirstProfile(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                                int32_t mark0, int32_t s1, int32_t mark1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, mark0, mark1));
}
// One frame of mark-first bits behind a lead, the bit mark as the trailer.
constexpr AirTimingProfile airMarkFirstProfile(int32_t leadMark, int32_t leadSpace, int32_t bit, int32_t s0,
                                               int32_t s1) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(leadMark, leadSpace, bit, s0, s1, bit));
}

// Appends marks and spaces to a timing array. Zero durations write nothing;
// once the array is full further entries are dropped and overflowed() is set.
class AirSignalWriter {
 public:
  explicit AirSignalWriter(IrTimingArray& timings) : t_(timings) {}

  void mark(int32_t us);
  void space(int32_t us);
  // A signed entry as given (positive mark, negative space).
  void entry(int32_t signedUs);
  // The lead and first mark of a frame timing.
  void lead(const AirFrameTiming& t);
  // One bit in the frame timing's coding.
  void bit(const AirBitTiming& b, bool one);
  // The bits of a frame, separators included (no lead, no trailer).
  void bits(const AirFrame& f, const AirFrameTiming& t);
  // Lead, bits and trailer of one frame.
  void frame(const AirFrame& f, const AirFrameTiming& t);

  int count() const { return t_.count; }
  bool overflowed() const { return overflow_; }

 private:
  IrTimingArray& t_;
  bool overflow_ = false;
};

// Writes `frames` into the timing array as the profile describes (the array
// is appended to; the caller clears it).
void emitAirFrames(const AirTimingProfile& profile, const AirFrames& frames, AirSignalWriter& out);

}  // namespace ir
