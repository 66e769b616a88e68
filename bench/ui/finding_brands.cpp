// SPDX-License-Identifier: GPL-3.0-or-later
// The two tables that start finding a remote: the appliance-type grid and
// the brand list opened from a store of 2,000 TV brands.
// Built into bench_ui, whose main makes the QApplication and the manual main queue.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "bench/BrandRows.h"
#include "bench/Kept.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "store/MVSQLiteDatabase.h"

namespace {

// Makes the screen at every iteration and lays it out on a phone-sized view
// (below the bars), which makes a screenful of cells of its `list`; the
// counter is the cells on show.
template <class Screen, class List>
void loadOnPhone(benchmark::State& state, std::shared_ptr<List> (Screen::*list)() const) {
  size_t cells = 0;
  for (auto _ : state) {
    auto screen = ui::make<Screen>();
    screen->view()->setFrame(ui::Rect(0, 0, 375, 603));
    screen->view()->layoutIfNeeded();
    auto shown = ((*screen).*list)();
    shown->layoutIfNeeded();
    cells = shown->visibleCells().size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
}

bool storeReady(benchmark::State& state, const bench_support::Documents& documents) {
  if (documents.ready()) return true;
  state.SkipWithError("the built databases are missing");
  return false;
}

// The brand list: the store's 2,000 TV brands read, indexed, and a
// screenful of cells made; arg 0 is the interface language.
void BM_BrandListTableLoaded(benchmark::State& state) {
  bench_support::Documents documents("brand-list");
  if (!storeReady(state, documents)) return;
  auto store = MVDataManager::sharedManager();
  const auto lang = static_cast<int32_t>(state.range(0));
  store->uiCurLang = lang;
  store->setCurLang(lang);
  store->setMachineType(1);
  bench_support::kept(store->db()->execute("DELETE FROM tb_brand"), "emptied brand table");
  bench_support::kept(store->runInTransaction([&] {
    for (const auto& brand : bench_support::brandRows()) bench_support::kept(store->saveBrand(brand, 1), "brand");
    return true;
  }), "brands");
  loadOnPhone(state, &BrandListTableViewController::tableView);
}
BENCHMARK(BM_BrandListTableLoaded)->ArgName("lang")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The appliance-type grid. Its entries are the fixed appliance types, not
// the store's brands; arg 0 is the data language (0 adds the smart socket to
// the small entries).
void BM_DeviceTypeGridLoaded(benchmark::State& state) {
  bench_support::Documents documents("device-type-grid");
  if (!storeReady(state, documents)) return;
  MVDataManager::sharedManager()->setCurLang(static_cast<int32_t>(state.range(0)));
  loadOnPhone(state, &DeviceTypeViewController::collectionView);
}
BENCHMARK(BM_DeviceTypeGridLoaded)->ArgName("lang")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
