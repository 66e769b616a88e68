// SPDX-License-Identifier: GPL-3.0-or-later
// The display list of the accessory's key-map picture, built as each
// placement on the key-map screen builds it (key names from the shipped
// key-image table): a TV map with every physical key and the number layer
// filled, and an empty map (the power key alone, crosses on the other 17).
// The rendering of the same lists: bench/ui/keymap_picture.cpp.
#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "emitters/KeyMapDrawing.h"
#include "platform/Strings.h"

namespace {

const std::vector<int32_t> kAllKeyPos = {4, 12, 10, 11, 9, 2, 18, 5, 13, 21, 6, 7, 14, 15, 22, 23, 16, 24};

KeyMapDrawing::Input inputFor(int32_t machineType, PindleKeyMapUtil::LocationMap map) {
  KeyMapDrawing::Input input;
  input.locationKeyMap = std::move(map);
  input.machineType = machineType;
  input.allKeyPos = kAllKeyPos;
  input.unit = 375.0 / 24;
  return input;
}

PindleKeyMapUtil::LocationMap fullTvMap() {
  auto map = PindleKeyMapUtil::defaultLocationKeyMap(1);
  map[12] = 1800;
  map[24] = 1011;
  return map;
}

void BM_KeyMapDisplayList(benchmark::State& state, int32_t machineType, PindleKeyMapUtil::LocationMap map) {
  bench_support::Documents documents("keymap");
  if (!documents.ready() || !MVDataManager::sharedManager()->open()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  platform::setLanguage("zh-Hans");
  const KeyMapDrawing::Input input = inputFor(machineType, std::move(map));
  size_t operations = 0;
  for (auto _ : state) {
    KeyMapDrawing drawing(input);
    operations = drawing.operations().size();
    benchmark::DoNotOptimize(drawing);
  }
  state.counters["operations"] = static_cast<double>(operations);
}
BENCHMARK_CAPTURE(BM_KeyMapDisplayList, full_tv_map, 1, fullTvMap())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyMapDisplayList, empty_map, 0, PindleKeyMapUtil::LocationMap{})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
