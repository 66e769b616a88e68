// SPDX-License-Identifier: GPL-3.0-or-later
// The notice cache's weighted pick over 1,000 stored banners (read from the
// user defaults, prune of the expired tenth, pick), and building the offer
// wall's signed query.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "account/MVDoVavUtil.h"
#include "account/MVNoticeMessage.h"
#include "account/OfferWallQuery.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/NetworkInterfaces.h"
#include "platform/UserDefaults.h"
#include "bench/Kept.h"

namespace {

using namespace std::chrono_literals;

constexpr int kNotices = 1000;

// Redirects the user defaults to a temporary folder named after the process, so that concurrent
// runs do not share stored notices. It must exist before anything is stored.
class Folder {
 public:
  Folder() : path_(std::filesystem::temp_directory_path() / ("morvek-bench-account-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    platform::UserDefaults::resetForTesting(path_.string());
  }
  ~Folder() {
    // With an error code the removal reports failure without throwing, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

// 1,000 banners of mixed types and levels; every tenth has expired.
Json storedNotices(Date now) {
  Json list = Json::array();
  for (int i = 0; i < kNotices; ++i) {
    MVNoticeMessage notice;
    notice._id = "n" + std::to_string(i);
    // Multiples of 3 get type 3, the others type 5: 334 and 666 notices. Of the 100 expired ones
    // 66 have type 5, so 600 unexpired notices of the requested type remain.
    notice._type = i % 3 == 0 ? 3 : 5;
    notice._level = 1 + i % 5;
    notice._begin = now - 24h;
    notice._end = i % 10 == 0 ? now - 1h : now + 24h;
    notice._img_url = "http://127.0.0.1/banner/" + std::to_string(i) + ".png";
    list.push_back(notice.toJsonObject());
  }
  return list;
}

void BM_RandomBannerOfOneThousand(benchmark::State& state) {
  Folder folder;
  auto clock = std::make_shared<platform::SettableClock>();
  platform::setCurrentClock(clock);
  int draw = 0;
  // A fixed sequence in 0 to 99 replaces chance, so runs are comparable: from 0 it gives 11, 18,
  // 77, 60.
  MVDoVavUtil::setDrawSource([&draw] { return (draw = (draw * 37 + 11) % 100); });
  const Json stored = storedNotices(clock->now());
  for (auto _ : state) {
    state.PauseTiming();
    // The pick prunes expired notices, so the full list is stored again before each pass, outside
    // the timed part.
    bench_support::kept(platform::UserDefaults::standard().setArray(MVDoVavUtil::kNoticeKey, stored), "notices");
    state.ResumeTiming();
    benchmark::DoNotOptimize(MVDoVavUtil::getRandomNoticeMessageOfType(5));
  }
  // The draw source refers to the local variable draw and must be removed before this function
  // returns.
  MVDoVavUtil::setDrawSource(nullptr);
  platform::setCurrentClock(nullptr);
}
BENCHMARK(BM_RandomBannerOfOneThousand)->Unit(benchmark::kMicrosecond);

void BM_SignedOfferWallQuery(benchmark::State& state) {
  platform::setDeviceFacts(std::make_shared<platform::SettableDeviceFacts>());
  platform::setNetworkInterfaces(std::make_shared<platform::SettableNetworkInterfaces>());
  // Collecting the values is timed together with building the query from them.
  for (auto _ : state) {
    const OfferWallValues values = OfferWallQuery::collect(123);
    benchmark::DoNotOptimize(OfferWallQuery::url("http://127.0.0.1/", values));
  }
  platform::setNetworkInterfaces(nullptr);
  platform::setDeviceFacts(nullptr);
}
BENCHMARK(BM_SignedOfferWallQuery);

}  // namespace
