// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/AudioIrWaveform.h"

#include <array>
#include <cmath>

namespace audioir {

namespace {

// Computes the stereo samples for a code's runs. readRuns merges bytes into run lengths, and these
// feed either writeCarrierWaveform, with a frequency in hertz such as carrierFrequency answers, or
// writeToneBurstWaveform. Both turn lengths into whole frames through a RoundingCarry that must
// see the lengths in playing order, and both write through a FrameWriter, so a full buffer ends
// the waveform early and `samples` tells how much was written. The table's order matters, since
// small stored frequencies are indexes into it.
constexpr std::array<int32_t, 30> kCarrierTable = {
    38000, 37900, 37917, 36000, 40000, 39700, 35750, 36400, 36700, 37000,  //
    37700, 38380, 38400, 38462, 38740, 39200, 42000, 43600, 44000, 33000,  //
    33500, 34000, 34500, 35000, 40500, 41000, 41500, 42500, 43000, 45000};

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
// 2500 Hz at 48 kHz, radians a frame.
constexpr float kToneStep = 0.32724923f;
constexpr float kToneAmplitude = 32767.0f;
constexpr float kTailAmplitude = 52428.7f;

// sin(phase) x amplitude rounded to nearest (halves away from zero), keeping
// the low 16 bits.
int16_t toneSample(float phase, float amplitude) {
  // At its peak the tail amplitude rounds to 52429, which wraps to -13107.
  const long v = std::lround(std::sin(phase) * amplitude);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFFu));
}

float advance(float phase, float step) {
  phase += step;
  // One subtraction is enough because each step used is below a full turn; 46000 Hz gives about
  // 3.01. Keeping the phase small also keeps the float's precision.
  if (phase > kTwoPi) phase -= kTwoPi;
  return phase;
}

// Appends frames to a fixed buffer and refuses once it is full.
struct FrameWriter {
  std::span<int16_t> out;
  int pos = 0;
  bool full = false;

  bool frame(int16_t left, int16_t right) {
    // Left and right go in together or not at all, so an odd last slot stays unwritten.
    if (full || pos + 2 > static_cast<int>(out.size())) {
      full = true;
      return false;
    }
    out[static_cast<size_t>(pos)] = left;
    out[static_cast<size_t>(pos) + 1] = right;
    pos += 2;
    return true;
  }
};

}  // namespace

std::span<const int32_t> carrierTable() { return kCarrierTable; }

int32_t carrierFrequency(int32_t freq) {
  if (freq > 255) {
    // 19000 becomes 38000 and 23000 becomes 46000, the highest value kept; 23001 is taken as it
    // stands.
    const int64_t f = freq < 23001 ? static_cast<int64_t>(freq) * 2 : freq;
    return f <= 46000 ? static_cast<int32_t>(f) : 38000;
  }
  if (freq >= 0 && freq < static_cast<int32_t>(kCarrierTable.size())) return kCarrierTable[static_cast<size_t>(freq)];
  return 38000;
}

int readRuns(std::span<const uint8_t> bytes, std::span<int32_t> units) {
  int count = 0;
  bool open = false;
  bool polarity = false;
  for (uint8_t b : bytes) {
    const bool mark = (b & 0x80) != 0;
    // Bytes 0xFF, 0x9B, 0x10 give two runs, 127 + 27 = 154 and 16 units. `open` makes the first
    // byte start a run whichever its polarity.
    if (!open || mark != polarity) {
      if (count >= static_cast<int>(units.size())) break;
      units[static_cast<size_t>(count++)] = 0;
      open = true;
      polarity = mark;
    }
    units[static_cast<size_t>(count) - 1] += b & 0x7F;
  }
  return count;
}

