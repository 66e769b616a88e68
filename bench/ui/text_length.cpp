// SPDX-License-Identifier: GPL-3.0-or-later
// Laying out texts of 1,000, 10,000 and 100,000 characters in four shapes:
// path-like words ("/a " again and again, as a pasted list of folders),
// letters with no blank, chains of emoji sequences (a family of four joined
// by zero-width joiners, a flag, a thumb with its skin tone) and plain
// English sentences. Finding the places a line may end (lineBreaks) and
// wrapping into a line of the phone's width (wrapLines) grow with the
// length: ten times the text costs about ten times the time (the complexity
// line of each family reads N). Built into bench_ui, whose main makes the
// QApplication.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/Font.h"

namespace {

// Whole copies of `unit` until the text holds at least `count` characters
// (code points).
std::string repeated(const std::string& unit, int count) {
  int perUnit = 0;
  for (const char c : unit)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++perUnit;
  std::string out;
  for (int n = 0; n < count; n += perUnit) out += unit;
  return out;
}

const std::string kPath = "/a ";
const std::string kUnbroken = "abcdefghijklmnopqrstuvwxyz";
const std::string kEmoji = "👨‍👩‍👧‍👦🇩🇪👍🏽😀";
const std::string kPlain = "The remote in the living room turns the television on, and its volume keys work too. ";

constexpr double kLineWidth = 335;

void BM_LineBreaks(benchmark::State& state, const std::string* unit) {
  const std::string text = repeated(*unit, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto places = ui::lineBreaks(text);
    benchmark::DoNotOptimize(places);
  }
  state.SetComplexityN(state.range(0));
}

void BM_WrapLines(benchmark::State& state, const std::string* unit) {
  const std::string text = repeated(*unit, static_cast<int>(state.range(0)));
  const ui::Font font = ui::Font::system(17);
  for (auto _ : state) {
    auto lines = ui::wrapLines(text, font, kLineWidth);
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(state.range(0));
}

#define MORVEK_TEXT_LENGTH_BENCH(function, shape, unit)                                    \
  BENCHMARK_CAPTURE(function, shape, &(unit))                                              \
      ->RangeMultiplier(10)                                                                \
      ->Range(1000, 100000)                                                                \
      ->Unit(benchmark::kMillisecond)                                                      \
      ->Complexity(benchmark::oN)

MORVEK_TEXT_LENGTH_BENCH(BM_LineBreaks, paths, kPath);
MORVEK_TEXT_LENGTH_BENCH(BM_LineBreaks, unbroken, kUnbroken);
MORVEK_TEXT_LENGTH_BENCH(BM_LineBreaks, emoji, kEmoji);
MORVEK_TEXT_LENGTH_BENCH(BM_LineBreaks, plain, kPlain);
MORVEK_TEXT_LENGTH_BENCH(BM_WrapLines, paths, kPath);
MORVEK_TEXT_LENGTH_BENCH(BM_WrapLines, unbroken, kUnbroken);
MORVEK_TEXT_LENGTH_BENCH(BM_WrapLines, emoji, kEmoji);
MORVEK_TEXT_LENGTH_BENCH(BM_WrapLines, plain, kPlain);

}  // namespace
