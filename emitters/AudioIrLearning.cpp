// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/AudioIrLearning.h"

#include <algorithm>
#include <cstdlib>

namespace audioir {

// Turns recorded samples into learned run-length bytes in three stages. analyseBuffer gathers
// buffers in the caller's window and, once enough are counted, has analyseWindow turn the whole
// window into edge distances in status.data; buildLearnedBytes later converts those distances to
// microseconds and bytes. The status and the window describe one recording and must be passed as a
// pair, which is why resetWindow clears both. It leaves diyend and the distances alone, and no
// function here sets diyend back to 0, so the caller must do that before another capture.
void resetWindow(AudioDiyStatus& status, SampleWindow& window) {
  window.count = 0;
  status.sample = 0;
  status.begin = 0;
  status.prevX = 0;
}

void analyseBuffer(AudioDiyStatus& status, SampleWindow& window, std::span<const int16_t> samples) {
  if (status.diyend != 0) return;
  const int32_t capacity = static_cast<int32_t>(window.items.size());
  // Trimming to the capacity guarantees that the copy below fits once the window has been emptied.
  if (static_cast<int64_t>(samples.size()) > capacity) samples = samples.first(static_cast<size_t>(capacity));
  const int32_t n = static_cast<int32_t>(samples.size());
  if (window.count + n > capacity) resetWindow(status, window);
  std::copy(samples.begin(), samples.end(), window.items.begin() + window.count);
  window.count += n;

  if (status.begin == 0) {
    // prevX carries the last sample across buffers, so a step is also checked where two buffers
    // meet. After a reset it is 0, and the first sample opens the window unless it is exactly
    // 1638.
    int32_t previous = status.prevX;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = samples[static_cast<size_t>(i)];
      if (x - previous != kIdleStep) {
        status.prevX = x;
        status.begin = 1;
        // Counts from the opening sample to the buffer's end: n = 480 with the change at i = 100
        // gives 380. The window still holds all 480.
        status.sample = n - i;
        return;
      }
      previous = x;
    }
    if (n > 0) status.prevX = samples[static_cast<size_t>(n) - 1];
    // A wholly idle buffer is dropped, so idle time never fills the window.
    window.count = 0;
    return;
  }

  status.sample += n;
  if (status.sample < kCaptureSamples) return;
  // window.count stays as it is: an incomplete scan leaves its samples in place, and the next scan
  // covers them again together with the newer ones.
  status.sample = 0;
  status.begin = 0;
  status.prevX = 0;
  analyseWindow(status, window);
}

void analyseWindow(AudioDiyStatus& status, SampleWindow& window) {
  status.count = 0;
  if (window.count <= 0) {
    resetWindow(status, window);
    return;
  }
  const std::span<const int16_t> x(window.items.data(), static_cast<size_t>(window.count));
  // Both extremes start at 0, so a window of positive samples alone is measured from 0.
  int32_t maxV = 0;
  int32_t minV = 0;
  for (int16_t v : x) {
    maxV = std::max<int32_t>(maxV, v);
    minV = std::min<int32_t>(minV, v);
  }
  // Peaks of 10000 and -10000 give 20000 x 0.15 x 0.5 = 1500. A range below 6547 falls under
  // kMinThreshold and counts as no signal.
  const auto threshold = static_cast<int32_t>(static_cast<float>(maxV - minV) * 0.15f * 0.5f);
  if (threshold < kMinThreshold) {
    resetWindow(status, window);
    return;
  }

  // Filter history: x[i-1], x[i-2], x[i-3] (and x[i-4]), zero before the
  // first sample.
  int32_t h1 = 0;
  int32_t h2 = 0;
  int32_t h3 = 0;
  // Takes no part in the filter; it is kept only for prevX1 after the loop.
  int32_t h4 = 0;
  int level = 0;
  int32_t last = 0;
  bool started = false;
  int32_t counter = 0;
  // Only a change of direction appends, so further samples over the threshold on the same side
  // leave `last` at the first of them. Rising at 10 and falling at 58 appends 0, then 48.
  auto append = [&](int32_t i, int towards) {
    if (!started) {
      started = true;
      counter = 1;
    }
    if (level == 0) last = i;
    if (level != towards) {
      if (status.count < kMaxDistances) status.data[static_cast<size_t>(status.count++)] = i - last;
      level = towards;
      last = i;
    }
  };
  for (int32_t i = 0; i < window.count; ++i) {
    const int32_t x0 = x[static_cast<size_t>(i)];
    const int32_t r = h1 < 0 ? -2 : 2;
    const int32_t e = (x0 + h1 - h2 - h3 + r) / 4;
    h4 = h3;
    h3 = h2;
    h2 = h1;
    h1 = x0;
    if (e > threshold) {
      append(i, +1);
    } else if (e < -threshold) {
      append(i, -1);
    } else if (!started) {
      continue;
    }
    // Tested before the increment: the counter is 1 at the first edge, so the capture completes on
    // the 33,600th sample counting that one.
    bool complete = counter > kCaptureSamples - 1;
    ++counter;
    if (status.count >= kMaxDistances) complete = true;
    if (complete) {
      status.diyend = 1;
      break;
    }
  }
  // The last four samples the filter saw: x[j-3], x[j-2], x[j-1], x[j].
  status.begin = started ? 1 : 0;
  // The next scan falls due from the first edge, not from the window's start: an edge at index
  // 1000 of 34,000 samples leaves 33001, so 599 more are awaited.
  status.sample = counter;
  status.prevX1 = h4;
  status.prevX = h3;
  status.curX = h2;
  status.nextX = h1;
  if (!started) resetWindow(status, window);
}

