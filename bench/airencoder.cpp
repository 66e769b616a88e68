// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the air-conditioner encoder: every registered protocol over a fixed
// set of states, with the blob writer and cipher and without them, under
// every layout-picking press, and for the longest codes.
#include <benchmark/benchmark.h>

#include <vector>

#include "irengine/ac/AirEncoder.h"

namespace {

// On, cool, 26 degrees, auto fan, swing; then with the key of each case.
ir::air_state base(uint16_t protocol) {
  ir::air_state s;
  s.protocol = protocol;
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  s.wind_amount = 4;
  s.current_key = 811;
  return s;
}

std::vector<ir::air_state> states() {
  std::vector<ir::air_state> out;
  for (const ir::AirProtocol& p : ir::airProtocolRegistry().protocols()) {
    ir::air_state c26 = base(p.id);
    out.push_back(c26);
    ir::air_state off = c26;
    off.current_key = 800;
    off.power = 0;
    out.push_back(off);
    ir::air_state timer = c26;
    timer.current_key = 876;
    timer.timer = 1;
    timer.timer_value = 90;
    out.push_back(timer);
    ir::air_state quick = c26;
    quick.current_key = 882;
    out.push_back(quick);
  }
  return out;
}

void BM_EncodeAirState(benchmark::State& state) {
  const std::vector<ir::air_state> all = states();
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  uint32_t carrier = 0;
  for (auto _ : state) {
    for (const ir::air_state& s : all) benchmark::DoNotOptimize(ir::encode_air_state(s, carrier, timings, blob));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
  state.counters["protocols"] = static_cast<double>(ir::airProtocolRegistry().protocols().size());
}
BENCHMARK(BM_EncodeAirState);

void BM_AirTimingsOnly(benchmark::State& state) {
  const std::vector<ir::air_state> all = states();
  const ir::AirProtocolRegistry& registry = ir::airProtocolRegistry();
  ir::IrTimingArray timings;
  uint32_t carrier = 0;
  for (auto _ : state) {
    for (const ir::air_state& s : all)
      benchmark::DoNotOptimize(ir::air_write_timings(registry, s, carrier, timings));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_AirTimingsOnly);

// Every registered protocol under the presses that pick its irregular
// layouts: power on and off, quick cool, the timer on and off (12-byte and
// three-group codes), the swing key at wind_dir 0 and 1 (group layouts) and
// the sleep key (three- and six-frame codes).
std::vector<ir::air_state> everyPress() {
  struct Press {
    int16_t key;
    uint8_t power, windDir, sleep;
    int32_t minutes;
  };
  static constexpr Press kPresses[] = {{811, 1, 0, 0, 0},   {800, 0, 0, 0, 0}, {800, 1, 0, 0, 0},
                                       {882, 1, 0, 0, 0},   {876, 1, 0, 0, 90}, {876, 0, 0, 0, 600},
                                       {870, 1, 0, 0, 0},   {870, 1, 1, 0, 0}, {873, 1, 0, 1, 0}};
  std::vector<ir::air_state> out;
  for (const ir::AirProtocol& p : ir::airProtocolRegistry().protocols()) {
    for (const Press& press : kPresses) {
      ir::air_state s = base(p.id);
      s.current_key = press.key;
      s.power = press.power;
      s.wind_dir = press.windDir;
      s.sleep = press.sleep;
      s.timer_value = press.minutes;
      out.push_back(s);
    }
  }
  return out;
}

void BM_EncodeEveryPress(benchmark::State& state) {
  const std::vector<ir::air_state> all = everyPress();
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  uint32_t carrier = 0;
  for (auto _ : state) {
    for (const ir::air_state& s : all) benchmark::DoNotOptimize(ir::encode_air_state(s, carrier, timings, blob));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_EncodeEveryPress);

// The longest codes of the engine (583 to 595 entries): the cost of a code
// near the timing bound.
void BM_EncodeLongestCodes(benchmark::State& state) {
  std::vector<ir::air_state> all;
  for (uint16_t id : {689, 694, 735}) {
    ir::air_state s = base(id);
    s.current_key = 882;
    all.push_back(s);
  }
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  uint32_t carrier = 0;
  for (auto _ : state) {
    for (const ir::air_state& s : all) benchmark::DoNotOptimize(ir::encode_air_state(s, carrier, timings, blob));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_EncodeLongestCodes);

}  // namespace
