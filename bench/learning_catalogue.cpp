// SPDX-License-Identifier: GPL-3.0-or-later
// Building the learning screen's key catalogue (the two queries over the
// built "iquendar.db", the sets and the sorting), as it runs on the main
// thread when the key picker first opens: one case per appliance type on
// the type's first template.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "remote/DIYLearningModel.h"
#include "remote/DIYTypeChoice.h"
#include "store/MVDataManager.h"

namespace {

using bench_support::Documents;

void BM_LearningCatalogue(benchmark::State& state) {
  Documents documents("learning");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  remote::DIYTypeChoice choice;
  if (!choice.chooseType(state.range(0))) {
    state.SkipWithError("no such appliance type");
    return;
  }
  const auto& templates = choice.remoteTemplateList();
  auto model = templates && !templates->empty() ? templates->front() : nullptr;
  state.SetLabel(choice.typeName());
  for (auto _ : state) {
    remote::DIYLearningModel learning;
    learning.enterNewRemote(model);
    learning.loadMachineKeys();
    learning.updateDIYShowKeys();
    benchmark::DoNotOptimize(learning.allKeyList()->size());
  }
}

BENCHMARK(BM_LearningCatalogue)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

}  // namespace
