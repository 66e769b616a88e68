// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/AudioSignals.h"

#include <cmath>

namespace fakes {

// Builds test signals for the audio dongle and works out the values they should lead to. Durations
// alternate from a mark, so an even index is a mark and an odd one a space in both the PCM and the
// run-length form. Rounding errors are carried along in the PCM and the frame counts, but each
// run-length duration is rounded alone.
std::vector<int16_t> squareWavePcm(const std::vector<int32_t>& markSpaceUs, int32_t leadingSilenceUs,
                                   int32_t trailingSilenceUs, int16_t amplitude) {
  auto sampleAt = [](int64_t us) { return static_cast<int64_t>(std::llround(static_cast<double>(us) * 0.048)); };
  std::vector<int16_t> out(static_cast<size_t>(sampleAt(leadingSilenceUs)), 0);
  int64_t t = leadingSilenceUs;
  for (size_t i = 0; i < markSpaceUs.size(); ++i) {
    // Both edges are rounded from the running time. Five runs of 560 us from 0 end at samples 27,
    // 54, 81, 108 and 134, so the last has 26 samples.
    const int64_t from = sampleAt(t);
    t += markSpaceUs[i];
    const int64_t to = sampleAt(t);
    const int16_t level = i % 2 == 0 ? amplitude : static_cast<int16_t>(-amplitude);
    out.insert(out.end(), static_cast<size_t>(to - from), level);
  }
  out.insert(out.end(), static_cast<size_t>(sampleAt(t + trailingSilenceUs) - sampleAt(t)), 0);
  return out;
}

std::vector<int32_t> necTimings(uint32_t bits) {
  std::vector<int32_t> t = {9000, 4500};
  for (int i = 0; i < 32; ++i) {
    t.push_back(560);
    t.push_back(((bits >> i) & 1) ? 1690 : 560);
  }
  t.push_back(560);
  return t;
}

Bytes runLengthBytes(const std::vector<int32_t>& markSpaceUs) {
  Bytes out;
  for (size_t i = 0; i < markSpaceUs.size(); ++i) {
    const uint8_t polarity = i % 2 == 0 ? 0x80 : 0x00;
    int32_t units = (markSpaceUs[i] + 8) / 16;
    // A long run repeats its polarity bit: a 9000 us mark is 563 units, sent as four bytes of 127
    // and one of 55.
    while (units > 127) {
      out.push_back(static_cast<uint8_t>(polarity | 127));
      units -= 127;
    }
    out.push_back(static_cast<uint8_t>(polarity | units));
  }
  return out;
}

std::vector<int32_t> expectedFrames(const std::vector<int32_t>& units) {
  std::vector<int32_t> frames;
  int64_t carry = 0;
  for (int32_t u : units) {
    // A 16 us unit lasts 0.768 frames, counted here in thousandths. Units {35, 35} give 27 carry
    // 380, then 27 carry 260, and the leftover carry makes the last 28.
    const int64_t acc = carry + int64_t{u} * 768;
    int64_t n = acc / 1000;
    const int64_t r = acc % 1000;
    if (r >= 500) {
      ++n;
      carry = r - 500;
    } else {
      carry = r;
    }
    frames.push_back(static_cast<int32_t>(n));
  }
  if (!frames.empty() && carry > 0) frames.back() += 1;
  return frames;
}

}  // namespace fakes
