// SPDX-License-Identifier: GPL-3.0-or-later
// Building the widgets of a 60-key TV remote's template layout offscreen:
// planning, the containers, key buttons with their pictures and pressed
// pictures, and the recognisers, on a phone-sized host view.
// Built into bench_ui, whose main makes the QApplication.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "bench/BenchTvRemote.h"
#include "bench/ui/QuietKeyGroupDelegate.h"
#include "remote/screens/KeyGroupLayout.h"
#include "store/MVDataManager.h"

namespace {

void BM_BuildKeyLayoutWidgets60(benchmark::State& state) {
  bench_support::Documents documents("keylayout-widgets");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  bench_support::tvRemote("bench", 60);
  auto remote = MVDataManager::sharedManager()->getRemote(std::string("bench"));
  auto delegate = std::make_shared<bench_support::QuietKeyGroupDelegate>();
  for (auto _ : state) {
    auto host = ui::make<ui::View>(ui::Rect(0, 0, 375, 667));
    auto layout = remote::KeyGroupLayout::initWithParentView(host);
    layout->setDelegate(delegate);
    layout->showLayout(remote);
    benchmark::DoNotOptimize(host->subviews().data());
  }
}
BENCHMARK(BM_BuildKeyLayoutWidgets60)->Unit(benchmark::kMillisecond);

}  // namespace
