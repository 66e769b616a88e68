// SPDX-License-Identifier: GPL-3.0-or-later
// The central store on real files: saving a large remote, finishing a large
// self-made remote (new, the user's own rewritten in place, another author's
// copied), listing a large brand table and building the shown list of a
// scene of 50 remotes, and a setting changed (each change written as it is
// made: one, and a burst of twenty in one write or twenty). Each run
// works on fresh copies of the built databases in a temporary Documents folder.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/BenchDocuments.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "remote/DIYRemoteSaver.h"
#include "store/MVDataManager.h"
#include "bench/Kept.h"

namespace {


using bench_support::Documents;

std::shared_ptr<MVRemote> bigRemote(const std::string& id, int keys, int codes) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_machine_id = "machine-" + id;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = 1;
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> list;
  for (int k = 0; k < keys; ++k) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-key-" + std::to_string(k);
    key->_controller_id = id;
    key->_keyType = 800 + k;
    key->setPositions(std::vector<std::shared_ptr<MVKeyPosition>>{});
    std::vector<std::shared_ptr<MVInfrared>> infrareds;
    for (int c = 0; c < codes; ++c) {
      auto code = std::make_shared<MVInfrared>();
      code->_id = key->_id.value() + "-" + std::to_string(c);
      code->_key_id = key->_id;
      code->_priority = c;
      code->_freq = 38000;
      code->_infraredValue = Bytes(180, static_cast<uint8_t>(k + c));
      infrareds.push_back(code);
    }
    key->setInfrareds(infrareds);
    list.push_back(key);
  }
  remote->setKeys(list);
  return remote;
}

void BM_SaveCompletedRemote(benchmark::State& state) {
  Documents documents;
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  auto remote = bigRemote("bench-remote", 60, 2);
  for (auto _ : state) bench_support::kept(store->saveCompletedRemote(remote), "remote");
  state.SetItemsProcessed(state.iterations() * 60 * 2);
}
BENCHMARK(BM_SaveCompletedRemote)->Unit(benchmark::kMillisecond);

// Finishing a self-made remote of 60 keys × 2 codes: 0 new, 1 the user's own
// in place (every key's codes deleted, then written), 2 another author's
// copied under new ids. The edited remote is read fresh from the store
// before each save, as the finishing screen gets it.
void BM_FinishDIYRemote(benchmark::State& state) {
  Documents documents;
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  auto store = MVDataManager::sharedManager();
  auto model = store->getRemoteModel(std::string("3ec3b70802724cfe9e07a6ded347f9b7"));
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = "bench-brand";
  brand->_brand_en = "Bench";
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    remote::DIYRemoteSaver saver;
    saver.model = model;
    saver.machineType = 1;
    saver.brand = brand;
    saver.modelName = "M-60";
    saver.remoteKeyChanged = true;
    if (mode == 0) {
      saver.diyKeys = bigRemote("new-" + std::to_string(round), 60, 2)->keys().value();
    } else {
      const std::string id = mode == 1 ? std::string("own") : "other-" + std::to_string(round);
      if (mode == 2 || round == 0) {
        auto original = bigRemote(id, 60, 2);
        original->_author_id = mode == 1 ? "0000000000000000000000000000000" : "someone-else";
        bench_support::kept(store->saveCompletedRemote(original), "remote");
        bench_support::kept(store->addRemoteToScene(original, store->curScene()), "scene link");
      }
      auto edited = store->getRemote(id);
      store->setCurRemote(edited);
      saver.isNewRemote = false;
      saver.diyKeys = edited->keys().value();
    }
    ++round;
    state.ResumeTiming();
    if (!saver.saveDIYRemote()) state.SkipWithError("the save failed");
  }
  state.SetItemsProcessed(state.iterations() * 60 * 2);
}
BENCHMARK(BM_FinishDIYRemote)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GetBrandList(benchmark::State& state) {
  Documents documents;
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  auto db = store->db();
  bench_support::kept(db->executeBlockInTransaction([](MVSQLiteDatabase& tx) {
                        if (!tx.execute("DELETE FROM tb_brand")) return false;
                        for (int i = 0; i < 550; ++i) {
                          if (!tx.execute("INSERT INTO tb_brand (brand_number, brand_cn, brand_en, remarks) VALUES (?,?,?,?)",
                                          {Json("B" + std::to_string(i)), Json("品牌" + std::to_string(i)),
                                           i % 3 ? Json("Brand " + std::to_string(550 - i)) : Json(),
                                           Json(i % 2 ? "tv,stb" : "all")}))
                            return false;
                        }
                        return true;
                      }),
                      "brand list");
  store->setCurLang(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(store->getBrandList(1));
}
BENCHMARK(BM_GetBrandList)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BuildRemoteListOf50(benchmark::State& state) {
  Documents documents;
  if (!documents.ready()) {
    state.SkipWithError("the built databases are missing");
    return;
  }
  auto store = MVDataManager::sharedManager();
  auto scene = store->curScene();
  for (int i = 0; i < 50; ++i) {
    auto remote = bigRemote("scene-remote-" + std::to_string(i), 2, 1);
    bench_support::kept(store->saveCompletedRemote(remote), "remote");
    bench_support::kept(store->addRemoteToScene(remote, scene), "scene link");
  }
  for (auto _ : state) {
    store->reloadRemoteList();
    benchmark::DoNotOptimize(store->remoteList().size());
  }
}
BENCHMARK(BM_BuildRemoteListOf50)->Unit(benchmark::kMillisecond);

// Settings of about `bytes` bytes in their file (2 KB: a user of some
// months; 200 KB: one with long device lists), the changed key aside.
void fillSettings(platform::UserDefaults& defaults, int64_t bytes = 2048) {
  Json values = Json::object();
  for (int64_t i = 0; i * 56 < bytes; ++i) values["key-" + std::to_string(i)] = Json::array({i, "value " + std::to_string(i)});
  bench_support::kept(defaults.setValues(values), "settings");
}

// One setting changed on a settings file of 2 KB and of 200 KB: written
// (aside, flushed, renamed) before the setter returns.
void BM_SettingChanged(benchmark::State& state) {
  Documents documents("settings");
  auto& defaults = platform::UserDefaults::standard();
  fillSettings(defaults, state.range(0));
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(std::filesystem::path(defaults.filePath())));
  int64_t volume = 0;
  for (auto _ : state) bench_support::kept(defaults.setInteger("Volume", ++volume % 100), "setting");
}
BENCHMARK(BM_SettingChanged)->ArgName("bytes")->Arg(2048)->Arg(200 * 1024)->Unit(benchmark::kMicrosecond);

// Twenty settings changed together: in one write (0), or each by its setter (1).
void BM_TwentySettingsChanged(benchmark::State& state) {
  Documents documents("settings");
  auto& defaults = platform::UserDefaults::standard();
  fillSettings(defaults);
  int64_t round = 0;
  for (auto _ : state) {
    ++round;
    if (state.range(0) == 0) {
      Json values = Json::object();
      for (int i = 0; i < 20; ++i) values["burst-" + std::to_string(i)] = round + i;
      bench_support::kept(defaults.setValues(values), "settings");
    } else {
      for (int i = 0; i < 20; ++i) bench_support::kept(defaults.setInteger("burst-" + std::to_string(i), round + i), "setting");
    }
  }
}
BENCHMARK(BM_TwentySettingsChanged)->ArgName("each")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
