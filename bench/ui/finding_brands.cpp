// SPDX-License-Identifier: GPL-3.0-or-later
// The two tables that start finding a remote: the appliance-type grid and
// the brand list opened from a store of 2,000 TV brands.
// Built into bench_ui, whose main makes the QApplication and the manual main queue.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "bench/BrandRows.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "store/MVSQLiteDatabase.h"

namespace {

// The brand list opened on a phone-sized view: the store's 2,000 TV brands
// read, indexed, and a screenful of cells made; arg 0 is the interface
// language.
void BM_BrandListTableLoaded(benchmark::State& state) {
  bench_support::Documents documents("brand-list");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  const auto lang = static_cast<int32_t>(state.range(0));
  store->uiCurLang = lang;
  store->setCurLang(lang);
  store->setMachineType(1);
  store->db()->execute("DELETE FROM tb_brand");
  store->runInTransaction([&] {
    for (const auto& brand : bench_support::brandRows()) store->saveBrand(brand, 1);
    return true;
  });
  size_t cells = 0;
  for (auto _ : state) {
    auto list = ui::make<BrandListTableViewController>();
    list->view()->setFrame(ui::Rect(0, 0, 375, 603));
    list->view()->layoutIfNeeded();
    list->tableView()->layoutIfNeeded();
    cells = list->tableView()->visibleCells().size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_BrandListTableLoaded)->ArgName("lang")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The appliance-type grid opened on a phone-sized view. Its entries are the
// fixed appliance types, not the store's brands; arg 0 is the data language
// (0 adds the smart socket to the small entries).
void BM_DeviceTypeGridLoaded(benchmark::State& state) {
  bench_support::Documents documents("device-type-grid");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  store->setCurLang(static_cast<int32_t>(state.range(0)));
  size_t cells = 0;
  for (auto _ : state) {
    auto grid = ui::make<DeviceTypeViewController>();
    grid->view()->setFrame(ui::Rect(0, 0, 375, 603));
    grid->view()->layoutIfNeeded();
    grid->collectionView()->layoutIfNeeded();
    cells = grid->collectionView()->visibleCells().size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_DeviceTypeGridLoaded)->ArgName("lang")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
