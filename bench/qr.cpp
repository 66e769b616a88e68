// SPDX-License-Identifier: GPL-3.0-or-later
// Reading codes: a 640 × 480 camera frame with the scan screen's crop and
// whole, a 1920 × 1080 picture, and the reader's turn of an RGBA frame into
// grey. Frames per second are the items per second.
#include <benchmark/benchmark.h>

#include "net/MVNetUtil.h"
#include "platform/QrDecoder.h"
#include "support/QrPictures.h"

namespace {

using namespace testing_support;

platform::GreyImage frameWithCode(int width, int height, int module) {
  const auto code = qrPicture(
      MVNetUtil::base64EncodeString(R"({"device_token":"t-1","code":"c-2","remote_id":"r-3","wifi_name":"Home"})"),
      module);
  return placed(code, width, height, (width - code.width) / 2, (height - code.height) / 2);
}

void decode(benchmark::State& state, int width, int height, int module, std::optional<platform::ScanCrop> crop) {
  const auto picture = frameWithCode(width, height, module);
  platform::QrDecoder decoder;
  for (auto _ : state) {
    auto symbols = decoder.decode(picture, crop);
    if (symbols.empty()) state.SkipWithError("no code found");
    benchmark::DoNotOptimize(symbols);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeCameraFrameWithCrop(benchmark::State& state) {
  decode(state, 640, 480, 3, platform::ScanCrop{0.25, 0.35, 0.5, 1.0 / 3});
}
BENCHMARK(BM_DecodeCameraFrameWithCrop);

void BM_DecodeCameraFrameWhole(benchmark::State& state) { decode(state, 640, 480, 3, std::nullopt); }
BENCHMARK(BM_DecodeCameraFrameWhole);

void BM_DecodePicture1080p(benchmark::State& state) { decode(state, 1920, 1080, 8, std::nullopt); }
BENCHMARK(BM_DecodePicture1080p);

void BM_GreyFromRgbaFrame(benchmark::State& state) {
  const Bytes rgba = rgbaOf(frameWithCode(640, 480, 3));
  for (auto _ : state) {
    auto grey = platform::greyFromRgba(640, 480, rgba);
    benchmark::DoNotOptimize(grey);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GreyFromRgbaFrame);

}  // namespace
