// SPDX-License-Identifier: GPL-3.0-or-later
// The dongle's waveforms, computed directly (no platform involved).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "emitters/AudioIrWaveform.h"
#include "fakes/AudioSignals.h"

namespace emitters_test {
namespace {

using audioir::kWaveformCapacity;

struct Waveform {
  std::vector<int16_t> samples;
  std::vector<int32_t> frameCounts;
  int64_t signalTime = 0;
};

Waveform carrier(const std::vector<int32_t>& units, int32_t carrierHz = 38000, size_t capacity = kWaveformCapacity) {
  Waveform w;
  w.samples.assign(capacity, 0x5555);
  w.frameCounts.assign(units.size(), 0);
  const auto r = audioir::writeCarrierWaveform(units, carrierHz, w.frameCounts, w.samples);
  w.samples.resize(static_cast<size_t>(r.samples));
  w.signalTime = r.signalTimeUs;
  return w;
}

Waveform toneBurst(const std::vector<int32_t>& units, size_t capacity = kWaveformCapacity) {
  Waveform w;
  w.samples.assign(capacity, 0x5555);
  const auto r = audioir::writeToneBurstWaveform(units, w.samples);
  w.samples.resize(static_cast<size_t>(r.samples));
  w.signalTime = r.signalTimeUs;
  return w;
}

TEST(CarrierFrequency, StoredFrequencyToCarrier) {
  struct Case {
    int32_t freq;
    int32_t carrier;
  };
  const std::vector<Case> cases = {{38000, 38000}, {19000, 38000}, {23001, 23001}, {50000, 38000}, {3, 36000},
                                   {29, 45000},    {30, 38000},    {-1, 38000},    {255, 38000},  {256, 512},
                                   {23000, 46000}, {46000, 46000}, {46001, 38000}, {0, 38000},    {INT32_MIN, 38000}};
  for (const auto& c : cases) EXPECT_EQ(audioir::carrierFrequency(c.freq), c.carrier) << c.freq;
}

TEST(CarrierWaveform, OneShortMarkIsThirteenToneFramesAfterASilentFrame) {
  const auto w = carrier({16});
  ASSERT_EQ(w.samples.size(), 28u);
  EXPECT_EQ(w.frameCounts[0], 13);  // 12,288 thousandths: 12 frames, carry 288, one more for the carry
  EXPECT_EQ(w.signalTime, 256);
  EXPECT_EQ(w.samples[0], 0);
  EXPECT_EQ(w.samples[1], 0);
  const float g = 38000.0f * 3.14159265358979f / 48000.0f;
  EXPECT_EQ(w.samples[2], static_cast<int16_t>(std::lround(std::sin(g) * 32767.0f)));
  for (size_t f = 1; f < 14; ++f) {
    EXPECT_NE(w.samples[2 * f], 0) << f;
    EXPECT_EQ(w.samples[2 * f + 1], -w.samples[2 * f]) << f;
  }
}

TEST(CarrierWaveform, RunsAreRoundedWithACarry) {
  struct Case {
    std::vector<int32_t> units;
    std::vector<int32_t> frames;
  };
  const std::vector<Case> cases = {
      {{35, 35}, {27, 28}},    // 26,880 -> 27 (carry 380); 27,260 -> 27 (carry 260); +1 for the carry
      {{1, 1, 1}, {1, 1, 2}},  // 768 -> 1 (268); 1,036 -> 1 (36); 804 -> 1 (304); +1
      {{0, 16}, {0, 13}},
      {{125}, {96}},           // exactly 96,000 thousandths: no carry frame
  };
  for (const auto& c : cases) EXPECT_EQ(carrier(c.units).frameCounts, c.frames);
}

TEST(CarrierWaveform, MarksAreMirroredToneAndSpacesSilence) {
  const std::vector<int32_t> units = {35, 105, 35, 35, 35, 105};
  const auto w = carrier(units, 38000);
  const auto d = fakes::demodulateCarrier(w.samples);
  EXPECT_TRUE(d.mirrored);
  EXPECT_EQ(d.leadingSilence, 1);
  EXPECT_EQ(d.runs, fakes::expectedFrames(units));
}

TEST(CarrierWaveform, AtMostTheRunsGivenAndNothingPastTheBuffer) {
  // A single 1.5 s mark is 72,000 frames (no wrap of the frame count).
  const auto long_ = carrier({93750});
  EXPECT_EQ(long_.frameCounts[0], 72000);
  EXPECT_EQ(long_.samples.size(), 2u * 72001);

  // A signal longer than 30.72 s is cut at the buffer's end.
  std::vector<int32_t> huge(40, 93750);
  const auto cut = carrier(huge);
  EXPECT_EQ(cut.samples.size(), static_cast<size_t>(kWaveformCapacity));

  // A smaller buffer is never written past.
  std::vector<int16_t> small(101, 0x7777);
  std::vector<int32_t> counts(1);
  const auto r = audioir::writeCarrierWaveform(std::vector<int32_t>{100}, 38000, counts,
                                               std::span<int16_t>(small.data(), 100));
  EXPECT_EQ(r.samples, 100);
  EXPECT_EQ(small[100], 0x7777);
}

TEST(RunReader, RunsFromRunLengthBytes) {
  struct Case {
    Bytes bytes;
    std::vector<int32_t> runs;
  };
  const std::vector<Case> cases = {
      {{0x85, 0x85, 0x03}, {10, 3}},          // same polarity sums
      {{0x05, 0x83}, {5, 3}},                 // the first run counts as a mark whatever its bit
      {{0xFF, 0x80, 0x7F, 0x00}, {127, 127}}, // bytes of 0 units add nothing
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> runs(audioir::kMaxRuns);
    runs.resize(static_cast<size_t>(audioir::readRuns(c.bytes, runs)));
    EXPECT_EQ(runs, c.runs);
  }
  // Runs past the 1024th are ignored.
  Bytes many;
  for (int i = 0; i < 1025; ++i) many.push_back(i % 2 == 0 ? 0x81 : 0x01);
  std::vector<int32_t> runs(audioir::kMaxRuns + 8, -1);
  EXPECT_EQ(audioir::readRuns(many, std::span<int32_t>(runs.data(), audioir::kMaxRuns)), 1024);
  EXPECT_EQ(runs[audioir::kMaxRuns], -1);
}

// Frames of the tone-burst waveform after the lead-in, counted independently:
// each period is a burst of 4,800 thousandths and quiet for the rest, all
// rounded with one carry that keeps r - 500 after rounding up.
int64_t toneBurstFrames(const std::vector<int32_t>& units) {
  std::vector<int64_t> spans;
  auto period = [&](int64_t us) {
    spans.push_back(4800);
    spans.push_back(48 * us - 4800);
  };
  period(1000);
  period(20000);
  for (int32_t u : units) period(16 * int64_t{u});
  if (units.size() % 2 == 1) period(10000);
  spans.push_back(960000);
  period(1000);
  period(1000);
  int64_t carry = 0;
  int64_t frames = 0;
  for (int64_t x : spans) {
    const int64_t acc = carry + x;
    int64_t n = acc / 1000;
    const int64_t r = acc % 1000;
    carry = r >= 500 ? r - 500 : r;
    if (r >= 500) ++n;
    if (n > 0) frames += n;
  }
  return frames;
}

TEST(ToneBurstWaveform, PeriodsSignalTimeAndOddRunCounts) {
  struct Case {
    std::vector<int32_t> units;
    int64_t signalTime;
  };
  const std::vector<Case> cases = {
      {{35, 35}, 43000 + 16 * 70},
      {{35, 35, 35}, 43000 + 16 * 105 + 10000},  // an odd run count adds a 10 ms period
      {{}, 43000},
      {{0, 1}, 43000 + 16},  // periods shorter than a burst write no quiet frames
  };
  for (const auto& c : cases) {
    const auto w = toneBurst(c.units);
    EXPECT_EQ(w.signalTime, c.signalTime) << c.units.size();
    EXPECT_EQ(static_cast<int64_t>(w.samples.size()) / 2, 1 + 4800 + toneBurstFrames(c.units)) << c.units.size();
  }
}

TEST(ToneBurstWaveform, LeftToneRightBurstsAndAWrappingTail) {
  const auto w = toneBurst({35, 35});
  ASSERT_GT(w.samples.size(), 2u * 6800);
  EXPECT_EQ(w.samples[0], 0);
  EXPECT_EQ(w.samples[1], 0);
  EXPECT_EQ(w.samples[2], static_cast<int16_t>(std::lround(std::sin(0.32724923f) * 32767.0f)));
  for (size_t f = 1; f <= 4800; ++f) EXPECT_EQ(w.samples[2 * f + 1], 0) << f;  // lead-in: no burst
  // The first burst starts right after the lead-in with the burst phase.
  EXPECT_EQ(w.samples[2 * 4801 + 1], static_cast<int16_t>(std::lround(std::sin(0.32724923f) * 32767.0f)));
  // The tail overdrives: samples beyond the 16-bit range wrap around, which
  // shows as jumps no 2.5 kHz tone makes (its step is at most about 17,200).
  bool wrapped = false;
  const size_t frames = w.samples.size() / 2;
  for (size_t f = frames - 96; f < frames; ++f) {  // two 1000 us periods
    if (std::abs(w.samples[2 * f] - w.samples[2 * f - 2]) > 40000) wrapped = true;
  }
  for (size_t f = 4802; f < frames - 200; ++f) {
    ASSERT_LE(std::abs(w.samples[2 * f] - w.samples[2 * f - 2]), 11000) << f;
  }
  EXPECT_TRUE(wrapped);
}

TEST(ToneBurstWaveform, IsCutAtTheBuffersEnd) {
  const auto w = toneBurst({35, 35}, 1000);
  EXPECT_EQ(w.samples.size(), 1000u);
}

}  // namespace
}  // namespace emitters_test
