// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the pinyin transliteration over a list of brand-like names.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/MVStringUtil.h"

namespace {

// 2,000 short names such as "海尔空调", "格力 KFR-35" or "长虹电视机", made from
// brands, device words and model suffixes with a fixed seed.
std::vector<std::string> brandLikeNames() {
  static const std::vector<std::string> brands = {
      "海尔", "格力", "美的", "长虹", "创维", "海信", "康佳", "TCL", "三星", "索尼",
      "夏普", "松下", "飞利浦", "奥克斯", "志高", "小米", "乐视", "华为", "东芝", "日立"};
  static const std::vector<std::string> devices = {
      "电视", "空调", "机顶盒", "投影仪", "音响", "风扇", "热水器", "电视机", "空气净化器", "盒子"};
  static const std::vector<std::string> suffixes = {"", "", " KFR-35", " 2016", " Pro", "遥控器", " Ünï"};
  std::mt19937 random(2000);
  std::vector<std::string> names;
  names.reserve(2000);
  for (int i = 0; i < 2000; ++i) {
    names.push_back(brands[random() % brands.size()] + devices[random() % devices.size()] +
                    suffixes[random() % suffixes.size()]);
  }
  return names;
}

void BM_ToPinyin(benchmark::State& state) {
  const std::vector<std::string> names = brandLikeNames();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& name : names) {
      std::string latin = mvstring::toPinyin(name);
      bytes += latin.size();
      benchmark::DoNotOptimize(latin);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.size()));
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ToPinyin)->Unit(benchmark::kMillisecond);

}  // namespace
