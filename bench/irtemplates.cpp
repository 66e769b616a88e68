// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of frame expansion and blob writing, recognition over the built-in
// general table (made-up signals and a sample of the remote collection's
// codes) and over the air-conditioner table, and the key encoder.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "irengine/IrFrame.h"
#include "irengine/IrRecognise.h"
#include "irengine/KeyEncoder.h"
#include "irengine/ac/AirRegistry.h"
#include "tools/irdbgen/AirNaming.h"
#include "tools/irdbgen/IrDbGen.h"

namespace {

std::string bits(int n, uint32_t seed) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s.push_back(((seed >> 16) & 1) != 0 ? '1' : '0');
  }
  return s;
}

// Frames: 0 a template-2 frame (67 entries), 1 the longest production frame
// (308 raw bytes).
ir::IrFrame frameFor(int which) {
  if (which == 0) return ir::IrFrame(2, bits(32, 7));
  std::string raw;
  for (int i = 0; i < ir::kIrFrameMaxSymbols; ++i) raw.push_back(static_cast<char>(i % 2 == 0 ? 0x85 : 0x03));
  return ir::IrFrame(254, raw);
}

void BM_FrameExpand(benchmark::State& state) {
  const ir::IrFrame frame = frameFor(static_cast<int>(state.range(0)));
  ir::IrTimingArray timings;
  for (auto _ : state) {
    timings.clear();
    benchmark::DoNotOptimize(ir::ir_frame_expand(&frame, true, timings));
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = timings.count;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameExpand)->Arg(0)->Arg(1)->ArgName("frame");

void BM_FrameToBlob(benchmark::State& state) {
  const ir::IrFrame frame = frameFor(static_cast<int>(state.range(0)));
  ir::IrBlobBuffer blob;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::ir_frame_to_blob(&frame, blob));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameToBlob)->Arg(0)->Arg(1)->ArgName("frame");

// Signals: 0 template 2, 1 template 6, 2 template 160, 3 template 2 with
// every timing off by up to 15 %.
ir::IrTimingArray signalFor(int which) {
  ir::IrFrame frame = which == 1 ? ir::IrFrame(6, "1011001110001") : which == 2 ? ir::IrFrame(160, bits(12, 3))
                                                                               : ir::IrFrame(2, bits(32, 5));
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  const int len = ir::ir_frame_to_blob(&frame, timings, blob);
  ir::IrTimingArray decoded;
  ir::ir_blob_to_timings(*ir::ir_blob_data(blob, len), decoded);
  if (which == 3) {
    uint32_t seed = 99;
    for (int i = 0; i + 1 < decoded.count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int percent = static_cast<int>((seed >> 16) % 31) - 15;
      decoded.entries[static_cast<size_t>(i)] += decoded.entries[static_cast<size_t>(i)] * percent / 100;
    }
  }
  return decoded;
}

void BM_Recognise(benchmark::State& state) {
  const ir::IrTimingArray signal = signalFor(static_cast<int>(state.range(0)));
  const auto once = ir::ir_recognise_timings(signal, signal.count, false);
  state.counters["template"] = once ? once->templateId : -1;
  for (auto _ : state) {
    auto frame = ir::ir_recognise_timings(signal, signal.count, false);
    benchmark::DoNotOptimize(frame);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Recognise)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("signal");

// Every code with a mapped protocol in every tenth file of the collection,
// closed as the blob reader closes a signal.
const std::vector<ir::IrTimingArray>& collectionSample() {
  static const std::vector<ir::IrTimingArray> sample = [] {
    std::vector<ir::IrTimingArray> out;
    std::error_code ec;
    const std::vector<irdbgen::SourceFile> files = irdbgen::listSourceFiles(MORVEK_IRDB_SOURCE, ec);
    for (size_t i = 0; i < files.size(); i += 10) {
      std::ifstream in(files[i].path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (const irdbgen::SourceRemote& remote : irdbgen::scanRemotes(irdbgen::decodeFileText(text.str())))
        for (const irdbgen::SourceCode& code : remote.codes) {
          if (irdbgen::templatesForProtocol(code.protocol).empty()) continue;
          const auto pronto = irdbgen::parsePronto(code.ccf);
          if (pronto && !pronto->timings.empty()) out.push_back(irdbgen::closedSignal(pronto->timings));
        }
    }
    return out;
  }();
  return sample;
}

// Recognises every signal of `sample` per iteration, over the general or the
// air-conditioner table; "per code" is the mean time per code in seconds.
void recogniseSample(benchmark::State& state, const std::vector<ir::IrTimingArray>& sample, bool air) {
  for (auto _ : state)
    for (const ir::IrTimingArray& signal : sample) {
      auto frame = ir::ir_recognise_timings(signal, signal.count, air);
      benchmark::DoNotOptimize(frame);
    }
  state.counters["codes"] = static_cast<double>(sample.size());
  state.counters["per code"] = benchmark::Counter(static_cast<double>(sample.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sample.size()));
}

void BM_RecogniseCollectionSample(benchmark::State& state) {
  const std::vector<ir::IrTimingArray>& sample = collectionSample();
  if (sample.empty()) {
    state.SkipWithError("the remote collection is not there");
    return;
  }
  recogniseSample(state, sample, false);
}
BENCHMARK(BM_RecogniseCollectionSample)->Unit(benchmark::kMillisecond);

void BM_EncodeKey(benchmark::State& state) {
  const std::vector<ir::KeyRecord> records = {{static_cast<uint8_t>(state.range(0)), 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0}};
  const ir::KeyRecordTable table(records);
  ir::IrBlobBuffer blob;
  int carrier = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::encode_key(table, 0, carrier, 0, blob));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeKey)->Arg(1)->Arg(32)->ArgName("protocol");

// Learned air-conditioner codes: every protocol of the encoder in the three
// naming states, read back as the blob reader gives a learned signal.
const std::vector<ir::IrTimingArray>& airSample() {
  static const std::vector<ir::IrTimingArray> sample = [] {
    std::vector<ir::IrTimingArray> out;
    for (const uint16_t id : ir::kAirDispatchIds)
      for (const ir::air_state& s : irdbgen::airNamingStates(id)) {
        const auto blob = irdbgen::airCodeBlob(s);
        ir::IrTimingArray timings;
        if (blob && ir::ir_blob_to_timings(*blob, timings) > 0) out.push_back(timings);
      }
    return out;
  }();
  return sample;
}

// Over the air-conditioner table, beside the general figure of the
// collection sample.
void BM_RecogniseAirConditionerCode(benchmark::State& state) { recogniseSample(state, airSample(), true); }
BENCHMARK(BM_RecogniseAirConditionerCode)->Unit(benchmark::kMillisecond);

}  // namespace