WaveformResult writeCarrierWaveform(std::span<const int32_t> runs, int32_t carrierHz,
                                    std::span<int32_t> frameCounts, std::span<int16_t> out) {
  WaveformResult result;
  const size_t n = std::min(runs.size(), frameCounts.size());
  RoundingCarry rounding;
  for (size_t i = 0; i < n; ++i) {
    result.signalTimeUs += 16 * static_cast<int64_t>(runs[i]);
    // One unit of 16 us is 0.768 of a frame at 48 kHz, hence 768 thousandths. From a carry of 0,
    // 35 units are 26880: 27 frames, carry 380.
    frameCounts[i] = static_cast<int32_t>(rounding.take(static_cast<int64_t>(runs[i]) * 768));
  }
  if (n > 0 && rounding.carry > 0) frameCounts[n - 1] += 1;

  FrameWriter w{out};
  if (!w.frame(0, 0)) return result;
  // Using pi, not two pi, halves the frequency: 38000 Hz becomes a 19 kHz sine, which 48 kHz
  // sampling can hold while 38 kHz it cannot.
  const float step = static_cast<float>(carrierHz) * kPi / 48000.0f;
  for (size_t i = 0; i < n && !w.full; ++i) {
    const int32_t frames = frameCounts[i];
    if (i % 2 == 0) {
      // Each mark starts its sine afresh, whatever the length of the space before it.
      float phase = step;
      for (int32_t k = 0; k < frames; ++k) {
        const int16_t v = toneSample(phase, kToneAmplitude);
        if (!w.frame(v, static_cast<int16_t>(-v))) break;
        phase = advance(phase, step);
      }
    } else {
      for (int32_t k = 0; k < frames; ++k) {
        if (!w.frame(0, 0)) break;
      }
    }
  }
  result.samples = w.pos;
  return result;
}

namespace {

// The left phase and the carry run on through the whole waveform, while the right phase restarts
// with each burst. Every frame must therefore go through frame(), or the left tone would jump.
struct ToneBurst {
  FrameWriter w;
  RoundingCarry rounding;
  float left = kToneStep;

  bool frame(int16_t right, float amplitude) {
    if (!w.frame(toneSample(left, amplitude), right)) return false;
    left = advance(left, kToneStep);
    return true;
  }
  bool quiet(int64_t frames, float amplitude = kToneAmplitude) {
    for (int64_t k = 0; k < frames; ++k) {
      if (!frame(0, amplitude)) return false;
    }
    return !w.full;
  }
  // A burst of about 100 us, then quiet up to `us` microseconds.
  bool period(int64_t us, float amplitude = kToneAmplitude) {
    // 4.8 frames in thousandths: from a carry of 0 this gives 5 frames and leaves 300.
    const int64_t burst = rounding.take(4800);
    float right = kToneStep;
    for (int64_t k = 0; k < burst; ++k) {
      if (!frame(toneSample(right, amplitude), amplitude)) return false;
      right = advance(right, kToneStep);
    }
    // Below 100 us the count is zero or negative and quiet() writes nothing, so the burst alone
    // sets the shortest period.
    return quiet(rounding.take(48 * us - 4800), amplitude);
  }
};

}  // namespace

WaveformResult writeToneBurstWaveform(std::span<const int32_t> runs, std::span<int16_t> out) {
  WaveformResult result;
  int64_t units = 0;
  for (int32_t r : runs) units += r;
  // 43000 is the periods of 1000 and 20000, the 20000 of quiet and the two last periods of 1000;
  // the 100 ms lead-in is not counted.
  result.signalTimeUs = 43000 + 16 * units + (runs.size() % 2 == 1 ? 10000 : 0);

  ToneBurst t;
  t.w.out = out;
  // The lambda lets any step stop the sequence while the sample count below is still stored.
  [&] {
    if (!t.w.frame(0, 0)) return;
    if (!t.quiet(4800)) return;
    if (!t.period(1000) || !t.period(20000)) return;
    for (int32_t r : runs) {
      if (!t.period(16 * static_cast<int64_t>(r))) return;
    }
    // An odd count ends on a mark, and this period's burst gives that mark its closing edge.
    if (runs.size() % 2 == 1 && !t.period(10000)) return;
    // Thousandths here, giving about 960 frames, whereas the lead-in's 4800 is already in frames.
    if (!t.quiet(t.rounding.take(960000))) return;
    if (!t.period(1000, kTailAmplitude)) return;
    t.period(1000, kTailAmplitude);
  }();
  result.samples = t.w.pos;
  return result;
}

}  // namespace audioir
