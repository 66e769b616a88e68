// SPDX-License-Identifier: GPL-3.0-or-later
// Row heights of the chat: measuring 1,000 text messages of mixed length in
// the bubble's font within 180 points of width, breaking at any character.
// Built into bench_ui, whose main makes the QApplication.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "family/screens/ChatViewCell.h"

namespace {

void BM_ChatTextRowHeights(benchmark::State& state) {
  std::vector<std::string> texts;
  const std::string words = "家里的空调开了吗 the remote is on the table 好的 ok see www.x.cn later ";
  for (int i = 0; i < 1000; ++i) {
    std::string t;
    for (int k = 0; k <= i % 12; ++k) t += words.substr(0, static_cast<size_t>(8 + (i * 7 + k * 13) % 60));
    texts.push_back(t);
  }
  for (auto _ : state) {
    double total = 0;
    for (const auto& t : texts) total += ChatViewTextCell::getHightOfCellViewWith(t);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_ChatTextRowHeights)->Unit(benchmark::kMillisecond);

// The row height of one long message of path-like words: every line of it
// is laid out, so that its bubble holds the whole text.
void BM_ChatLongTextRowHeight(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) text += "Hello /usr/local/share/very/long/path/to/the/chat/folder/";
  text.resize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ChatViewTextCell::getHightOfCellViewWith(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChatLongTextRowHeight)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
