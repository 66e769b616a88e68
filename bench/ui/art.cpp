// SPDX-License-Identifier: GPL-3.0-or-later
// The application's pictures: drawing every name of the shipped manifest once
// on a fresh catalog (reading the manifest and checking its glyphs
// included), and the first frame of a 40-key TV remote on a phone-sized
// window, with a fresh catalog (every key picture drawn) and with the
// pictures already drawn.
// Built into bench_ui, whose main makes the QApplication.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "bench/BenchTvRemote.h"
#include "remote/screens/KeyGroupLayout.h"
#include "store/MVDataManager.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Window.h"

namespace {

void BM_DrawEveryManifestNameCold(benchmark::State& state) {
  const std::string folder = ui::AssetCatalog::shared().folder();
  size_t names = 0;
  for (auto _ : state) {
    ui::AssetCatalog catalog(folder);
    for (const auto& entry : catalog.entries()) benchmark::DoNotOptimize(catalog.image(entry.name));
    names = catalog.entries().size();
  }
  state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_DrawEveryManifestNameCold)->Unit(benchmark::kMillisecond);

class QuietDelegate : public remote::KeyGroupLayoutDelegate {
 public:
  void panKeyGroupMove(ui::PanGestureRecognizer&) override {}
  void btnFavorites(remote::KeyButton&) override {}
  void volumeTouchBegin(remote::KeyButton&) override {}
  void volumeTouchEnd(remote::KeyButton&) override {}
  ui::NavigationController* navigationController() const override { return nullptr; }
};

void firstFrame(benchmark::State& state, bool freshCatalog) {
  bench_support::Documents documents(freshCatalog ? "art-first-frame-cold" : "art-first-frame-warm");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  bench_support::tvRemote("bench40", 40);
  auto remote = MVDataManager::sharedManager()->getRemote(std::string("bench40"));
  auto delegate = std::make_shared<QuietDelegate>();
  auto window = ui::make<ui::Window>();
  for (auto _ : state) {
    if (freshCatalog) {
      state.PauseTiming();
      ui::AssetCatalog::setSharedFolder("");
      state.ResumeTiming();
    }
    auto host = ui::make<ui::View>(window->bounds());
    window->addSubview(host);
    auto layout = remote::KeyGroupLayout::initWithParentView(host);
    layout->setDelegate(delegate);
    layout->showLayout(remote);
    window->layoutIfNeeded();
    const ui::Image frame = window->snapshot();
    benchmark::DoNotOptimize(frame.qimage());
    host->removeFromSuperview();
  }
}

void BM_FirstFrameOf40KeysFreshPictures(benchmark::State& state) { firstFrame(state, true); }
void BM_FirstFrameOf40KeysDrawnPictures(benchmark::State& state) { firstFrame(state, false); }
BENCHMARK(BM_FirstFrameOf40KeysFreshPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameOf40KeysDrawnPictures)->Unit(benchmark::kMillisecond);

}  // namespace
