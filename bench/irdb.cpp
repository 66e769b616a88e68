// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the built-in code database over the generated resource: loading,
// downloads, keyword search (also as the first search of a new process),
// match and exact match.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "irengine/IrDbSearchIndex.h"
#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"

namespace {

std::optional<Bytes> resourceBytes() {
  auto path = platform::Bundle::main().pathForResource("irdb", "bin");
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool haveTables(benchmark::State& state) {
  if (ir::irDbLoadCode() != ir::IrDbLoadCode::Ok) {
    state.SkipWithError("irdb.bin missing or refused");
    return false;
  }
  return true;
}

// The first kind-7 remote of a machine type, as an id.
std::optional<std::string> firstRemote7(int machineType) {
  const auto& t = ir::irDbTables();
  const auto* c = ir::irDbCollection(t, 7, machineType);
  if (!c) return std::nullopt;
  const auto& g = c->groups[0];
  return ir::formatRemoteId({7, static_cast<uint32_t>(machineType), t.brands[g.brandIndex].brandId, g.countOrSubId,
                             0, g.brandIndex});
}

std::optional<std::string> firstAirRemote() {
  const auto* c = ir::irDbCollection(ir::irDbTables(), 0, 2);
  if (!c || c->groups[0].members.empty()) return std::nullopt;
  return ir::formatRemoteId({0, 2, 0, c->groups[0].members[0], 0, c->groups[0].brandIndex});
}

void BM_IrDbLoad(benchmark::State& state) {
  auto data = resourceBytes();
  if (!data) {
    state.SkipWithError("irdb.bin missing");
    return;
  }
  // As the program loads it: the tables, then the keyword search's index.
  for (auto _ : state) {
    auto r = ir::loadIrDb(*data);
    ir::IrDbSearchIndex index(r.tables);
    benchmark::DoNotOptimize(r.code);
    benchmark::DoNotOptimize(index.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data->size()));
}
BENCHMARK(BM_IrDbLoad)->Unit(benchmark::kMillisecond);

void download(benchmark::State& state, const std::optional<std::string>& id) {
  if (!id) {
    state.SkipWithError("no such remote in the data set");
    return;
  }
  MVLocalIrDb db;
  for (auto _ : state) benchmark::DoNotOptimize(db.downloadReomte(id, std::nullopt, 2));
  state.SetItemsProcessed(state.iterations());
}

void BM_DownloadTv(benchmark::State& state) {
  if (haveTables(state)) download(state, firstRemote7(1));
}
BENCHMARK(BM_DownloadTv);

void BM_DownloadAirConditioner(benchmark::State& state) {
  if (haveTables(state)) download(state, firstAirRemote());
}
BENCHMARK(BM_DownloadAirConditioner);

// The keywords searched: a type word, a brand, a model fragment, a miss and
// one letter.
std::string searchKeyword(int which) {
  const auto& t = ir::irDbTables();
  std::string brand = "sony", model = "rm";
  if (const auto* c = ir::irDbCollection(t, 7, 1)) {
    const auto& g = c->groups[c->groups.size() / 2];
    if (!t.brands[g.brandIndex].en.empty()) brand = t.brands[g.brandIndex].en;
    if (!g.variants.empty() && !g.variants[0].serials.empty() && g.variants[0].serials[0] > 0)
      model = t.serialNames7[g.variants[0].serials[0] - 1].substr(0, 4);
  }
  const std::string keywords[] = {"tv", brand, model, "zqzqzq", "a"};
  return keywords[which];
}

// Keyword count plus its first page.
void BM_KeywordSearch(benchmark::State& state) {
  if (!haveTables(state)) return;
  const std::string keyword = searchKeyword(static_cast<int>(state.range(0)));
  state.SetLabel(keyword);
  MVLocalIrDb db;
  MVSearchPageInfo info;
  info._keyword = keyword;
  info._page_size = 20;
  for (auto _ : state) {
    db.close();
    benchmark::DoNotOptimize(db.getKeywordSearchCount(&info, true));
    benchmark::DoNotOptimize(db.getKeywordSearchRemotes(&info, true));
  }
}
BENCHMARK(BM_KeywordSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A keyword of one script and of range(1) characters: Latin and Cyrillic
// letters run together into one word, Thai and Han text in words of their
// dictionaries (nothing found under all of them), and, besides, signs and
// short words found under all of the keyword, and emoji with a skin tone. Its
// cost grows with its length.
void BM_LongKeywordCount(benchmark::State& state) {
  if (!haveTables(state)) return;
  const char* const units[] = {"qwertzuiop", "щ", "โทรทัศน์", "电视遥控器", "-", "tv ", "a ", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"};
  const char* const names[] = {"Latin", "Cyrillic", "Thai", "Han", "signs", "words", "letter words", "emoji"};
  const std::string unit = units[state.range(0)];
  const auto length = static_cast<int>(state.range(1));
  int unitLength = 0;
  for (const unsigned char ch : unit) unitLength += (ch & 0xC0) != 0x80;
  std::string keyword;
  for (int n = 0; n < length; n += unitLength) keyword += unit;
  state.SetLabel(names[state.range(0)]);
  MVLocalIrDb db;
  MVSearchPageInfo info;
  info._keyword = keyword;
  for (auto _ : state) {
    db.close();
    benchmark::DoNotOptimize(db.getKeywordSearchCount(&info, true));
  }
  state.SetComplexityN(length);
}
BENCHMARK(BM_LongKeywordCount)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond);

// The same search as the first of a new process, the process timed as a
// whole (start, loading, search, exit); "in process" is the part from the
// start of its main to the end of the search.
void BM_FirstKeywordSearchInNewProcess(benchmark::State& state) {
  if (!haveTables(state)) return;
  const std::string keyword = searchKeyword(static_cast<int>(state.range(0)));
  state.SetLabel(keyword);
  const std::string program = MORVEK_FIRST_SEARCH_PROGRAM;
  double inProcess = 0;
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(keyword.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the search program failed");
      return;
    }
    inProcess += std::strtod(line.c_str(), nullptr);
  }
  state.counters["in process ms"] = inProcess / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstKeywordSearchInNewProcess)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchPage(benchmark::State& state) {
  if (!haveTables(state)) return;
  MVLocalIrDb db;
  MVMatchPageInfo info;
  info._machineType = 1;
  info._match_type = 0;
  info._page_size = 20;
  for (auto _ : state) {
    db.close();
    benchmark::DoNotOptimize(db.getMatchRemotes(&info, true));
  }
}
BENCHMARK(BM_MatchPage)->Unit(benchmark::kMillisecond);

void BM_ExactMatchPage(benchmark::State& state) {
  if (!haveTables(state)) return;
  MVLocalIrDb db;
  MVExactMatchPageInfo info;
  info._machineType = 1;
  info._match_type = 0;
  info._next_key = 800;
  info._page_size = 20;
  info._okMarks = std::vector<std::shared_ptr<MVMatchedIrMark>>{};
  info._wrongMarks = std::vector<std::shared_ptr<MVMatchedIrMark>>{};
  for (auto _ : state) {
    db.close();
    benchmark::DoNotOptimize(db.getExactMatchRemotes(&info, true));
  }
}
BENCHMARK(BM_ExactMatchPage)->Unit(benchmark::kMillisecond);

}  // namespace
