// SPDX-License-Identifier: GPL-3.0-or-later
// Planning the key layout of a remote on real files: a 60-key TV remote on
// its template and on a saved layout, and a 300-key remote whose keys are
// mostly extended keys. Each run works on a fresh copy of the built
// "iquendar.db" in a temporary Documents folder.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "remote/KeyLayoutPlanner.h"
#include "store/MVDataManager.h"

namespace {

using bench_support::Documents;

// A TV remote of the TV template: its 25 template keys and groups, the
// digits, and further keys up to `count` (extended keys).
std::shared_ptr<MVRemote> tvRemote(const std::string& id, int count) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
  remote->_machine_id = "machine-" + id;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = 1;
  remote->setMachine(machine);
  std::vector<int32_t> types = {800, 804, 822, 817, 818, 819, 820, 821, 823, 807, 808, 809, 810, 801, 803, 805};
  for (int32_t d = 0; d <= 9; ++d) types.push_back(d);
  for (int32_t t = 832; static_cast<int>(types.size()) < count; ++t) types.push_back(t < 852 ? t : -(t - 851) - 100);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int32_t type : types) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-" + std::to_string(type);
    key->_controller_id = id;
    key->_keyType = type;
    key->_protocol = 1;
    keys.push_back(key);
  }
  remote->setKeys(keys);
  MVDataManager::sharedManager()->saveCompletedRemote(remote);
  return remote;
}

void planRemote(benchmark::State& state, int keys, bool saved) {
  Documents documents("keylayout");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto remote = tvRemote("bench", keys);
  if (saved) {
    remote::KeyLayoutPlanner first(375, 667);
    first.showLayout(remote);
    first.saveLayout(first.placedContainers());
  }
  for (auto _ : state) {
    auto stored = MVDataManager::sharedManager()->getRemote(std::string("bench"));
    remote::KeyLayoutPlanner planner(375, 667);
    planner.showLayout(stored);
    benchmark::DoNotOptimize(planner.containers().data());
  }
}

void BM_PlanTvTemplate60(benchmark::State& state) { planRemote(state, 60, false); }
void BM_PlanTvSaved60(benchmark::State& state) { planRemote(state, 60, true); }
void BM_PlanTvTemplate300(benchmark::State& state) { planRemote(state, 300, false); }

BENCHMARK(BM_PlanTvTemplate60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanTvSaved60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanTvTemplate300)->Unit(benchmark::kMillisecond);

}  // namespace
