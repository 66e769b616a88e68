// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-controls filter with the pressed-key settings on one key
// picture of 125 x 125 pixels (an opaque disc on a transparent square).
// Built into bench_ui, whose main makes the QApplication.
#include <benchmark/benchmark.h>

#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"

namespace {

void BM_ColorControlsKeyImage(benchmark::State& state) {
  const ui::Image key = ui::Image::render({125, 125}, 1, false, [](ui::Painter& p) {
    p.fillEllipse(ui::Rect(0, 0, 125, 125), ui::Color::rgba(0.2, 0.5, 0.9, 1));
  });
  for (auto _ : state) {
    ui::Image pressed = key.colorControls(1.0, 3.25, 1.5);
    benchmark::DoNotOptimize(pressed);
  }
  state.SetItemsProcessed(state.iterations() * key.pixelWidth() * key.pixelHeight());
}
BENCHMARK(BM_ColorControlsKeyImage)->Unit(benchmark::kMicrosecond);

}  // namespace
