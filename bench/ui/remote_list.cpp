// SPDX-License-Identifier: GPL-3.0-or-later
// The drawer's remote list with 2 hubs and 1,000 remotes on a phone-sized
// panel: reloading the table (cells made for one screenful) and building
// the texts of every row.
// Built into bench_ui, whose main makes the QApplication.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "family/MVFamilyGroupInfo.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "remote/screens/RemoteListViewController.h"
#include "store/MVDataManager.h"
#include "bench/Kept.h"

namespace {

constexpr int kRemotes = 1000;

// Two hubs and a scene list of 1,000 Sony TV remotes, each with its own name.
void fillStore() {
  auto store = MVDataManager::sharedManager();
  for (int64_t id : {7, 8}) {
    auto group = std::make_shared<MVFamilyGroupInfo>();
    group->_id = id;
    group->_name = "Hub " + std::to_string(id);
    bench_support::kept(store->saveMVManagerRemote(group) != nullptr, "hub");
  }
  std::vector<MVDataManager::RemoteItem> list;
  for (int i = 0; i < kRemotes; ++i) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = "bench-" + std::to_string(i);
    remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
    auto machine = std::make_shared<MVMachine>();
    machine->_machineType = 1;
    machine->_brand_number = "33561003f44d374c719506bef4faeba4";
    machine->_serialnumber = "Room " + std::to_string(i);
    remote->setMachine(machine);
    list.push_back(remote);
  }
  store->setRemoteList(list);
}

std::shared_ptr<RemoteListViewController> panel() {
  auto list = ui::make<RemoteListViewController>();
  list->view()->setFrame(ui::Rect(0, 0, 375, 667));
  list->view()->layoutIfNeeded();
  return list;
}

void BM_ReloadRemoteList(benchmark::State& state) {
  bench_support::Documents documents("remote-list-reload");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  fillStore();
  auto list = panel();
  for (auto _ : state) {
    list->tableView()->reloadData();
    list->tableView()->layoutIfNeeded();
    benchmark::DoNotOptimize(list->tableView()->visibleCells().size());
  }
}
BENCHMARK(BM_ReloadRemoteList)->Unit(benchmark::kMicrosecond);

void BM_RemoteListRowTexts(benchmark::State& state) {
  bench_support::Documents documents("remote-list-texts");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  fillStore();
  auto list = panel();
  const int rows = list->tableView()->numberOfRowsInSection(0);
  for (auto _ : state) {
    for (int row = 0; row < rows; ++row) {
      auto texts = list->rowTexts(row);
      benchmark::DoNotOptimize(texts.title.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RemoteListRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
