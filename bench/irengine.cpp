// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the code cipher, the blob writer and reader, and generator draws.
#include <benchmark/benchmark.h>

#include <vector>

#include "irengine/CodeCipher.h"
#include "irengine/IrCodeBlob.h"

namespace {

Bytes plainOf(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 2 == 0 ? 0xA3 : 0x23);
  return b;
}

// Leader, `bits` data bits of 560 us marks with short or long spaces, a last mark.
std::vector<int32_t> frame(int bits) {
  std::vector<int32_t> v = {9000, -4500};
  for (int i = 0; i < bits; ++i) {
    v.push_back(560);
    v.push_back((i * 7) % 3 == 0 ? -1680 : -560);
  }
  v.push_back(560);
  return v;
}

void BM_BlobEncrypt(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Bytes buffer = plainOf(n);
  buffer.resize(n + 32);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::ir_blob_encrypt(buffer.data(), buffer.size(), n));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_BlobEncrypt)->Arg(16)->Arg(128)->Arg(1008);

void BM_BlobDecrypt(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const Bytes blob = *ir::engineCipher().blobEncrypt(plainOf(n));
  Bytes out(blob.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::ir_blob_decrypt(blob.data(), blob.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_BlobDecrypt)->Arg(16)->Arg(128)->Arg(1008);

// Argument: data bits of the frame (32 bits give the 67-entry frame, 296 the 595-entry one).
void BM_TimingsToBlob(benchmark::State& state) {
  const auto timings = frame(static_cast<int>(state.range(0)));
  ir::IrTimingArray array;
  for (int32_t v : timings) array.push(v);
  ir::IrBlobBuffer buffer;
  // The frame alternates already, so the writer's compaction leaves it as it is.
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::ir_timings_to_blob(array, buffer));
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = static_cast<double>(timings.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimingsToBlob)->Arg(32)->Arg(296);

void BM_BlobToTimings(benchmark::State& state) {
  const auto timings = frame(static_cast<int>(state.range(0)));
  const Bytes blob = *ir::timingsToBlob(timings);
  ir::IrTimingArray array;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ir::ir_blob_to_timings(blob, array));
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = static_cast<double>(timings.size());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(blob.size()));
}
BENCHMARK(BM_BlobToTimings)->Arg(32)->Arg(296);

// All threads draw from the engine's one instance, so the lock is contended.
void BM_GeneratorDraw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ir::ir_cipher_random());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneratorDraw)->Threads(1)->Threads(4);

}  // namespace
