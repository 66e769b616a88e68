// SPDX-License-Identifier: GPL-3.0-or-later
// The partly grey picture of a progress image on a full phone screen
// (750 × 1334 pixels): every progress change redraws it on the main thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/GrayscalePixels.h"

namespace {

void BM_PartialPixels(benchmark::State& state) {
  const int w = 750;
  const int h = 1334;
  const bool vertical = state.range(0) != 0;
  std::vector<uint8_t> source(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 31);
  for (auto _ : state) {
    std::vector<uint8_t> pixels = source;  // a fresh buffer per redraw
    Grayscale::partialPixels(pixels.data(), w, h, 0.5f, vertical, true);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_PartialPixels)->Arg(0)->Arg(1);

}  // namespace
