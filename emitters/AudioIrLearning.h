// SPDX-License-Identifier: GPL-3.0-or-later
// Learning an infrared code from the dongle's 48 kHz mono input, without any
// platform call: the analysis of one recorded buffer, the edge filter over an
// analysis window, and the writer of the learned run-length bytes with their
// quality grade.
//
// The analysis state (AudioDiyStatus) and the window are the caller's; the
// window is a fixed buffer allocated once and never written past.
//
// A window opens at the first sample whose difference from the one before is
// not exactly 1638 (the dongle's idle pattern rises by exactly that step).
// Once 33,600 samples (0.7 s) have been counted in the window, the whole
// window is scanned: a threshold of 7.5 % of its peak-to-peak range, an edge
// filter e = (x[i] + x[i-1] - x[i-2] - x[i-3] +- 2) / 4, and one distance (in
// samples) appended at every change between rising and falling edges, the
// first edge appending 0. A capture is complete 33,600 samples after its
// first edge or when 1024 distances are held.
//
// Every scan starts afresh: the distance list is emptied and the filter's
// history is zero, so a window scanned again (its capture was not complete)
// yields one clean signal, not the earlier distances twice. A buffer that
// would not fit in the window empties the window first (its samples are
// dropped, as when a window closes) and recording goes on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace audioir {

inline constexpr int kWindowCapacity = 655360;
inline constexpr int kMaxDistances = 1024;
inline constexpr int kCaptureSamples = 33600;
inline constexpr int kMinThreshold = 491;
inline constexpr int32_t kIdleStep = 1638;
// Bytes of the learned code's buffer: the longest result plus padding and
// the initialisation vector.
inline constexpr int kLearnedBytesCapacity = 2048;
// A space this long (us) ends the learned code.
inline constexpr int64_t kEndingSpaceUs = 65000;

struct AudioDiyStatus {
  int32_t begin = 0;   // 1 while an analysis window is open
  int32_t diyend = 0;  // non-zero once a signal is completely captured
  int32_t sample = 0;  // samples counted in the open window (from the first edge after a scan)
  int32_t prevX1 = 0;
  int32_t prevX = 0;
  int32_t curX = 0;
  int32_t nextX = 0;
  int32_t count = 0;  // entries of `data`
  std::array<int32_t, kMaxDistances> data{};  // distances between edges, the first 0
};

// The analysis window over a fixed buffer.
struct SampleWindow {
  std::span<int16_t> items;
  int32_t count = 0;
};

// Empties the window and closes it in `status`.
void resetWindow(AudioDiyStatus& status, SampleWindow& window);

// The analysis of one recorded buffer. Does nothing once `diyend` is set.
void analyseBuffer(AudioDiyStatus& status, SampleWindow& window, std::span<const int16_t> samples);

// Scans the whole window (see the top of this file).
void analyseWindow(AudioDiyStatus& status, SampleWindow& window);

// Converts sample distances to microseconds with a carry (480 steps of a
// sample count x 10000, rounding up above 240 and keeping r - 240).
struct SampleRounding {
  int64_t carry = 0;
  int64_t take(int64_t samples) {
    const int64_t acc = carry + samples * 10000;
    int64_t v = acc / 480;
    const int64_t r = acc % 480;
    if (r > 240) {
      ++v;
      carry = r - 240;
    } else {
      carry = r;
    }
    return v;
  }
};

// Writes one run of `us` microseconds as run-length bytes: 127-unit bytes for
// every whole 2032 us, then (us % 2032 + 8) / 16 units; bit 7 set for a mark.
// Answers the bytes written (never past `out`).
int writeRunBytes(int64_t us, bool mark, std::span<uint8_t> out);

struct LearnedBytes {
  int length = 0;   // run-length bytes written
  int quality = 2;  // 0 good, 1 fair, 2 poor
};

// Builds the learned run-length bytes from the distances data[1..] (data[0]
// is the first edge's 0), marks and spaces alternating from a mark. Stops
// after a space of 65 ms or more, or once an entry ends past the 1024th
// byte. Marks are graded into at most four groups of similar widths: one or
// two groups are good, three fair, four poor.
LearnedBytes buildLearnedBytes(std::span<const int32_t> data, std::span<uint8_t> out);

}  // namespace audioir
