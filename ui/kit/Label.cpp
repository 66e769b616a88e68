// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Label.h"

#include <QFontMetricsF>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/kit/QtBridge.h"

namespace ui {

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
  if (text != text_) runs_.clear();
  text_ = text;
  update();
}

void Label::setFont(const Font& font) {
  font_ = font;
  update();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  update();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  update();
}

void Label::setNumberOfLines(int lines) {
  lines_ = std::max(0, lines);
  update();
}

void Label::setAdjustsFontSizeToFitWidth(bool value) {
  adjusts_ = value;
  update();
}

void Label::setMinimumScaleFactor(double value) {
  minScale_ = std::clamp(value, 0.0, 1.0);
  update();
}

void Label::setMinimumFontSize(double value) {
  minFontSize_ = std::max(0.0, value);
  update();
}

void Label::setHighlighted(bool h) {
  highlighted_ = h;
  update();
}

void Label::setHasWrittenMinimum(bool value) {
  writtenMinimum_ = value;
  update();
}

double Label::smallestPointSize() const {
  double minimum = font_.pointSize;
  if (minScale_ > 0) minimum = font_.pointSize * minScale_;
  else if (minFontSize_ > 0) minimum = std::min(font_.pointSize, minFontSize_);
  if (!writtenMinimum_) minimum = std::max(minimum, std::min(font_.pointSize, kReadableSmallest));
  return minimum;
}

Font Label::fittedFont() const {
  if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
  const double width = bounds().width();
  const double minimum = smallestPointSize();
  Font f = font_;
  // Whole-half-point steps down to the minimum.
  while (f.pointSize > minimum && textWidth(text_, f) > width) {
    f.pointSize = std::max(minimum, f.pointSize - 0.5);
  }
  return f;
}

std::vector<std::string> Label::drawnLines() const {
  if (text_.empty()) return {};
  if (usesLayout()) return layout()->lines();
  const Font f = fittedFont();
  const double lineHeight = f.lineHeight();
  int fit = lineHeight > 0 ? std::max(1, static_cast<int>(std::floor(bounds().height() / lineHeight + 1e-9))) : 1;
  if (lines_ > 0) fit = std::min(fit, lines_);
  return wrapText(text_, f, bounds().width(), fit);
}

