// SPDX-License-Identifier: GPL-3.0-or-later
// The remote search on a phone-sized screen: a new search whose answer
// brings 1,000 remotes, the table reloaded and laid out (cells made for one
// screenful). The answer comes from a stand-in of the built-in database,
// inside the request call, so no network is involved.
// Built into bench_ui, whose main makes the QApplication.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "net/MVWebService.h"

namespace {

constexpr int kRemotes = 1000;

// Answers every official-library search with the same 1,000 Sony TV remotes.
class ThousandRemotes final : public WebServiceFallbacks {
 public:
  ThousandRemotes() {
    for (int i = 0; i < kRemotes; ++i) {
      auto remote = std::make_shared<MVRemote>();
      remote->_id = std::to_string(100000 + i);
      remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
      auto machine = std::make_shared<MVMachine>();
      machine->_machineType = 1;
      machine->_brand_number = "33561003f44d374c719506bef4faeba4";
      machine->_serialnumber = "KDL-" + std::to_string(i);
      remote->setMachine(machine);
      remotes_.push_back(remote);
    }
  }
  bool beforeSending(MVWebService& service, int64_t type, Json&, const WebServiceAnswers& receiver) override {
    if (type != MVWebService::kSearchOfficialRemote || !receiver.searchRemoteFinished) return false;
    receiver.searchRemoteFinished(service, remotes_);
    return true;
  }

 private:
  WebRecords<MVRemote> remotes_;
};

void BM_SearchTableThousandRows(benchmark::State& state) {
  bench_support::Documents documents("search-table");
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  MVWebService::resetForTesting();
  MVWebService::sharedWebService().setFallbacks(std::make_shared<ThousandRemotes>());
  auto screen = ui::make<SearchRemoteViewController>();
  screen->view()->setFrame(ui::Rect(0, 0, 375, 603));
  screen->view()->layoutIfNeeded();
  auto bar = screen->remoteSearchBar();
  bar->setText("sony");
  for (auto _ : state) {
    // The search key: page 0, the rows dropped, the question sent and answered.
    bar->delegate()->searchBarSearchButtonClicked(*bar);
    screen->tableView()->layoutIfNeeded();
    benchmark::DoNotOptimize(screen->tableView()->visibleCells().size());
  }
  if (screen->remoteArray().size() != static_cast<size_t>(kRemotes)) state.SkipWithError("the rows did not load");
  state.SetItemsProcessed(state.iterations() * kRemotes);
  MVWebService::resetForTesting();
}
BENCHMARK(BM_SearchTableThousandRows)->Unit(benchmark::kMicrosecond);

}  // namespace
