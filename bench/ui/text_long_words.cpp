// SPDX-License-Identifier: GPL-3.0-or-later
// Breaking one word longer than a line into lines by the kit's one rule of
// breaking words (a hyphen between two letters wherever a line ends inside
// a word, no line beginning with a bare accent, joiners kept): wrapping it
// into lines of the phone's width at 17 points, for 1,000, 10,000 and
// 100,000 characters of Latin letters, of Latin letters with combining
// accents, and of Chinese. The cost grows with the length alone: each
// figure is about ten times the one before it. Built into bench_ui, whose
// main makes the QApplication.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/Font.h"

namespace {

// `count` characters cycling through `alphabet` (UTF-8, one character as
// the user sees it each entry), with no blank or punctuation between them.
std::string oneWord(const std::vector<std::string>& alphabet, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += alphabet[static_cast<size_t>(i) % alphabet.size()];
  return out;
}

const std::vector<std::string> kLatin = {"w", "o", "h", "n", "z", "i", "m", "e", "r", "f", "e", "r", "n",
                                         "s", "e", "h", "e", "r"};
// Letters carrying a combining accent (a letter and its mark are one
// character as the user sees it).
const std::vector<std::string> kAccented = {"e\u0301", "a\u0308", "o", "u\u0302", "n\u0303", "c\u0327", "i"};
const std::vector<std::string> kChinese = {"遥", "控", "器", "空", "调", "电", "视", "机", "顶", "盒"};

constexpr double kLineWidth = 335;

void BM_BreakLongWord(benchmark::State& state, const std::vector<std::string>* alphabet) {
  const std::string text = oneWord(*alphabet, static_cast<int>(state.range(0)));
  const ui::Font font = ui::Font::system(17);
  size_t lines = 0;
  for (auto _ : state) {
    auto wrapped = ui::wrapText(text, font, kLineWidth);
    lines = wrapped.size();
    benchmark::DoNotOptimize(wrapped);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(BM_BreakLongWord, latin, &kLatin)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BreakLongWord, accented, &kAccented)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BreakLongWord, chinese, &kChinese)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