Size Label::sizeThatFits(Size size) const {
  const double w = size.width > 0 ? size.width : 1e9;
  const Size s = measureText(text_, font_, Size{w, 0}, lines_);
  return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::setLineBreakMode(LineBreakMode mode) {
  breakMode_ = mode;
  setNeedsDisplay();
}

void Label::setRuns(std::vector<TextRun> runs) {
  runs_ = std::move(runs);
  setNeedsDisplay();
}

std::unique_ptr<TextLayout> Label::layout() const {
  return std::make_unique<TextLayout>(text_, font_, bounds().width(), breakMode_, lines_, bounds().height());
}

std::optional<int> Label::characterIndexAtPoint(Point p) const {
  if (text_.empty()) return std::nullopt;
  const Rect b = bounds();
  // The lines are centred vertically, as drawn.
  const auto l = layout();
  const double top = b.minY() + (b.height() - l->size().height) / 2;
  return l->characterIndexAt(Point{p.x - b.minX(), p.y - top});
}

void Label::draw(Painter& painter, const Rect&) {
  if (usesLayout()) {
    if (text_.empty()) return;
    const Color color = highlighted_ && !highlightedColor_.isClear() ? highlightedColor_ : textColor_;
    const Rect b = bounds();
    const auto l = layout();
    l->draw(painter, Point{b.minX(), b.minY() + (b.height() - l->size().height) / 2}, color, runs_);
    return;
  }
  const auto lines = drawnLines();
  if (lines.empty()) return;
  const Font f = fittedFont();
  const double lineHeight = f.lineHeight();
  const Rect b = bounds();
  const double total = lines.size() * lineHeight;
  double y = b.minY() + (b.height() - total) / 2;
  const Color color = highlighted_ && !highlightedColor_.isClear() ? highlightedColor_ : textColor_;
  for (const auto& line : lines) {
    painter.drawText(line, Rect(b.minX(), y, b.width(), lineHeight), f, color, alignment_, 1);
    y += lineHeight;
  }
}

double captionColumnWidth(const std::vector<LabelPtr>& captions, double minimum, double maximum) {
  double widest = 0;
  for (const auto& caption : captions)
    if (caption) widest = std::max(widest, std::ceil(textWidth(caption->text(), caption->font())));
  if (widest <= minimum) return minimum;
  return std::clamp(widest + 4, minimum, std::max(minimum, maximum));
}

std::optional<Font> fontForWordsInLines(const std::string& text, const Font& font, double smallest, double width,
                                        double height, int maxLines) {
  Font sized = font;
  for (double size = font.pointSize; size >= smallest - 1e-9; size -= 0.5) {
    sized.pointSize = size;
    const auto lines = linesAtWords(text, sized, width);
    if (lines && *lines <= maxLines && *lines * sized.lineHeight() <= height + 0.5) return sized;
  }
  return std::nullopt;
}

bool fitWordsInLines(Label& label, const Font& font, double smallest, double width, double height, int maxLines) {
  label.setNumberOfLines(maxLines);
  const auto fitted = fontForWordsInLines(label.text(), font, smallest, width, height, maxLines);
  Font sized = font;
  sized.pointSize = std::min(font.pointSize, smallest);
  label.setFont(fitted.value_or(sized));
  return fitted.has_value();
}

namespace {

// The places of a text up to which its breaks are weighed together, for the
// fewest and mildest over all its lines; a longer text is broken line by
// line (linesBreakingWordsWhereNeeded).
constexpr int kWeighedWholePlaces = 400;

// A sign after which a word may be broken where it must: a punctuation mark
// or a symbol ("TV/", "Wi-", "<<", "nell'"), but not one that opens a
// bracket or a quotation, which belongs to what follows it.
bool breaksAfterSign(QChar c) {
  if (c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote) return false;
  return c.isPunct() || c.isSymbol();
}

// The character a grapheme of `text` starting at `at` is built on.
char32_t baseCharacter(const QString& text, int at) {
  const QChar c = text.at(at);
  if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
    return QChar::surrogateToUcs4(c, text.at(at + 1));
  return c.unicode();
}

// A letter of an alphabet that writes capitals (Latin, Cyrillic, Greek,
// Armenian, Georgian): the scripts whose words a hyphen breaks. Scripts
// read a character or a syllable at a time (Chinese, Japanese, Korean,
// Thai) break between any two of them without one, as do those that do
// not hyphenate (Arabic, Hebrew, Devanagari).
bool isCasedLetter(char32_t c) { return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c); }

}  // namespace

