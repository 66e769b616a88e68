// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and text measuring. One fixed family (DejaVu Sans, WenQuanYi Micro
// Hei for Chinese glyphs, Noto Color Emoji for emoji) so that measured text
// is the same on every machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Geometry.h"

namespace ui {

struct Font {
  double pointSize = 17;
  bool bold = false;

  static Font system(double size) { return {size, false}; }
  static Font boldSystem(double size) { return {size, true}; }
  Font withSize(double size) const { return {size, bold}; }

  double ascender() const;
  double descender() const;  // positive, below the baseline
  double leading() const;
  // Height of one line: ascender + descender + leading.
  double lineHeight() const;

  bool operator==(const Font&) const = default;
};

// Width of one line of text, unwrapped.
double textWidth(const std::string& text, const Font& font);
// The width of the widest of `text`'s words (parts between blanks), whole
// points up; 0 for a text of blanks.
double widestWordWidth(const std::string& text, const Font& font);
// The text cut at the tail with "…" so that it fits `width` (unchanged when
// it fits): as much of its start as fits, whole characters as the user sees
// them. Never wider than `width`: empty where not even "…" fits.
std::string truncateTail(const std::string& text, const Font& font, double width);
// The text cut in the middle with "…" so that it fits `width`: as much of its
// start and of its end as fits, each whole characters as the user sees them,
// the larger half (by characters) from the start. Never wider than `width`:
// empty where not even "…" fits.
std::string truncateMiddle(const std::string& text, const Font& font, double width);
// The text cut once with "…" so that it fits `width`, keeping its end from the
// character at byte `keep` on: as much of its start as fits before the "…"
// ("Vid…1 rewind"); where that end alone does not fit behind a "…", as much
// of the end as fits ("…ewind"). Unchanged when it fits; never cut at both
// ends; whole characters as the user sees them; never wider than `width`:
// empty where not even "…" fits.
std::string truncateKeepingEnd(const std::string& text, const Font& font, double width, size_t keep);
// A line of a paragraph: its first character and its length (UTF-16 units,
// its trailing blanks included).
struct LineSpan {
  int start = 0;
  int length = 0;
  bool operator==(const LineSpan&) const = default;
};
// The places (UTF-16 offsets, ascending, the text's length last) where a line
// of `paragraph` may end by the rules of its language: ICU's line breaking,
// and where words are written without blanks between them (Chinese,
// Japanese, Thai, Lao, Khmer, Burmese) and in Korean only between words, as
// ICU's dictionaries find them; a Japanese particle or ending written in
// kana stays with the word before it.
std::vector<int> lineBreaks(const std::string& paragraph);
// `paragraph` (no line break in it) wrapped into `width` at those places,
// each line as long as fits. A word wider than a whole line alone is broken
// where ICU's line rules allow, else between two characters as the user
// sees them (grapheme clusters), never inside one.
std::vector<LineSpan> wrapLines(const std::string& paragraph, const Font& font, double width);
// How many lines `text` takes wrapped into `width` (explicit line breaks
// kept) when every line ends where a line may end, or nothing when a word is
// wider than `width` and would be broken inside.
std::optional<int> linesAtWords(const std::string& text, const Font& font, double width);
// The lines `text` takes when wrapped at words into `width` (explicit line
// breaks kept); with maxLines > 0 at most that many, the last one truncated
// at its tail when text remains.
std::vector<std::string> wrapText(const std::string& text, const Font& font, double width, int maxLines = 0);
// The bounding size of `text` drawn in `maxSize` from the line-fragment
// origin: wrapped to the maximum width, with the font's leading, as many
// lines as fit the maximum height (and maxLines when > 0), the last visible
// one truncated. Not rounded.
Size measureText(const std::string& text, const Font& font, Size maxSize, int maxLines = 0);

}  // namespace ui
