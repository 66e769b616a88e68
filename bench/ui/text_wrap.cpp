// SPDX-License-Identifier: GPL-3.0-or-later
// Laying out a text with no place to break a line in it: wrapping it into a
// line of the phone's width at 30 points, and fitting it (every size from 30
// points down to 12 tried, as a label's fitting does), for 1,000 and 10,000
// characters of Latin letters, digits, Thai and Chinese. The cost grows with
// the length: the second of each pair is about ten times the first. Built
// into bench_ui, whose main makes the QApplication.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/Font.h"
#include "ui/kit/Label.h"

namespace {

// `count` characters cycling through `alphabet` (UTF-8, one character each
// entry), with no blank or punctuation between them.
std::string unbroken(const std::vector<std::string>& alphabet, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += alphabet[static_cast<size_t>(i) % alphabet.size()];
  return out;
}

const std::vector<std::string> kLatin = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                         "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
const std::vector<std::string> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Consonants alone: no dictionary word, so no place between words either.
const std::vector<std::string> kThai = {"ก", "ข", "ค", "ง", "จ", "ฉ", "ช", "ซ", "ฌ", "ญ", "ฎ", "ฏ"};
const std::vector<std::string> kChinese = {"遥", "控", "器", "空", "调", "电", "视", "机", "顶", "盒"};

constexpr double kLineWidth = 335;

void BM_WrapUnbroken(benchmark::State& state, const std::vector<std::string>* alphabet) {
  const std::string text = unbroken(*alphabet, static_cast<int>(state.range(0)));
  const ui::Font font = ui::Font::system(30);
  for (auto _ : state) {
    auto lines = ui::wrapLines(text, font, kLineWidth);
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(state.range(0));
}

void BM_FitUnbroken(benchmark::State& state, const std::vector<std::string>* alphabet) {
  const std::string text = unbroken(*alphabet, static_cast<int>(state.range(0)));
  const ui::Font font = ui::Font::system(30);
  for (auto _ : state) {
    // No size keeps the words whole: every size is tried.
    auto fitted = ui::fontForWordsInLines(text, font, 12, kLineWidth, 1e6, 100000);
    benchmark::DoNotOptimize(fitted);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(BM_WrapUnbroken, latin, &kLatin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapUnbroken, digits, &kDigits)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapUnbroken, thai, &kThai)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapUnbroken, chinese, &kChinese)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitUnbroken, latin, &kLatin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitUnbroken, digits, &kDigits)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitUnbroken, thai, &kThai)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitUnbroken, chinese, &kChinese)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Breaking one word longer than a line into lines by the kit's one rule of
// breaking words (a hyphen between two letters wherever a line ends inside
// a word, no line beginning with a bare accent, joiners kept): wrapping it
// into lines of the phone's width at 17 points, for 1,000, 10,000 and
// 100,000 characters of Latin letters, of Latin letters with combining
// accents, and of Chinese. The cost grows with the length alone: each
// figure is about ten times the one before it.
const std::vector<std::string> kAccented = {"e\u0301", "a\u0308", "o", "u\u0302", "n\u0303", "c\u0327", "i"};

void BM_BreakLongWord(benchmark::State& state, const std::vector<std::string>* alphabet) {
  const std::string text = unbroken(*alphabet, static_cast<int>(state.range(0)));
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

BENCHMARK_CAPTURE(BM_BreakLongWord, latin, &kLatin)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BreakLongWord, accented, &kAccented)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BreakLongWord, chinese, &kChinese)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
