// SPDX-License-Identifier: GPL-3.0-or-later
// Planning the key layout of a remote on real files: a 60-key TV remote on
// its template and on a saved layout, and a 300-key remote whose keys are
// mostly extended keys. Each run works on a fresh copy of the built
// "iquendar.db" in a temporary Documents folder.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "bench/Kept.h"
#include "bench/BenchTvRemote.h"
#include "remote/KeyLayoutPlanner.h"
#include "store/MVDataManager.h"

namespace {

using bench_support::Documents;
using bench_support::tvRemote;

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
    bench_support::kept(first.saveLayout(first.placedContainers()), "layout");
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
