// SPDX-License-Identifier: GPL-3.0-or-later
// The scene grid with 100 scenes, offscreen on a phone: reading the scene
// list as the grid does each time it comes on screen, then laying out the
// tiles of one screenful (each counting its scene's remotes). Half the scenes
// hold two remotes.
// Built into bench_ui, whose main makes the QApplication.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "store/MVDataManager.h"
#include "bench/Kept.h"

namespace {

void storeScenes(MVDataManager& store, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = "Room " + std::to_string(i);
    bench_support::kept(store.addScene(name, name, std::string("scene_z1.png")), "scene");
    if (i % 2 != 0) continue;
    auto scene = store.getSceneList().front();
    for (int k = 0; k < 2; ++k) {
      auto remote = std::make_shared<MVRemote>();
      remote->_id = "r" + std::to_string(i) + "-" + std::to_string(k);
      remote->_machine_id = "m" + *remote->_id;
      auto machine = std::make_shared<MVMachine>();
      machine->_id = remote->_machine_id;
      machine->_machineType = 1;
      remote->setMachine(machine);
      remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
      bench_support::kept(store.saveCompletedRemote(remote), "remote");
      bench_support::kept(store.addRemoteToScene(remote, scene), "scene link");
    }
  }
}

void BM_SceneGrid100(benchmark::State& state) {
  bench_support::Documents documents("scene-grid");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  storeScenes(*store, 100);
  auto grid = ui::make<SceneCollectionViewController>();
  grid->view();
  for (auto _ : state) {
    grid->viewWillAppear(false);
    grid->collectionView()->layoutIfNeeded();
    benchmark::DoNotOptimize(grid->collectionView()->visibleCells().size());
  }
  state.counters["scenes"] = static_cast<double>(grid->sceneList().size());
  state.counters["tiles"] = static_cast<double>(grid->collectionView()->visibleCells().size());
}
BENCHMARK(BM_SceneGrid100)->Unit(benchmark::kMillisecond);

}  // namespace
