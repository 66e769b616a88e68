// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirTiming.h"

namespace ir {

// Turns frames and a timing profile into signed durations. emitAirFrames walks the preamble,
// rounds and frames; frame then writes the lead, bits and trailer, and each duration ends up in
// entry. Because entry skips zeros, callers pass optional parts without testing them. A refused
// push sets overflow_ but does not stop the writing, so check overflowed() once the signal is
// complete.
void AirSignalWriter::entry(int32_t signedUs) {
  if (signedUs == 0) return;
  if (!t_.push(signedUs)) overflow_ = true;
}

// The sign of the argument does not matter: 560 and -560 are both stored as 560 here, and as -560
// by space.
void AirSignalWriter::mark(int32_t us) { entry(us < 0 ? -us : us); }

void AirSignalWriter::space(int32_t us) { entry(us > 0 ? -us : us); }

void AirSignalWriter::lead(const AirFrameTiming& t) {
  mark(t.lead[0]);
  space(t.lead[1]);
  mark(t.lead[2]);
  space(t.lead[3]);
  mark(t.firstMark);
}

void AirSignalWriter::bit(const AirBitTiming& b, bool one) {
  switch (b.coding) {
    case AirBitCoding::MarkFirst:
      mark(one ? b.mark1 : b.mark0);
      space(one ? b.space1 : b.space0);
      break;
    case AirBitCoding::SpaceFirst:
      space(one ? b.space1 : b.space0);
      mark(one ? b.mark1 : b.mark0);
      break;
    case AirBitCoding::BiPhase:
      if (one) {
        space(b.space1);
        mark(b.mark1);
      } else {
        mark(b.mark0);
        space(b.space0);
      }
      break;
  }
}

void AirSignalWriter::bits(const AirFrame& f, const AirFrameTiming& t) {
  const int total = f.bits > kAirMaxFrameBytes * 8 ? kAirMaxFrameBytes * 8 : f.bits;
  const int whole = total / 8;
  const int rest = total % 8;
  // Space-first frames may close on a mark of their own instead of the last bit's mark.
  const bool replaceLast = t.lastMark != 0 && t.bit.coding == AirBitCoding::SpaceFirst;
  int sentBits = 0;
  auto send = [&](bool one) {
    // The counter runs across byte borders, so in a 12-bit frame the twelfth bit, in the partial
    // byte, is the one that closes on lastMark.
    if (replaceLast && ++sentBits == total) {
      space(one ? t.bit.space1 : t.bit.space0);
      mark(t.lastMark);
    } else {
      bit(t.bit, one);
    }
  };
  for (int i = 0; i < whole; ++i) {
    const uint8_t b = f.bytes[static_cast<size_t>(i)];
    for (int k = 0; k < 8; ++k) send(((b >> (t.bit.msbFirst ? 7 - k : k)) & 1) != 0);
    // A partial byte counts as a following byte: 16 bits get one separator, 20 bits get two.
    if (i + 1 < whole || rest != 0) {
      mark(t.separatorMark);
      space(t.separatorSpace);
    }
  }
  if (rest != 0) {
    const uint8_t b = f.bytes[static_cast<size_t>(whole)];
    // Starts at bit rest - 1, not bit 7, because the partial field sits in the low bits, where
    // AirBitPacker::finish leaves it.
    for (int k = 0; k < rest; ++k) send(((b >> (t.bit.msbFirst ? rest - 1 - k : k)) & 1) != 0);
  }
}

void AirSignalWriter::frame(const AirFrame& f, const AirFrameTiming& t) {
  lead(t);
  bits(f, t);
  mark(t.trailer);
}

void emitAirFrames(const AirTimingProfile& profile, const AirFrames& frames, AirSignalWriter& out) {
  for (int32_t e : profile.preamble) {
    if (e == 0) break;
    out.entry(e);
  }
  const int n = frames.count < 0 ? 0 : (frames.count > kAirMaxFrames ? kAirMaxFrames : frames.count);
  const int rounds = profile.repeat < 1 ? 1 : profile.repeat;
  // Counts frames across rounds, so gaps also separate rounds. Two frames sent twice use
  // gapAfter(0), (1) and (2); with one gap given, all three are that gap.
  int sent = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < n; ++k, ++sent) {
      if (sent > 0) out.space(profile.gapAfter(sent - 1));
      const AirFrame& f = frames.frame[static_cast<size_t>(k)];
      out.frame(f, profile.frameTiming(f.timing >= 0 ? f.timing : k));
    }
    if (profile.endEveryRound && n > 0) {
      out.space(profile.endGap);
      out.mark(profile.endMark);
    }
  }
  // A zero endMark drops endGap too, so the signal does not finish on a stray space.
  if (profile.endMark != 0 && !profile.endEveryRound) {
    out.space(profile.endGap);
    out.mark(profile.endMark);
  }
  if (profile.tailBits > 0 && n > 0) {
    const AirBitTiming& b = profile.frameTiming(n - 1).bit;
    // tailValue holds 32 bits, so longer tails are cut. Four bits of value 3 go out as 1, 1, 0, 0
    // low bit first, or 0, 0, 1, 1 top bit first.
    const int bits = profile.tailBits > 32 ? 32 : profile.tailBits;
    for (int k = 0; k < bits; ++k) out.bit(b, ((profile.tailValue >> (b.msbFirst ? bits - 1 - k : k)) & 1u) != 0);
  }
}

}  // namespace ir