std::optional<std::vector<std::string>> linesBreakingWordsWhereNeeded(const std::string& text, const Font& font,
                                                                      double width, int maxLines,
                                                                      WordBreaks inside) {
  const QString q = qt::str(text);
  if (q.isEmpty() || maxLines < 1 || q.contains(QLatin1Char('\n'))) return std::nullopt;
  // The places a line may end: between two characters as the user sees them.
  std::vector<int> at{0};
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, q);
  // A combining mark stays with what stands before it (a blank too), where
  // the desktop's tables would part them.
  const auto markAt = [&](qsizetype unit) {
    if (unit >= q.size()) return false;
    const auto kind = q.at(unit).category();
    return kind == QChar::Mark_NonSpacing || kind == QChar::Mark_SpacingCombining || kind == QChar::Mark_Enclosing;
  };
  for (qsizetype b = graphemes.toNextBoundary(); b > 0; b = graphemes.toNextBoundary())
    if (!markAt(b)) at.push_back(static_cast<int>(b));
  if (at.back() != q.size()) at.push_back(static_cast<int>(q.size()));
  const int places = static_cast<int>(at.size());
  // Whether the place is between two letters of an alphabet with capitals,
  // where a line ending there ends in a hyphen; and how many such letters
  // run back from it (the letters a break there leaves before it).
  std::vector<char> hyphenates(static_cast<size_t>(places), 0);
  std::vector<int> lettersBefore(static_cast<size_t>(places), 0);
  std::vector<char> cased(static_cast<size_t>(places), 0);  // the grapheme from the place on
  for (int i = 0; i + 1 < places; ++i) cased[i] = isCasedLetter(baseCharacter(q, at[i]));
  // An address (a web address, a mail address, a file path) is copied as
  // read: its letters take no hyphen, which would read as its own.
  for (int i = 0; i + 1 < places;) {
    if (q.at(at[i]).isSpace()) {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < places && !q.at(at[end]).isSpace()) ++end;
    const QString word = q.mid(at[i], at[end] - at[i]);
    if (word.contains(QLatin1String("://")) || word.contains(QLatin1Char('@')) || word.startsWith(QLatin1Char('/')) ||
        word.startsWith(QLatin1String("~/")) || word.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
      for (int k = i; k < end; ++k) cased[k] = 0;
    i = end;
  }
  for (int i = 1; i < places; ++i) lettersBefore[i] = cased[i - 1] ? lettersBefore[i - 1] + 1 : 0;
  std::vector<int> lettersAfter(static_cast<size_t>(places), 0);
  for (int i = places - 2; i >= 0; --i) lettersAfter[i] = cased[i] ? lettersAfter[i + 1] + 1 : 0;
  // What a break at each place costs: none where a line may end, a little
  // after a sign inside a word, more between two characters, and more again
  // where a hyphen leaves fewer than two letters before it or three after.
  const std::vector<int> words = lineBreaks(text);
  std::vector<int> cost(static_cast<size_t>(places), 2);
  for (int i = 1; i < places; ++i) {
    if (std::binary_search(words.begin(), words.end(), at[i])) {
      cost[i] = 0;
    } else if (breaksAfterSign(q.at(at[i] - 1)) && !q.at(at[i]).isSpace()) {
      cost[i] = 1;
    } else if (i < places - 1 && cased[i - 1] && cased[i]) {
      hyphenates[i] = 1;
      if (lettersBefore[i] < 2 || lettersAfter[i] < 3) cost[i] = 3;
    }
  }
  // A break dearer than the caller allows is no place to end a line.
  const int dearest = inside == WordBreaks::AfterSigns ? 1 : 3;
  const QFont qfont = qt::font(font);
  // A line's text without the blanks at its ends: a blank alone, not one
  // that carries a combining mark (a line never begins with a bare mark).
  const auto isMark = [&](int unit) {
    const auto kind = unit < q.size() ? q.at(unit).category() : QChar::Other_NotAssigned;
    return kind == QChar::Mark_NonSpacing || kind == QChar::Mark_SpacingCombining || kind == QChar::Mark_Enclosing;
  };
  const auto blankAlone = [&](int i) {
    return at[i + 1] - at[i] == 1 && q.at(at[i]).isSpace() && !isMark(at[i + 1]);
  };
  const auto part = [&](int from, int to) {
    while (from < to && blankAlone(from)) ++from;
    while (to > from && blankAlone(to - 1)) --to;
    return q.mid(at[from], at[to] - at[from]);
  };
  const auto line = [&](int from, int to) {
    QString text = part(from, to);
    if (to < places - 1 && hyphenates[to]) text += QLatin1Char('-');
    return text;
  };
  // Whether a line from `from` to `to` fits with its hyphen, measured once
  // for each pair (the lines weighed for each count of lines ask again).
  std::vector<std::vector<signed char>> fitting(static_cast<size_t>(places));
  const auto fits = [&](int from, int to) {
    auto& known = fitting[static_cast<size_t>(from)];
    const auto k = static_cast<size_t>(to - from);
    if (known.size() <= k) known.resize(k + 1, -1);
    if (known[k] < 0) known[k] = qt::advance(line(from, to), qfont) <= width ? 1 : 0;
    return known[k] == 1;
  };
  // Without the hyphen a line may end with: how far its text reaches.
  const auto fitsBare = [&](int from, int to) { return qt::advance(part(from, to), qfont) <= width; };
  // The furthest place a line from `from` may end at (a text is never
  // narrower than its start), or `from` where not even one character fits.
  std::vector<int> furthest(static_cast<size_t>(places), -1);
  const auto reach = [&](int from) {
    int& found = furthest[static_cast<size_t>(from)];
    if (found >= 0) return found;
    // Strides that double from `from` find a place out of reach first, so
    // that no text measured is much longer than a line.
    int low = from, high = places - 1;
    for (int stride = 1; low < high; stride *= 2) {
      const int probe = std::min(high, from + stride);
      if (!fitsBare(from, probe)) {
        high = probe - 1;
        break;
      }
      low = probe;
    }
    while (low < high) {
      const int middle = low + (high - low + 1) / 2;
      if (fitsBare(from, middle))
        low = middle;
      else
        high = middle - 1;
    }
    return found = low;
  };
  constexpr int kNone = std::numeric_limits<int>::max() / 2;
  // Whether a line from `from` may end at `to`: a break the caller allows,
  // whose hyphen fits on the line it ends.
  const auto mayEnd = [&](int from, int to) {
    if (to == places - 1) return true;
    return cost[to] <= dearest && !(hyphenates[to] && !fits(from, to));
  };
  const auto linesOf = [&](const std::vector<int>& ends) {
    std::vector<std::string> lines;
    for (int i = 0; const int j : ends) lines.push_back(qt::str(line(std::exchange(i, j), j)));
    return lines;
  };
  // A text of more places than a few lines hold is broken line by line, in
  // time that grows with its length alone: each line ends at the mildest
  // break within its reach (the furthest of equals); where that takes more
  // lines than are given, each ends at the furthest break it may (the
  // fewest lines there are). A shorter text is weighed whole below.
  if (places > kWeighedWholePlaces) {
    for (const bool fewest : {false, true}) {
      std::vector<int> ends;
      bool held = true;
      for (int i = 0; i < places - 1 && held;) {
        const int far = reach(i);
        int chosen = -1, chosenCost = kNone;
        if (far == places - 1) chosen = far;
        for (int j = far; chosen != far && j > i; --j) {
          const int c = cost[j];
          if (c >= chosenCost || !mayEnd(i, j)) continue;
          chosen = j;
          chosenCost = c;
          if (fewest || c == 0) break;
        }
        held = chosen > i && static_cast<int>(ends.size()) < maxLines;
        if (held) ends.push_back(i = chosen);
      }
      if (held) return linesOf(ends);
    }
    return std::nullopt;
  }
  // best[k][i]: the least cost of the text from place i on at most k lines.
  std::vector<std::vector<int>> best(static_cast<size_t>(maxLines) + 1,
                                     std::vector<int>(static_cast<size_t>(places), kNone));
  std::vector<std::vector<int>> next(best.size(), std::vector<int>(static_cast<size_t>(places), -1));
  for (int k = 1; k <= maxLines; ++k) {
    best[k][places - 1] = 0;
    for (int i = places - 2; i >= 0; --i) {
      const int far = reach(i);
      // The furthest end first: of breaks that cost the same, the longest line.
      for (int j = far; j > i; --j) {
        const int rest = j == places - 1 ? 0 : (k > 1 ? best[k - 1][j] : kNone);
        // The hyphen takes its room on the line it ends.
        if (rest >= kNone || !mayEnd(i, j)) continue;
        const int total = (j == places - 1 ? 0 : cost[j]) + rest;
        if (total < best[k][i]) {
          best[k][i] = total;
          next[k][i] = j;
        }
      }
    }
  }
  if (best[maxLines][0] >= kNone) return std::nullopt;
  std::vector<int> ends;
  for (int i = 0, k = maxLines; i < places - 1; --k) ends.push_back(i = next[k][i]);
  return linesOf(ends);
}

