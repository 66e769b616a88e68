// SPDX-License-Identifier: GPL-3.0-or-later
// The waveforms that drive the audio-jack dongle, computed without any
// platform call into buffers the caller allocated once.
//
// Run-length bytes: bit 7 of a byte is the polarity, bits 0-6 a length in
// units of 16 us; consecutive bytes of one polarity make one run, runs
// alternate, and the first run counts as a mark whatever its polarity.
//
// Samples are 48 kHz 16-bit stereo, left first. Microsecond lengths become
// whole frames by "rounding with carry" over thousandths of a frame: for each
// length x, acc = carry + x, n = acc / 1000, r = acc % 1000; r >= 500 rounds
// n up and leaves r - 500 as the carry, otherwise r is the carry.
//
// Carrier waveform (dongle kinds 0 and 1): frame 0 silent, then every mark a
// sine at half the carrier frequency with the right channel the negated left,
// every space silence. After the last run one more frame when the final carry
// is above 0.
//
// Tone-burst waveform (kind 2): a continuous 2.5 kHz tone on the left; on the
// right a 100 us 2.5 kHz burst at every edge: silence, a 100 ms lead-in,
// periods of 1000 and 20000 us, one period per run, 10000 us more for an odd
// run count, 20 ms quiet, and two 1000 us periods at an amplitude of 52428.7
// whose samples keep only their low 16 bits (they wrap; the dongle sees the
// overdriven tail as the end marker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace audioir {

inline constexpr int kSampleRate = 48000;
// Runs kept of one code; later runs are ignored.
inline constexpr int kMaxRuns = 1024;
// Samples (left and right) of the longest waveform: 1,474,560 frames, 30.72 s.
inline constexpr int kWaveformCapacity = 2949120;
// Samples of one output buffer (36,864 frames).
inline constexpr int kBufferSamples = 73728;

// Carrier frequency in hertz from a stored frequency: above 255 it is hertz
// (doubled below 23001; 38000 when the result exceeds 46000); 0 to 29 index
// the carrier table; anything else (negative included) is 38000.
int32_t carrierFrequency(int32_t freq);
// The 30-entry carrier table.
std::span<const int32_t> carrierTable();

// The rounding with carry described above, over thousandths of a frame.
struct RoundingCarry {
  int64_t carry = 0;
  // Whole frames of `x` thousandths, updating the carry.
  int64_t take(int64_t x) {
    const int64_t acc = carry + x;
    int64_t n = acc / 1000;
    const int64_t r = acc % 1000;
    if (r >= 500) {
      ++n;
      carry = r - 500;
    } else {
      carry = r;
    }
    return n;
  }
};

// Reads the runs of run-length bytes into `units` (lengths in 16 us units,
// first a mark) and answers their number, at most units.size(); later runs
// are ignored.
int readRuns(std::span<const uint8_t> bytes, std::span<int32_t> units);

struct WaveformResult {
  int samples = 0;           // samples written (2 per frame)
  int64_t signalTimeUs = 0;  // the signal's length as counted for the caller
};

// Writes the carrier waveform of `runs` (units) on carrier `carrierHz` into
// `out`; `frameCounts` (same size as runs) receives each run's frame count
// as a full 32-bit value. Writing stops when `out` is full.
WaveformResult writeCarrierWaveform(std::span<const int32_t> runs, int32_t carrierHz,
                                    std::span<int32_t> frameCounts, std::span<int16_t> out);

// Writes the tone-burst waveform of `runs` into `out`; writing stops when
// `out` is full, later steps are skipped.
WaveformResult writeToneBurstWaveform(std::span<const int32_t> runs, std::span<int16_t> out);

}  // namespace audioir