// A mark of 4500 us gives 0xFF, 0xFF and 0x9B: two whole 2032s, then (436 + 8) / 16 = 27 units.
// The remainder reaches at most 127 units, so it never touches bit 7. A zero length still writes
// one byte.
int writeRunBytes(int64_t us, bool mark, std::span<uint8_t> out) {
  if (us < 0) us = 0;
  size_t pos = 0;
  for (int64_t k = us / 2032; k > 0 && pos < out.size(); --k) out[pos++] = mark ? 0xFF : 0x7F;
  if (pos < out.size()) {
    const auto units = static_cast<uint8_t>((us % 2032 + 8) / 16);
    out[pos++] = static_cast<uint8_t>(units | (mark ? 0x80 : 0x00));
  }
  return static_cast<int>(pos);
}

LearnedBytes buildLearnedBytes(std::span<const int32_t> data, std::span<uint8_t> out) {
  struct Group {
    int64_t count;
    int64_t sum;
    int64_t mean;
  };
  std::array<Group, 4> groups{};
  int groupCount = 0;
  SampleRounding rounding;
  size_t pos = 0;
  for (size_t idx = 1; idx < data.size(); ++idx) {
    const bool mark = (idx - 1) % 2 == 0;
    // Every distance passes through the same carry, in order: two of 27 samples give 562 and then
    // 563 us.
    const int64_t v = rounding.take(data[idx]);
    if (mark && groupCount < 4) {
      if (groupCount == 0) {
        groups[0] = {1, v, v};
        groupCount = 1;
      } else {
        int nearest = 0;
        int64_t distance = std::llabs(groups[0].mean - v);
        for (int g = 1; g < groupCount; ++g) {
          const int64_t d = std::llabs(groups[static_cast<size_t>(g)].mean - v);
          if (d < distance) {
            distance = d;
            nearest = g;
          }
        }
        Group& near = groups[static_cast<size_t>(nearest)];
        // A mark joins the nearest group when it differs by no more than a fifth of the mean. With
        // a mean of 560, 672 joins and moves the mean to 616, while 673 opens a new group.
        if (near.mean < 5 * distance) {
          groups[static_cast<size_t>(groupCount++)] = {1, v, v};
        } else {
          near.count += 1;
          near.sum += v;
          near.mean = (near.sum + near.count / 2) / near.count;
        }
      }
    }
    if (pos >= out.size()) break;
    pos += static_cast<size_t>(writeRunBytes(v, mark, out.subspan(pos)));
    if (!mark && v >= kEndingSpaceUs) break;
    if (pos >= 1024) break;  // the entry's last byte had 1023 or more before it
  }
  LearnedBytes result;
  result.length = static_cast<int>(pos);
  // No mark at all leaves groupCount at 0, which also grades as poor.
  result.quality = (groupCount == 1 || groupCount == 2) ? 0 : (groupCount == 3 ? 1 : 2);
  return result;
}

}  // namespace audioir