std::optional<SizedLines> sizedLinesBreakingWords(const std::string& text, const Font& font, double smallest,
                                                  double width, double height, int maxLines) {
  // The kind of break is weighed before the size: a word broken after its
  // sign at the smallest size reads better than one broken between two
  // letters at a larger size.
  for (const WordBreaks inside : {WordBreaks::AfterSigns, WordBreaks::AnyCharacter}) {
    for (double size = font.pointSize; size >= smallest - 1e-9; size -= 0.5) {
      const Font sized = font.withSize(size);
      const int fitting = std::min(maxLines, static_cast<int>(std::floor((height + 0.5) / sized.lineHeight())));
      if (fitting < 1) continue;
      if (auto lines = linesBreakingWordsWhereNeeded(text, sized, width, fitting, inside))
        return SizedLines{sized, *lines};
    }
  }
  return std::nullopt;
}

bool fitWholeOrCutInMiddle(Label& label, const std::string& text, const Font& font, double smallest, double width,
                           double height, int maxLines) {
  label.setText(text);
  // The largest size at which the lines hold it between words: one line,
  // or more where they hold it at a larger size than one line does.
  if (fitWordsInLines(label, font, smallest, width, height, std::max(1, maxLines))) return true;
  if (maxLines > 1) {
    if (auto sized = sizedLinesBreakingWords(text, font, smallest, width, height, maxLines)) {
      showOnLines(label, *sized);
      return true;
    }
  }
  showCutInMiddle(label, text, font, smallest, width);
  return false;
}

