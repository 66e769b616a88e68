// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes per second of the 4D B2, complement-pair, FF 00 FF 00 and x x y y
// group families, each over its whole member list: the temperature key, the
// power keys, a quick key, the timer (the twelve-byte and three-group codes),
// the swing key with wind_dir 0 and 1 (the group layouts) and the sleep key
// (the three-frame and twelve-byte sleep codes).
#include <benchmark/benchmark.h>

#include <vector>

#include "irengine/ac/AirEncoder.h"

namespace {

struct Family {
  const char* name;
  std::vector<uint16_t> ids;
};

const std::vector<Family>& families() {
  static const std::vector<Family> f = {
      {"4D B2 twice", {27, 28, 344, 348, 366, 388, 482, 484, 485, 683, 684, 709, 710, 716, 717, 748, 755}},
      {"6/8-byte complement pairs", {1, 2, 3, 8, 12, 14, 206, 278, 279, 330, 449, 456, 471, 532, 579, 679}},
      {"complement pairs with 12-byte sleep and timer", {711, 712, 713, 749, 756}},
      {"12 bytes FF 00 FF 00", {227, 708, 766}},
      {"groups x x y y", {70, 71, 314, 319, 360, 362, 381, 488, 490, 496, 701, 715, 731}},
  };
  return f;
}

std::vector<ir::air_state> statesOf(const Family& family) {
  std::vector<ir::air_state> out;
  for (uint16_t id : family.ids) {
    ir::air_state base;
    base.protocol = id;
    base.power = 1;
    base.mode = 4;
    base.temp = 26;
    base.current_key = 811;
    struct Press {
      int16_t key;
      uint8_t power, windDir, sleep;
      int32_t minutes;
    };
    for (const Press& p : {Press{811, 1, 0, 0, 0}, Press{800, 0, 0, 0, 0}, Press{800, 1, 0, 0, 0},
                           Press{882, 1, 0, 0, 0}, Press{876, 1, 0, 0, 90}, Press{876, 0, 0, 0, 600},
                           Press{870, 1, 0, 0, 0}, Press{870, 1, 1, 0, 0}, Press{873, 1, 0, 1, 0}}) {
      ir::air_state s = base;
      s.current_key = p.key;
      s.power = p.power;
      s.wind_dir = p.windDir;
      s.sleep = p.sleep;
      s.timer_value = p.minutes;
      out.push_back(s);
    }
  }
  return out;
}

void BM_EncodeGroupFamily(benchmark::State& state) {
  const Family& family = families()[static_cast<size_t>(state.range(0))];
  const std::vector<ir::air_state> all = statesOf(family);
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  uint32_t carrier = 0;
  for (auto _ : state) {
    for (const ir::air_state& s : all) benchmark::DoNotOptimize(ir::encode_air_state(s, carrier, timings, blob));
    benchmark::ClobberMemory();
  }
  state.SetLabel(family.name);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_EncodeGroupFamily)->DenseRange(0, 4);

}  // namespace
