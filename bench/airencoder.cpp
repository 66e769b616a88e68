// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the air-conditioner encoder: every registered protocol over a fixed
// set of states, with the blob writer and cipher and without them.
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

// Encodes per second of one family of long-lead frames (protocols 273 to 402),
// over the states above restricted to the family's ids.
struct LongLeadFamily {
  const char* name;
  std::vector<uint16_t> ids;
};

const std::vector<LongLeadFamily>& longLeadFamilies() {
  static const std::vector<LongLeadFamily> f = {
      {"key nibble 84 bits", {274, 275, 292, 370, 372, 375}},
      {"mode nibble", {273, 284, 285, 286, 363}},
      {"83 06 header", {281, 353, 354, 355}},
      {"AA five bytes", {298, 385, 386, 402}},
      {"6A nibble sum", {349, 376, 380}},
      {"C0 check", {365, 367}},
      {"88 MSB 28 bits", {394, 400}},
      {"single long-lead frames", {288, 299, 303, 321, 328, 336, 337, 341, 342, 346}},
  };
  return f;
}

void BM_EncodeLongLeadFamily(benchmark::State& state) {
  const LongLeadFamily& family = longLeadFamilies()[static_cast<size_t>(state.range(0))];
  std::vector<ir::air_state> all;
  for (const ir::air_state& s : states())
    for (uint16_t id : family.ids)
      if (s.protocol == id) all.push_back(s);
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
BENCHMARK(BM_EncodeLongLeadFamily)->DenseRange(0, 7);

// Encodes per second of the check-summed, complement-pair, repeated-frame and
// other-coding families (protocols 278 to 405), with the wind-direction press
// included so the 209/201-entry group codes are measured beside the
// 271-entry ones.
struct CheckedRepeatedFamily {
  const char* name;
  std::vector<uint16_t> ids;
};

const std::vector<CheckedRepeatedFamily>& checkedRepeatedFamilies() {
  static const std::vector<CheckedRepeatedFamily> f = {
      {"6-byte complement pairs", {278, 279, 283, 296, 309, 330, 352, 356, 358}},
      {"14 bytes 23 CB", {329, 339, 351, 357, 359, 379, 393, 398}},
      {"13/17 bytes nibble sum", {332, 350, 377, 404}},
      {"12 bytes AA", {291, 301, 373}},
      {"checked single frames", {310, 316, 323, 343, 396}},
      {"grouped 4-byte frames (271 entries)", {314, 319, 360, 362, 381}},
      {"4D with complements twice", {344, 348, 366, 388}},
      {"nibble pairs twice", {305, 306, 390}},
      {"52 bits short tail", {294, 335, 378, 387, 399}},
      {"five one-byte frames", {289, 369}},
      {"leadless frames", {320, 322, 340, 395}},
      {"bi-phase 391", {391}},
      {"MSB repeated/packed", {333, 397, 405}},
  };
  return f;
}

void BM_EncodeCheckedRepeatedFamily(benchmark::State& state) {
  const CheckedRepeatedFamily& family = checkedRepeatedFamilies()[static_cast<size_t>(state.range(0))];
  std::vector<ir::air_state> all;
  for (const ir::air_state& s : states())
    for (uint16_t id : family.ids)
      if (s.protocol == id) all.push_back(s);
  for (uint16_t id : family.ids)
    for (uint8_t dir : {0, 1}) {
      ir::air_state s = base(id);
      s.current_key = 870;
      s.wind_dir = dir;
      all.push_back(s);
    }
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
BENCHMARK(BM_EncodeCheckedRepeatedFamily)->DenseRange(0, 12);

// Encodes per second of the families of protocols 407 to 697, over the states
// above plus the wind-direction and timer presses those layouts depend on.
// 689 and 694 write the longest codes of the set (583 entries).
struct LateFamily {
  const char* name;
  std::vector<uint16_t> ids;
};

const std::vector<LateFamily>& lateFamilies() {
  static const std::vector<LateFamily> f = {
      {"14 bytes 23 CB 26 01", {435, 437, 447, 451, 487, 681}},
      {"17 bytes nibble sum - 8", {460, 692}},
      {"complement pairs", {449, 456, 471, 472, 479, 486, 532, 579, 679}},
      {"4D B2 twice", {482, 484, 485, 683, 684}},
      {"doubled-byte groups", {488, 490, 496}},
      {"popcount checks", {408, 476, 478, 480, 693}},
      {"0C .. AA frames", {432, 446}},
      {"long-space bit fields", {433, 434, 441}},
      {"6A nibble sums", {461, 464, 465, 466}},
      {"blocks with inner space and mark", {439, 440, 468}},
      {"twice-sent tail bits", {469, 470}},
      {"byte sums", {438, 448, 453, 454}},
      {"nibble checks", {442, 443, 444, 452, 474}},
      {"key-code frames", {457, 459, 467}},
      {"plain frames", {407, 436, 445, 473}},
      {"8-byte + 19-byte frames", {508, 509, 691}},
      {"35-bit + 32-bit frames", {680, 682}},
      {"full-state frames", {685, 686, 687, 688, 690, 695, 696, 697}},
      {"583-entry codes", {689, 694}},
      {"other singles", {491, 492, 493, 494, 497, 498, 499, 500, 501, 507}},
  };
  return f;
}

void BM_EncodeLateFamily(benchmark::State& state) {
  const LateFamily& family = lateFamilies()[static_cast<size_t>(state.range(0))];
  std::vector<ir::air_state> all;
  for (const ir::air_state& s : states())
    for (uint16_t id : family.ids)
      if (s.protocol == id) all.push_back(s);
  for (uint16_t id : family.ids) {
    for (uint8_t dir : {0, 1}) {
      ir::air_state s = base(id);
      s.current_key = 870;
      s.wind_dir = dir;
      all.push_back(s);
    }
    ir::air_state timer = base(id);
    timer.current_key = 876;
    timer.timer_value = 150;
    all.push_back(timer);
  }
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
BENCHMARK(BM_EncodeLateFamily)->DenseRange(0, 19);

}  // namespace
