// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's voice codec and link detection: encoding a 60 s recording from
// 48 kHz input (low-pass, decimation, AMR-NB 4.75 kbit/s) and decoding it
// back to 48 kHz stereo, as real-time factors (seconds of audio per second of
// work, in the "items per second" column divided by 48000); and finding the
// web links of a 10 KB text; and loading a chat of 1,000 stored messages
// page by page (30 a page), as the chat's load-more marker does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "family/MVIMDataManager.h"
#include "net/WebLinks.h"
#include "platform/AmrVoice.h"
#include "bench/Kept.h"

namespace {

std::vector<int16_t> speechLike48k(double seconds) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * 48000));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / 48000;
    out[i] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 220 * t) * (1 + std::sin(2 * std::numbers::pi * 3 * t)) +
                                  2000 * std::sin(2 * std::numbers::pi * 1330 * t));
  }
  return out;
}

void BM_AmrEncodeSixtySeconds(benchmark::State& state) {
  const auto input = speechLike48k(60);
  for (auto _ : state) {
    platform::amr::Decimator decimator;
    std::vector<int16_t> pcm8k;
    pcm8k.reserve(input.size() / 6);
    decimator.process(input.data(), input.size(), pcm8k);
    Bytes file = platform::amr::encodeFile(pcm8k);
    benchmark::DoNotOptimize(file);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_AmrEncodeSixtySeconds)->Unit(benchmark::kMillisecond);

void BM_AmrDecodeSixtySeconds(benchmark::State& state) {
  const auto input = speechLike48k(60);
  platform::amr::Decimator decimator;
  std::vector<int16_t> pcm8k;
  decimator.process(input.data(), input.size(), pcm8k);
  const Bytes file = platform::amr::encodeFile(pcm8k);
  for (auto _ : state) {
    auto out = platform::amr::toOutput(*platform::amr::decodeFile(file));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_AmrDecodeSixtySeconds)->Unit(benchmark::kMillisecond);

void BM_LinkDetectionTenKilobytes(benchmark::State& state) {
  std::string text;
  const std::string piece = "今天看了 https://example.com/a?b=1 和 www.x.cn，还有一些普通的文字 plain words here. ";
  while (text.size() < 10 * 1024) text += piece;
  for (auto _ : state) {
    auto links = weblinks::detect(text);
    benchmark::DoNotOptimize(links);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LinkDetectionTenKilobytes)->Unit(benchmark::kMicrosecond);

void BM_ChatPagesOfAThousandMessages(benchmark::State& state) {
  bench_support::Documents documents("chat");
  MVIMDataManager::resetForTesting();
  auto store = MVIMDataManager::sharedManager();
  for (int i = 0; i < 1000; ++i) {
    auto m = MVMessage::textMessageWithText("message " + std::to_string(i));
    m->_from = "ann";
    m->_to = "g42";
    m->_isGroup = true;
    m->_messageState = 2;
    m->_timestamp = 1700000000000ULL + static_cast<uint64_t>(i) * 1000;
    m->_messageId = "m" + std::to_string(i);
    bench_support::kept(store->saveInMessage(m), "message");
  }
  for (auto _ : state) {
    size_t loaded = store->loadMessageInSession("g42").size();
    for (int page = 1;; ++page) {
      const auto older = store->loadMessageInSession("g42", page);
      loaded += older.size();
      if (static_cast<int>(older.size()) < MVIMDataManager::kPageSize) break;
    }
    benchmark::DoNotOptimize(loaded);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  MVIMDataManager::resetForTesting();
}
BENCHMARK(BM_ChatPagesOfAThousandMessages)->Unit(benchmark::kMillisecond);

}  // namespace
