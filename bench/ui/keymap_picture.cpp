// SPDX-License-Identifier: GPL-3.0-or-later
// The whole key-map picture as one placement on the key-map screen redraws
// it on the main thread: the display list built (key names from the shipped
// key-image table) and rendered at the phone's width, for a TV map with
// every physical key and the number layer filled and for an empty map (the
// power key alone, crosses on the other 17). Built into bench_ui, whose main
// makes the QApplication.
#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "emitters/KeyMapDrawing.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "platform/Strings.h"

namespace {

const std::vector<int32_t> kPictureKeyPos = {4, 12, 10, 11, 9, 2, 18, 5, 13, 21, 6, 7, 14, 15, 22, 23, 16, 24};

PindleKeyMapUtil::LocationMap fullTvPictureMap() {
  auto map = PindleKeyMapUtil::defaultLocationKeyMap(1);
  map[12] = 1800;
  map[24] = 1011;
  return map;
}

void BM_KeyMapPicture(benchmark::State& state, int32_t machineType, PindleKeyMapUtil::LocationMap map) {
  bench_support::Documents documents("keymap-picture");
  if (!documents.ready() || !MVDataManager::sharedManager()->open()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  platform::setLanguage("zh-Hans");
  KeyMapDrawing::Input input;
  input.locationKeyMap = std::move(map);
  input.machineType = machineType;
  input.allKeyPos = kPictureKeyPos;
  input.unit = 375.0 / 24;
  for (auto _ : state) {
    ui::Image picture = ShowSDRemoteMapViewController::render(KeyMapDrawing(input));
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK_CAPTURE(BM_KeyMapPicture, full_tv_map, 1, fullTvPictureMap())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyMapPicture, empty_map, 0, PindleKeyMapUtil::LocationMap{})->Unit(benchmark::kMicrosecond);

}  // namespace
