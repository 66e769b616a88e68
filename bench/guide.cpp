// SPDX-License-Identifier: GPL-3.0-or-later
// The programme guide's logic: sorting a day of forecasts into the grid's
// categories, building the grid's sections from a day read as the cache
// holds it, and the channel configuration's alphabetical index
// (transliteration included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tv/ChannelIndex.h"
#include "tv/StationForecasts.h"

namespace {

const Date kNow = Date(std::chrono::seconds(1797076800));

const char* const kCodes[] = {"56", "76", "57", "60", "92", "93", "56,92", "76 57", "11", "60 93"};

// A day of forecasts as the guide server sends them ("pt"/"et" in ms).
Json dayJson(int count) {
  Json list = Json::array();
  const auto start = kNow - std::chrono::hours(12);
  for (int i = 0; i < count; ++i) {
    const auto pt = start + std::chrono::seconds(i * 17);
    const auto et = pt + std::chrono::minutes(30 + i % 90);
    list.push_back(Json{{"channel_id", i % 46 + 1},
                        {"pn", "节目 " + std::to_string(i)},
                        {"pp", kCodes[i % 10]},
                        {"pt", std::chrono::duration_cast<std::chrono::milliseconds>(pt.time_since_epoch()).count()},
                        {"et", std::chrono::duration_cast<std::chrono::milliseconds>(et.time_since_epoch()).count()}});
  }
  return list;
}

void BM_FilterForecasts(benchmark::State& state) {
  const auto day = MVTvForeNotice::objectsWithDictionaryArray(dayJson(5000));
  for (auto _ : state) {
    auto sorted = StationForecasts::filterForecasts(day, kNow);
    benchmark::DoNotOptimize(sorted);
  }
}
BENCHMARK(BM_FilterForecasts);

// From the cached objects to the sections: records made, then sorted.
void BM_GridSectionsFromADay(benchmark::State& state) {
  const Json day = dayJson(5000);
  for (auto _ : state) {
    const auto list = MVTvForeNotice::objectsWithDictionaryArray(day);
    auto sorted = StationForecasts::filterForecasts(list, kNow);
    benchmark::DoNotOptimize(sorted);
  }
}
BENCHMARK(BM_GridSectionsFromADay);

void BM_CreateIndex(benchmark::State& state) {
  const char* const names[] = {"CCTV-", "湖南卫视", "浙江卫视", "东方卫视", "北京卫视", "(新闻", "1频道", "凤凰中文"};
  std::unordered_map<int32_t, std::shared_ptr<MVTvChannel>> channels;
  std::vector<std::shared_ptr<MVChannelNum>> entries;
  for (int i = 0; i < 1000; ++i) {
    auto channel = std::make_shared<MVTvChannel>();
    channel->_id = i + 1;
    channel->_name = std::string(names[i % 8]) + std::to_string(i);
    channels[channel->_id] = channel;
    auto entry = std::make_shared<MVChannelNum>();
    entry->_channel_id = channel->_id;
    entry->_num = i;
    entries.push_back(entry);
  }
  const ChannelIndex::Lookup lookup = [&channels](int32_t id) -> std::shared_ptr<MVTvChannel> {
    auto it = channels.find(id);
    return it == channels.end() ? nullptr : it->second;
  };
  for (auto _ : state) {
    auto index = ChannelIndex::createIndex(entries, lookup);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_CreateIndex);

}  // namespace
