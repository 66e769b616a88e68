// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a remote: a page of 30 candidates taken into a list of 1,000
// already listed (each candidate's power key moved first, ids compared
// ignoring case), a search answer of 1,000 rows read into records with the
// texts a row shows, and the brand list's index over 2,000 brands in a
// Chinese and an English interface. No store is registered for these, so
// nothing is loaded lazily. Built with Qt, the brand list's table is also
// loaded from a store holding those brands.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "finding/BrandIndex.h"
#include "finding/MatchSession.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"

namespace {

constexpr int kListed = 1000;
constexpr int kPage = 30;
constexpr int kKeysPerCandidate = 12;
constexpr int kPowerAt = 7;

std::string hexId(int n, bool upper) {
  char text[33];
  std::snprintf(text, sizeof text, upper ? "%08XABCDEF0123456789%07X" : "%08xabcdef0123456789%07x", n,
                n * 7);
  return text;
}

std::vector<std::shared_ptr<MVIrKey>> keysWithPowerAt(int position) {
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int k = 0; k < kKeysPerCandidate; ++k) {
    auto key = std::make_shared<MVIrKey>();
    key->_keyType = k == position ? 800 : 801 + k;
    keys.push_back(key);
  }
  return keys;
}

std::shared_ptr<MVRemote> candidate(int n, bool upper) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = hexId(n, upper);
  remote->setKeys(keysWithPowerAt(kPowerAt));
  return remote;
}

// A page of 30: a third of it already listed under upper-case ids, the rest new.
void BM_TakeInPageAgainstListed(benchmark::State& state) {
  std::vector<std::shared_ptr<MVRemote>> listed;
  for (int i = 0; i < kListed; ++i) listed.push_back(candidate(i, false));
  std::vector<std::shared_ptr<MVRemote>> page;
  for (int i = 0; i < kPage; ++i) page.push_back(i % 3 == 0 ? candidate(i * 30, true) : candidate(kListed + i, false));
  size_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = listed;
    for (const auto& remote : page) remote->setKeys(keysWithPowerAt(kPowerAt));
    state.ResumeTiming();
    added = MatchSession::takeInPage(list, page);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_TakeInPageAgainstListed);

Json searchAnswer(int rows) {
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) {
    list.push_back({{"id", hexId(i, false)},
                    {"name", "remote " + std::to_string(i)},
                    {"model_id", "8ac2a3d52ff64e1b8e6c7e9f0a1b2c3d"},
                    {"machine_id", "m" + std::to_string(i)},
                    {"author_id", "a" + std::to_string(i % 50)},
                    {"praise_times", i % 17},
                    {"machine",
                     {{"id", "m" + std::to_string(i)},
                      {"machineType", 1 + i % 11},
                      {"serialnumber", "KDL-" + std::to_string(i)},
                      {"brand_number", hexId(i % 40, false)},
                      {"brand", {{"brand_number", hexId(i % 40, false)}, {"brand_en", "Brand " + std::to_string(i % 40)}}}}},
                    {"author", {{"id", "a" + std::to_string(i % 50)}, {"nickName", "user " + std::to_string(i % 50)}}}});
  }
  return list;
}

// The rows of a search answer: records, then each row's name and type text.
void BM_SearchAnswerOfThousandRows(benchmark::State& state) {
  const Json answer = searchAnswer(kListed);
  size_t chars = 0;
  for (auto _ : state) {
    chars = 0;
    auto remotes = MVRemote::objectsWithDictionaryArray(answer);
    for (const auto& remote : remotes) {
      chars += remote->localeName().size();
      chars += MVRemoteUtil::localeMachineTypeName(remote->machine()->_machineType, remote->_model_id, std::nullopt)
                   .size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.counters["rows"] = kListed;
}
BENCHMARK(BM_SearchAnswerOfThousandRows)->Unit(benchmark::kMillisecond);

constexpr int kBrands = 2000;

// 2,000 TV brands as the store lists them: sorted by their Latin name, a
// tenth starting with a digit or a sign, the ten mainstream TV numbers among
// them.
std::vector<std::shared_ptr<MVBrand>> brandRows() {
  const auto& top = BrandIndex::getTopBrandList(1);
  std::vector<std::shared_ptr<MVBrand>> brands;
  for (int i = 0; i < kBrands; ++i) {
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = static_cast<size_t>(i) < top.size() ? top[static_cast<size_t>(i)] : hexId(i, false);
    std::string latin;
    if (i % 20 == 0) {
      latin = std::to_string(i);
    } else if (i % 20 == 1) {
      latin = "@brand" + std::to_string(i);
    } else {
      latin = std::string(1, static_cast<char>('a' + i % 26)) + "brand" + std::to_string(i);
    }
    brand->_pinyin = latin;
    brand->_brand_en = latin;
    brand->_brand_cn = "品牌" + std::to_string(i);
    brand->_remarks = "tv";
    brands.push_back(brand);
  }
  std::sort(brands.begin(), brands.end(), [](const auto& a, const auto& b) { return *a->_pinyin < *b->_pinyin; });
  return brands;
}

// Building the index: the mainstream brands picked out (Chinese only), the
// pseudo-rows and the sections; arg 0 is the interface language.
void BM_BrandIndexOfTwoThousand(benchmark::State& state) {
  const auto lang = static_cast<int32_t>(state.range(0));
  const auto brands = brandRows();
  BrandIndex index;
  for (auto _ : state) {
    auto mainstream = BrandIndex::filterTopBrand(brands, 1, lang);
    index.createTableIndex(brands, mainstream, lang);
    benchmark::DoNotOptimize(index.indexKeyArray().data());
  }
  state.counters["sections"] = index.numberOfSections();
  state.counters["rows"] = static_cast<double>(index.brandList().size());
}
BENCHMARK(BM_BrandIndexOfTwoThousand)->ArgName("lang")->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

#if MORVEK_BENCH_FINDING_WITH_QT

#include <QApplication>

#include "bench/BenchDocuments.h"
#include "finding/screens/BrandListTableViewController.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "store/MVSQLiteDatabase.h"
#include "ui/kit/Animator.h"

namespace {

// The screens need an application object and a main queue; both are made
// on first use and kept for the program's life.
void ensureQt() {
  static bool made = false;
  if (made) return;
  made = true;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench_finding";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  platform::setMainQueue(std::make_shared<platform::ManualRunLoop>());
  ui::Animator::setInterpolationEnabled(false);
}

// The brand list opened on a phone-sized view: the store's 2,000 TV brands
// read, indexed, and a screenful of cells made; arg 0 is the interface
// language.
void BM_BrandListTableLoaded(benchmark::State& state) {
  ensureQt();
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
    for (const auto& brand : brandRows()) store->saveBrand(brand, 1);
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

}  // namespace

#endif