void showOnLines(Label& label, const SizedLines& sized) {
  std::string text;
  for (const std::string& line : sized.lines) text += (text.empty() ? "" : "\n") + line;
  label.setAdjustsFontSizeToFitWidth(false);
  label.setNumberOfLines(static_cast<int>(sized.lines.size()));
  label.setFont(sized.font);
  label.setText(text);
}

void showCutInMiddle(Label& label, const std::string& text, const Font& font, double smallest, double width) {
  Font small = font;
  small.pointSize = std::min(font.pointSize, smallest);
  label.setNumberOfLines(1);
  label.setFont(small);
  label.setText(truncateMiddle(text, small, width));
}

bool drawsWholeAtWords(const Label& label) {
  const std::string& text = label.text();
  // UTF-16 offsets, as lineBreaks gives them.
  const auto utf16 = [](std::string_view part) {
    size_t units = 0;
    for (const char c : part) {
      const auto u = static_cast<unsigned char>(c);
      if ((u & 0xC0) != 0x80) units += u >= 0xF0 ? 2 : 1;
    }
    return static_cast<int>(units);
  };
  const std::vector<std::string> drawn = label.drawnLines();
  size_t line = 0;
  // Each paragraph (a line break of the text ends one) on lines of its own,
  // each ending where a line may end.
  for (size_t from = 0; from <= text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(from, end - from);
    const std::vector<int> breaks = lineBreaks(paragraph);
    size_t at = 0;
    const auto blanks = [&] {
      while (at < paragraph.size() && (paragraph[at] == ' ' || paragraph[at] == '\t')) ++at;
    };
    blanks();
    while (at < paragraph.size()) {
      if (line >= drawn.size()) return false;
      const std::string& shown = drawn[line++];
      if (shown.empty() || paragraph.compare(at, shown.size(), shown) != 0) return false;
      at += shown.size();
      // A line ends after the blanks that follow it.
      blanks();
      if (at < paragraph.size() &&
          !std::binary_search(breaks.begin(), breaks.end(), utf16(std::string_view(paragraph).substr(0, at))))
        return false;
    }
    if (paragraph.empty()) ++line;  // an empty paragraph is an empty line
    if (end == text.size()) break;
    from = end + 1;
  }
  return line == drawn.size();
}

}  // namespace ui
