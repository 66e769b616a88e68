// SPDX-License-Identifier: GPL-3.0-or-later
// The audio dongle's waveform synthesis and learning analysis, as real-time
// factors: seconds of signal handled per second of computing ("rtf").
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "emitters/AudioIrLearning.h"
#include "emitters/AudioIrWaveform.h"

namespace {

// Builds a frame as alternating mark and space lengths: a 9000/4500 us header, 32 bits sent lowest
// first, and a closing mark. A set bit has a 1690 us space, a clear one 560 us. Lengths are then
// rounded to units of 16 us: 9000 becomes 563, 560 becomes 35 and 1690 becomes 106.
std::vector<int32_t> necUnits() {
  std::vector<int32_t> us = {9000, 4500};
  const uint32_t bits = 0x20DF10EF;
  for (int i = 0; i < 32; ++i) {
    us.push_back(560);
    us.push_back(((bits >> i) & 1) ? 1690 : 560);
  }
  us.push_back(560);
  std::vector<int32_t> units;
  for (int32_t u : us) units.push_back((u + 8) / 16);
  return units;  // 67 runs, about 67.5 ms
}

// Alternating 50 ms runs lasting `seconds` (a 30 s signal stays within the
// 1024-run list).
std::vector<int32_t> longUnits(double seconds) {
  // 3125 units of 16 us are 50 ms, hence 20 runs per second; 30 seconds make 600 runs.
  return std::vector<int32_t>(static_cast<size_t>(seconds * 20), 3125);
}

double signalSeconds(const std::vector<int32_t>& units) {
  double us = 0;
  for (int32_t u : units) us += 16.0 * u;
  return us / 1e6;
}

// Kind 2 selects the tone burst, any other value the 38 kHz carrier. The buffers are allocated
// before the loop, so only the synthesis is timed.
void synthesise(benchmark::State& state, const std::vector<int32_t>& units, int kind) {
  std::vector<int16_t> out(audioir::kWaveformCapacity);
  std::vector<int32_t> frames(audioir::kMaxRuns);
  const std::vector<int32_t> runs(units.begin(), units.begin() + std::min<size_t>(units.size(), audioir::kMaxRuns));
  for (auto _ : state) {
    audioir::WaveformResult r = kind == 2 ? audioir::writeToneBurstWaveform(runs, out)
                                          : audioir::writeCarrierWaveform(runs, 38000, frames, out);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.data());
  }
  // The tone burst counts 0.143 s more than its runs last.
  const double seconds = kind == 2 ? 0.1 + signalSeconds(runs) + 0.043 : signalSeconds(runs);
  // The library divides this total by the elapsed time, so a value above 1 is faster than real
  // time.
  state.counters["rtf"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SynthesisTypicalFrame(benchmark::State& state) { synthesise(state, necUnits(), 0); }
void BM_SynthesisTwoSeconds(benchmark::State& state) { synthesise(state, longUnits(2), 0); }
void BM_SynthesisThirtySeconds(benchmark::State& state) { synthesise(state, longUnits(30), 0); }
void BM_SynthesisToneBurst(benchmark::State& state) { synthesise(state, necUnits(), 2); }

void BM_LearningWindow(benchmark::State& state) {
  // One 36,864-sample window: 50 ms of silence, then an NEC-like frame as a
  // +-10000 square wave, then silence.
  std::vector<int16_t> window(36864, 0);
  size_t at = 2400;
  const auto units = necUnits();
  for (size_t i = 0; i < units.size(); ++i) {
    // At 48 samples per millisecond a unit is 0.768 samples: 563 units give 432 samples, 35 give
    // 27.
    const auto n = static_cast<size_t>(std::lround(units[i] * 16 * 0.048));
    for (size_t k = 0; k < n && at < window.size(); ++k) window[at++] = i % 2 == 0 ? 10000 : -10000;
  }
  std::vector<int16_t> storage(audioir::kWindowCapacity);
  for (auto _ : state) {
    audioir::AudioDiyStatus status;
    audioir::SampleWindow w{storage, 0};
    // The samples are restored on each pass, and that copy is timed. The storage must hold at
    // least 36,864 samples, since std::copy checks no bounds.
    std::copy(window.begin(), window.end(), storage.begin());
    w.count = static_cast<int32_t>(window.size());
    audioir::analyseWindow(status, w);
    benchmark::DoNotOptimize(status.count);
  }
  // Each pass handles 36864 / 48000 = 0.768 s of signal.
  state.counters["rtf"] =
      benchmark::Counter(36864.0 / 48000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SynthesisTypicalFrame);
BENCHMARK(BM_SynthesisTwoSeconds);
BENCHMARK(BM_SynthesisThirtySeconds);
BENCHMARK(BM_SynthesisToneBurst);
BENCHMARK(BM_LearningWindow);

}  // namespace
