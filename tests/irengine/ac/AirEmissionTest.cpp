// SPDX-License-Identifier: GPL-3.0-or-later
// The emission primitives and timing profiles, on hand-made frames.
#include <gtest/gtest.h>

#include <vector>

#include "AirTestUtil.h"
#include "irengine/ac/AirTiming.h"

using namespace ir;

namespace {

// Feeds hand-made frames through timing profiles and compares the resulting marks (positive) and
// spaces (negative) entry by entry. emit runs emitAirFrames with a writer on a fresh array and
// fails the test if the array was too small; oneFrame supplies the usual single frame. The last
// two tests take the writer and the bit packer on their own, without a profile.
std::vector<int32_t> emit(const AirTimingProfile& p, const AirFrames& frames) {
  IrTimingArray t;
  AirSignalWriter w(t);
  emitAirFrames(p, frames, w);
  EXPECT_FALSE(w.overflowed());
  return airtest::entriesOf(t);
}

// A negative bits keeps the length set by add; otherwise the frame is cut to that many bits, so
// {0x01} with 2 sends just bits 0 and 1.
AirFrames oneFrame(std::vector<uint8_t> bytes, int bits = -1) {
  AirFrames f;
  AirFrame& fr = f.add(bytes);
  if (bits >= 0) fr.bits = static_cast<uint16_t>(bits);
  return f;
}

}  // namespace

TEST(AirEmission, MarkFirstBitsLeastSignificantFirstWithTrailerGapAndEndMark) {
  const auto p = AirTimingProfile::single(AirFrameTiming::markFirst(100, 200, 10, 20, 30, 11)).withEnd(500, 12);
  // Bit 0 is a one (10, -30) and bit 1 a zero (10, -20); the trailer mark 11 comes before the end
  // gap.
  EXPECT_EQ(emit(p, oneFrame({0x01}, 2)), (std::vector<int32_t>{100, -200, 10, -30, 10, -20, 11, -500, 12}));
}

TEST(AirEmission, MostSignificantFirstAndPartialFieldInTheLowBits) {
  const auto p = AirTimingProfile::single(AirFrameTiming::markFirst(100, 200, 10, 20, 30, 11).msbFirst());
  // 0x80 then a 3-bit field 0b011.
  AirFrames f;
  AirFrame& fr = f.add(11);
  fr[0] = 0x80;
  // The three leftover bits sit at the low end and go out from bit 2 down as 0, 1, 1. Starting at
  // bit 7 would send three zeros.
  fr[1] = 0x03;
  const std::vector<int32_t> expected = {100, -200, 10, -30, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20,
                                         10,  -20,  10, -20, 10, -30, 10, -30, 11};
  EXPECT_EQ(emit(p, f), expected);
}

TEST(AirEmission, SpaceFirstMarkDependsOnTheBitJustSent) {
  // The 17-byte frame's coding on a frame whose last bit is 1: the last mark is 461.
  const auto p = AirTimingProfile::single(AirFrameTiming::spaceFirst(3351, 1581, 461, 433, 1245, 440, 461));
  std::vector<uint8_t> bytes(17, 0x00);
  // Bit 7 of the last byte is sent last. With lead, first mark and 136 bits of two entries, the
  // signal has 3 + 272 = 275.
  bytes[16] = 0x80;
  const std::vector<int32_t> t = emit(p, oneFrame(bytes));
  ASSERT_EQ(t.size(), 275u);
  EXPECT_EQ(t[2], 461);
  EXPECT_EQ(t[3], -433);
  EXPECT_EQ(t[4], 440);
  EXPECT_EQ(t[t.size() - 2], -1245);
  EXPECT_EQ(t.back(), 461);
}

TEST(AirEmission, BiPhaseWritesHalvesAsTheyCome) {
  AirFrameTiming ft;
  ft.lead = {300, 300, 0, 0};
  // The first pair times a zero, mark then space; the second times a one, space then mark. The
  // adjacent spaces -20 and -21 stay separate entries.
  ft.bit = {AirBitCoding::BiPhase, 10, 20, 11, 21, false};
  ft.trailer = 50;
  EXPECT_EQ(emit(AirTimingProfile::single(ft), oneFrame({0x02}, 2)),
            (std::vector<int32_t>{300, -300, 10, -20, -21, 11, 50}));
}

TEST(AirEmission, PulseWidthFrameMayEndWithASpace) {
  AirFrameTiming ft;
  // Here both mark and space depend on the bit. No lead or trailer is set, so neither produces an
  // entry and the final space remains last.
  ft.bit = {AirBitCoding::MarkFirst, 2806, 1199, 1145, 2927, false};
  EXPECT_EQ(emit(AirTimingProfile::single(ft), oneFrame({0x01}, 2)),
            (std::vector<int32_t>{1145, -2927, 2806, -1199}));
}

TEST(AirEmission, SeveralFramesGapsRepeatPreambleAndSeparators) {
  auto p = AirTimingProfile::single(AirFrameTiming::markFirst(100, 200, 10, 20, 30, 11).withSeparator(70, 80))
               .thenFrame(AirFrameTiming::markFirst(0, 0, 10, 20, 30, 12).withDoubleLead(1, 2, 3, 4))
               .withGap(900)
               .repeated(2);
  // Sent once, before the first of the two passes. The gap of 900 appears between frames and
  // between passes, but not after the last frame.
  p.preamble = {5, -6};
  AirFrames f;
  // Nine bits cut the second byte to one, and the separator goes in before it.
  f.add(std::vector<uint8_t>{0x00, 0x00}).bits = 9;
  f.add(1);
  const std::vector<int32_t> expected = {
      5,   -6,                                                                    // preamble
      100, -200, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20,  // lead, byte 0
      70,  -80,  10, -20, 11,                                                     // separator, 1 bit, trailer
      -900, 1,   -2, 3,   -4,  10,  -20, 12,                                      // frame 2
      -900, 100, -200, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20, 10, -20,
      70,  -80,  10, -20, 11,  -900, 1,   -2, 3, -4, 10, -20, 12};
  EXPECT_EQ(emit(p, f), expected);
}

TEST(AirEmission, WriterStopsAtTheArrayEnd) {
  IrTimingArray t;
  AirSignalWriter w(t);
  // The ten marks beyond capacity are dropped, and overflowed() reports the loss.
  for (int i = 0; i < kIrTimingCapacity + 10; ++i) w.mark(5);
  EXPECT_EQ(t.count, kIrTimingCapacity);
  EXPECT_TRUE(w.overflowed());
}

TEST(AirBitPacker, FieldsInEitherOrder) {
  AirFrame lsb;
  AirBitPacker a(lsb, false);
  a.put(0x4E, 8);
  a.put(1, 1);
  a.put(0x0C, 6);
  a.finish();
  EXPECT_EQ(lsb.bits, 15);
  EXPECT_EQ(lsb[0], 0x4E);
  EXPECT_EQ(lsb[1], 0x19);  // flag in bit 0, the 6-bit field above it

  AirFrame msb;
  AirBitPacker b(msb, true);
  b.put(0x20, 8);
  b.put(20, 5);
  b.put(1, 3);
  b.put(1, 1);
  // The 17th bit ends up in bit 0 of its byte, not in bit 7, which is the low-end layout that the
  // partial field is sent from above.
  b.finish();
  EXPECT_EQ(msb.bits, 17);
  EXPECT_EQ(msb[0], 0x20);
  EXPECT_EQ(msb[1], 0xA1);  // 10100 001
  EXPECT_EQ(msb[2], 0x01);  // the last bit as a 1-bit field
}
