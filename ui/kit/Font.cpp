// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Font.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "ui/kit/Label.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace qt {

QFont font(const Font& f) {
  QFont q;
  // Emoji (and their sequences) that neither has come from the colour emoji
  // font of the package list rather than from whatever font a machine has.
  q.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
                            QStringLiteral("Noto Color Emoji")});
  q.setStyleHint(QFont::SansSerif);
  // Sizes are in points of the phone screen, which are logical pixels here.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSize))));
  q.setBold(f.bold);
  q.setKerning(true);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

QFont emojiFont(const QFont& font) {
  QFont e = font;
  e.setFamilies(QStringList{QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans"),
                            QStringLiteral("WenQuanYi Micro Hei")});
  e.setBold(false);
  return e;
}

}  // namespace qt

namespace {

QFontMetricsF metrics(const Font& f) { return QFontMetricsF(qt::font(f)); }

// ICU's break iterators of the root locale (the rules and dictionaries go by
// script), one of each kind per thread: an iterator holds its text.
enum class BreakKind { Line, Word, Character };
icu::BreakIterator* breakIterator(BreakKind kind) {
  thread_local std::unique_ptr<icu::BreakIterator> iterators[3];
  auto& it = iterators[static_cast<int>(kind)];
  if (!it) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& root = icu::Locale::getRoot();
    it.reset(kind == BreakKind::Line   ? icu::BreakIterator::createLineInstance(root, status)
             : kind == BreakKind::Word ? icu::BreakIterator::createWordInstance(root, status)
                                       : icu::BreakIterator::createCharacterInstance(root, status));
    if (U_FAILURE(status)) it.reset();
  }
  return it.get();
}

icu::UnicodeString icuText(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// The boundaries inside `text` and its end (not its start), ascending.
std::vector<int> boundaries(BreakKind kind, const icu::UnicodeString& text) {
  std::vector<int> out;
  icu::BreakIterator* it = breakIterator(kind);
  if (!it) {
    // Without ICU's data every character boundary is one.
    for (int32_t i = 1; i <= text.length(); ++i)
      if (i == text.length() || !U16_IS_TRAIL(text.charAt(i))) out.push_back(i);
    return out;
  }
  it->setText(text);
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(b);
  // The iterator keeps a reference to its text: it is left on a text that
  // outlives it, not on the caller's nor on a temporary.
  static const icu::UnicodeString kNoText;
  it->setText(kNoText);
  return out;
}

// A character of a script written without blanks between its words, or of
// Korean, whose words a line keeps whole.
bool keepsWordsWithoutBlanks(UChar32 c) {
  // None of these scripts has a character before Thai's.
  if (c < 0x0E00) return false;
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return true;
    default:
      // The prolonged sound mark and the iteration marks of Japanese.
      return (c >= 0x3005 && c <= 0x3007) || c == 0x30FC || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
  }
}

bool isHiragana(UChar32 c) { return (c >= 0x3041 && c <= 0x309F) || c == 0x30FC; }

bool isHan(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN;
}

bool hasKana(const icu::UnicodeString& text) {
  const int32_t n = text.length();
  for (int32_t i = 0; i < n; ++i) {
    // Kana start at U+3040; a surrogate pair is read whole.
    const UChar unit = text.charAt(i);
    if (unit < 0x3040) continue;
    const UChar32 c = text.char32At(i);
    if (U_IS_SUPPLEMENTARY(c)) ++i;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) return true;
  }
  return false;
}

// A file path (a word starting with "/" or "~/", also inside an opening
// bracket or quote) is read by its folders: a line of it ends right after a
// "/" of a folder's name, nowhere else (not at its hyphens, nor after the
// leading "/" or "~/" alone, which would leave the path's start on a line
// of its own). `places` is ascending; one pass over it and the text.
void breakPathsAfterSlashes(const icu::UnicodeString& text, std::vector<int>& places) {
  const int32_t n = text.length();
  std::vector<int> out;
  size_t kept = 0;  // places[0, kept) are decided
  bool changed = false;
  for (int32_t start = 0; start < n;) {
    if (u_isUWhiteSpace(text.charAt(start))) {
      ++start;
      continue;
    }
    int32_t end = start;
    while (end < n && !u_isUWhiteSpace(text.charAt(end))) ++end;
    int32_t from = start;
    while (from < end && text.charAt(from) != u'/' && text.charAt(from) != u'~' && u_ispunct(text.charAt(from))) ++from;
    const bool path = from < end && (text.charAt(from) == u'/' ||
                                     (text.charAt(from) == u'~' && from + 1 < end && text.charAt(from + 1) == u'/'));
    if (path) {
      if (!changed) out.reserve(places.size());
      changed = true;
      // The places up to the path's start stay.
      while (kept < places.size() && places[kept] <= start) out.push_back(places[kept++]);
      // A line may end before the path (the line rules keep a "/" with the
      // word before it, even across a blank).
      if (start > 0 && (out.empty() || out.back() != start)) out.push_back(start);
      // Inside the path, only after a "/" that follows the first folder's
      // name.
      while (kept < places.size() && places[kept] < end) ++kept;
      const int32_t first = from + (text.charAt(from) == u'~' ? 2 : 1) + 1;
      for (int32_t i = first; i < end; ++i)
        if (text.charAt(i - 1) == u'/') out.push_back(i);
    }
    start = end;
  }
  if (!changed) return;
  out.insert(out.end(), places.begin() + static_cast<std::ptrdiff_t>(kept), places.end());
  places = std::move(out);
}

// A character that joins no neighbour into one cluster (a letter, digit,
// blank, punctuation or ideograph, or a control): a cluster ends on both
// sides of it unless the other side's character joins it (a mark, a joiner,
// a Hangul jamo, a regional indicator...).
bool joinsNoCluster(UChar32 c) {
  if (c >= 0x20 && c < 0x7F) return true;
  const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
  return kind == U_GCB_OTHER || kind == U_GCB_CONTROL || kind == U_GCB_LF;
}

// Of `places` (ascending, inside the text), those where what a reader sees as
// one character (a grapheme cluster) ends: ICU's line rules allow a break
// between a blank and a combining mark after it, which belong together.
// Only a place beside a character that may join a cluster asks ICU.
std::vector<int> onClusterBoundaries(std::vector<int> places, const icu::UnicodeString& text) {
  icu::BreakIterator* graphemes = nullptr;
  bool ready = false;
  std::erase_if(places, [&](int p) {
    if (joinsNoCluster(text.char32At(p - 1)) && joinsNoCluster(text.char32At(p))) return false;
    if (!ready) {
      ready = true;
      graphemes = breakIterator(BreakKind::Character);
      if (graphemes) graphemes->setText(text);
    }
    // Without ICU's data every character boundary is one.
    if (!graphemes) return U16_IS_TRAIL(text.charAt(p)) != 0;
    return !graphemes->isBoundary(p);
  });
  if (graphemes) {
    // Left on a text that outlives it (see boundaries()).
    static const icu::UnicodeString kNoText;
    graphemes->setText(kNoText);
  }
  return places;
}

std::vector<int> lineBreaksOf(const icu::UnicodeString& text) {
  const std::vector<int> line = boundaries(BreakKind::Line, text);
  // The word boundaries, found when a place beside a script written without
  // blanks first needs them.
  std::vector<int> word;
  bool wordsFound = false;
  bool japanese = false;
  std::vector<int> out;
  out.reserve(line.size());
  size_t w = 0;
  for (const int p : line) {
    if (p >= text.length()) break;
    const UChar32 before = text.char32At(p - 1);
    const UChar32 after = text.char32At(p);
    if (keepsWordsWithoutBlanks(before) || keepsWordsWithoutBlanks(after)) {
      if (!wordsFound) {
        wordsFound = true;
        word = boundaries(BreakKind::Word, text);
        japanese = hasKana(text);
      }
      while (w < word.size() && word[w] < p) ++w;
      const bool wordBoundary = w < word.size() && word[w] == p;
      if (!wordBoundary) continue;
      // A word of kana alone after a word (a particle, an ending) goes with it.
      const int next = w + 1 < word.size() ? word[w + 1] : static_cast<int>(text.length());
      bool kana = !u_isUWhiteSpace(before) && !u_ispunct(before);
      for (int i = p; i < next && kana; i = text.moveIndex32(i, 1)) kana = isHiragana(text.char32At(i));
      if (kana) continue;
      // In Japanese, one kanji (and its kana ending) after a kanji word or a
      // number is the compound's last part or the number's counter: 送信機,
      // 受信済み, 18件.
      if (japanese && (isHan(before) || u_isdigit(before)) && isHan(after)) {
        bool suffix = true;
        for (int i = text.moveIndex32(p, 1); i < next && suffix; i = text.moveIndex32(i, 1))
          suffix = isHiragana(text.char32At(i));
        if (suffix) continue;
      }
    }
    out.push_back(p);
  }
  breakPathsAfterSlashes(text, out);
  out = onClusterBoundaries(std::move(out), text);
  out.push_back(text.length());
  return out;
}

}  // namespace

std::vector<int> lineBreaks(const std::string& paragraph) { return lineBreaksOf(icuText(qt::str(paragraph))); }

namespace qt {

namespace {

// The clusters of `text` that show as emoji (see emojiRanges), one range
// each.
std::vector<EmojiRange> emojiClusters(const QString& text) {
  // Every emoji character and every unit asking for one lies at U+203C
  // (‼) or above: most texts need no cluster pass.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x203C; })) return {};
  const icu::UnicodeString u = icuText(text);
  std::vector<EmojiRange> out;
  int start = 0;
  for (const int end : boundaries(BreakKind::Character, u)) {
    const UChar32 first = u.char32At(start);
    bool emoji = u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION);
    bool text = false;
    if (u_hasBinaryProperty(first, UCHAR_EMOJI)) {
      for (int i = u.moveIndex32(start, 1); i < end; i = u.moveIndex32(i, 1)) {
        const UChar32 c = u.char32At(i);
        if (c == 0xFE0E) text = true;
        if (c == 0xFE0F || c == 0x20E3 || c == 0x200D || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER)) emoji = true;
      }
    }
    if (emoji && !text) out.push_back({start, end - start});
    start = end;
  }
  return out;
}

// The width of one emoji cluster in the colour emoji font. The font's
// glyphs are pictures that the font engine decodes to find a width: each
// cluster is measured once per size.
double emojiWidth(const QString& cluster, const QFont& emoji) {
  thread_local QHash<QString, double> widths;
  // A size and weight apart from the cluster (no emoji holds a tab).
  const QString key = QString::number(emoji.pixelSize()) + (emoji.bold() ? u'b' : u'\t') + cluster;
  if (const auto it = widths.constFind(key); it != widths.constEnd()) return *it;
  if (widths.size() > 4096) widths.clear();
  const double width = QFontMetricsF(emoji).horizontalAdvance(cluster);
  widths.insert(key, width);
  return width;
}

// Widths of parts of one text in one font, its emoji clusters found once
// and measured in the colour emoji font.
class PartWidths {
 public:
  PartWidths(const QString& text, const QFont& font)
      : text_(text), font_(font), metrics_(font), emoji_(emojiClusters(text)) {}

  // The width of [from, to).
  double operator()(int from, int to) {
    if (emoji_.empty()) return metrics_.horizontalAdvance(text_.mid(from, to - from));
    if (!emojiFont_) emojiFont_ = emojiFont(font_);
    double width = 0;
    int at = from;
    auto r = std::lower_bound(emoji_.begin(), emoji_.end(), from,
                              [](const EmojiRange& e, int p) { return e.start + e.length <= p; });
    for (; r != emoji_.end() && r->start < to; ++r) {
      const int a = std::max(r->start, from), b = std::min(r->start + r->length, to);
      if (a > at) width += metrics_.horizontalAdvance(text_.mid(at, a - at));
      // A probe may end inside a cluster: that part is measured (and kept) alike.
      width += emojiWidth(text_.mid(a, b - a), *emojiFont_);
      at = b;
    }
    if (at < to) width += metrics_.horizontalAdvance(text_.mid(at, to - at));
    return width;
  }

 private:
  const QString& text_;
  QFont font_;
  QFontMetricsF metrics_;
  std::vector<EmojiRange> emoji_;
  std::optional<QFont> emojiFont_;
};

}  // namespace

std::vector<EmojiRange> emojiRanges(const QString& text) {
  std::vector<EmojiRange> out;
  for (const EmojiRange& r : emojiClusters(text)) {
    if (!out.empty() && out.back().start + out.back().length == r.start)
      out.back().length += r.length;
    else
      out.push_back(r);
  }
  return out;
}

double advance(const QString& text, const QFont& font) {
  return PartWidths(text, font)(0, static_cast<int>(text.size()));
}

QList<QTextLayout::FormatRange> emojiFormats(const QString& text, const QFont& font) {
  QList<QTextLayout::FormatRange> formats;
  for (const EmojiRange& r : emojiRanges(text)) {
    QTextLayout::FormatRange f;
    f.start = r.start;
    f.length = r.length;
    f.format.setFont(emojiFont(font));
    formats.push_back(f);
  }
  return formats;
}

std::vector<LineSpan> wrapLines(const QString& paragraph, const QFont& font, double width) {
  const int n = static_cast<int>(paragraph.size());
  if (n == 0) return {};
  if (width <= 0) return {{0, n}};
  // Whether [from, to) without its trailing blanks fits the line.
  PartWidths widthOf(paragraph, font);
  auto fits = [&](int from, int to) {
    while (to > from && paragraph.at(to - 1).isSpace()) --to;
    return widthOf(from, to) <= width;
  };
  const icu::UnicodeString text = icuText(paragraph);
  const std::vector<int> breaks = lineBreaksOf(text);
  // Where the line rules and the graphemes allow a break, found once, when a
  // word wider than a line first needs them.
  std::vector<int> ruleBreaks, graphemes;
  // A text is never narrower than its beginning, so a line's end is searched
  // by halves below a length from `start` found by doubling that no longer
  // fits (n + 1: none): a line costs a few measures of about its own length,
  // never one of the whole rest of the paragraph.
  auto firstOver = [&](int start) {
    for (int step = 16; start + step < n; step *= 2) {
      int probe = start + step;
      if (paragraph.at(probe).isLowSurrogate()) ++probe;
      if (probe < n && !fits(start, probe)) return probe;
    }
    return n + 1;
  };
  // The furthest of `places` after `start` up to `limit` where [start, place)
  // fits, or -1; none from `over` on fits.
  auto furthestFitting = [&](const std::vector<int>& places, int start, int limit, int over) {
    const auto first = std::upper_bound(places.begin(), places.end(), start);
    auto low = first, high = std::lower_bound(first, places.end(), std::min(over, limit + 1));
    // Every place before `low` fits, none from `high` on.
    while (low < high) {
      const auto middle = low + (high - low) / 2;
      if (fits(start, *middle))
        low = middle + 1;
      else
        high = middle;
    }
    return low == first ? -1 : *(low - 1);
  };
  std::vector<LineSpan> lines;
  int start = 0;
  while (start < n) {
    const int over = firstOver(start);
    int end = furthestFitting(breaks, start, n, over);
    if (end < 0) {
      // The word is wider than a line: broken where the line rules allow,
      // else between graphemes (at least one a line).
      const int wordEnd = *std::upper_bound(breaks.begin(), breaks.end(), start);
      if (ruleBreaks.empty()) ruleBreaks = onClusterBoundaries(boundaries(BreakKind::Line, text), text);
      end = furthestFitting(ruleBreaks, start, wordEnd, over);
      if (end < 0) {
        if (graphemes.empty()) graphemes = boundaries(BreakKind::Character, text);
        end = furthestFitting(graphemes, start, wordEnd, over);
        if (end < 0) end = *std::upper_bound(graphemes.begin(), graphemes.end(), start);
      }
    }
    lines.push_back({start, end - start});
    start = end;
  }
  return lines;
}

}  // namespace qt

std::vector<LineSpan> wrapLines(const std::string& paragraph, const Font& font, double width) {
  return qt::wrapLines(qt::str(paragraph), qt::font(font), width);
}

std::optional<int> linesAtWords(const std::string& text, const Font& font, double width) {
  const QFont qfont = qt::font(font);
  int count = 0;
  for (const QString& paragraph : qt::str(text).split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty() || qt::advance(paragraph, qfont) <= width) {
      ++count;
      continue;
    }
    const std::vector<int> breaks = lineBreaksOf(icuText(paragraph));
    for (const LineSpan& line : qt::wrapLines(paragraph, qfont, std::max(1.0, width))) {
      if (!std::binary_search(breaks.begin(), breaks.end(), line.start + line.length)) return std::nullopt;
      ++count;
    }
  }
  return count;
}

double Font::ascender() const { return metrics(*this).ascent(); }
double Font::descender() const { return metrics(*this).descent(); }
double Font::leading() const { return std::max(0.0, metrics(*this).leading()); }
double Font::lineHeight() const {
  const QFontMetricsF m = metrics(*this);
  return m.ascent() + m.descent() + std::max(0.0, m.leading());
}

double textWidth(const std::string& text, const Font& font) { return qt::advance(qt::str(text), qt::font(font)); }

double widestWordWidth(const std::string& text, const Font& font) {
  // The words as the lines are broken: the parts between two places where
  // a line may end (a blank before a colon, as French writes it, joins the
  // colon to the word before), without the blanks that end them (those
  // that begin a paragraph take their room on its first line).
  const QFont qfont = qt::font(font);
  double widest = 0;
  for (const QString& paragraph : qt::str(text).split(QLatin1Char('\n'))) {
    int from = 0;
    for (const int to : lineBreaksOf(icuText(paragraph))) {
      int end = to;
      while (end > from && paragraph.at(end - 1).isSpace()) --end;
      if (end > from) widest = std::max(widest, std::ceil(qt::advance(paragraph.mid(from, end - from), qfont)));
      from = to;
    }
  }
  return widest;
}

namespace {

// The text cut with "…" so that it fits `width`, unchanged when it fits:
// as many characters as the user sees them as fit, from the start alone
// (`middle` false) or from both ends, the larger half from the start. Never
// wider than `width` (nothing at all where not even "…" fits), and never
// cut inside a character.
std::string cutToFit(const std::string& text, const Font& font, double width, bool middle) {
  const QFont qf = qt::font(font);
  const QString q = qt::str(text);
  if (qt::advance(q, qf) <= width) return text;
  std::vector<int> bounds = boundaries(BreakKind::Character, icuText(q));
  bounds.insert(bounds.begin(), 0);
  const int clusters = static_cast<int>(bounds.size()) - 1;
  const QString ellipsis(QChar(0x2026));
  const auto shown = [&](int kept) {
    const int head = middle ? (kept + 1) / 2 : kept, tail = kept - head;
    return q.left(bounds[head]) + ellipsis + q.mid(bounds[clusters - tail]);
  };
  // Measured whole, as drawn (shaping joins the parts), searched by halves
  // for the most characters whose cut fits; the width answered with is
  // checked, whatever shaping did to the halving.
  int low = 0, high = clusters - 1;
  while (low < high) {
    const int kept = low + (high - low + 1) / 2;
    if (qt::advance(shown(kept), qf) <= width)
      low = kept;
    else
      high = kept - 1;
  }
  while (low > 0 && qt::advance(shown(low), qf) > width) --low;
  const QString cut = shown(low);
  if (qt::advance(cut, qf) > width) return {};
  return qt::str(cut);
}

}  // namespace

std::string truncateTail(const std::string& text, const Font& font, double width) {
  return cutToFit(text, font, width, false);
}

std::string truncateMiddle(const std::string& text, const Font& font, double width) {
  return cutToFit(text, font, width, true);
}

std::string truncateKeepingEnd(const std::string& text, const Font& font, double width, size_t keep) {
  const QString q = qt::str(text);
  const QFont qfont = qt::font(font);
  if (q.isEmpty() || qt::advance(q, qfont) <= width) return text;
  std::vector<int> bounds = boundaries(BreakKind::Character, icuText(q));
  bounds.insert(bounds.begin(), 0);
  const int last = static_cast<int>(bounds.size()) - 1;
  // The character `keep` falls in.
  keep = std::min(keep, text.size());
  while (keep > 0 && keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  const int unit = static_cast<int>(qt::str(text.substr(0, keep)).size());
  int from = static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), unit) - bounds.begin()) - 1;
  from = std::clamp(from, 0, last - 1);
  const QString ellipsis(QChar(0x2026));
  // The first `head` characters, "…", and the characters from `tail` on.
  const auto shown = [&](int head, int tail) { return q.left(bounds[head]) + ellipsis + q.mid(bounds[tail]); };
  const auto fits = [&](int head, int tail) { return qt::advance(shown(head, tail), qfont) <= width; };
  if (fits(0, from)) {
    int head = 0;
    while (head + 1 < from && fits(head + 1, from)) ++head;
    return qt::str(shown(head, from));
  }
  // The end alone, as much of it as fits.
  int tail = from;
  while (tail < last && !fits(0, tail)) ++tail;
  return fits(0, tail) ? qt::str(shown(0, tail)) : std::string();
}

std::vector<std::string> wrapText(const std::string& text, const Font& font, double width, int maxLines) {
  std::vector<std::string> lines;
  const QFont qfont = qt::font(font);
  const QString all = qt::str(text);
  const QStringList paragraphs = all.split(QLatin1Char('\n'));
  // Whether text is left out after the last line kept.
  bool remains = false;
  for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
    const QString& paragraph = paragraphs[pi];
    if (maxLines > 0 && static_cast<int>(lines.size()) >= maxLines) {
      remains = remains || !paragraph.trimmed().isEmpty();
      continue;
    }
    if (paragraph.isEmpty()) {
      lines.emplace_back();
    } else if (qt::advance(paragraph, qfont) <= width) {
      // A paragraph that fits stays whole: the line breaker's own widths can
      // differ by a fraction from the measured one and would split it.
      lines.push_back(qt::str(paragraph));
    } else {
      const auto spans = qt::wrapLines(paragraph, qfont, std::max(1.0, width));
      std::vector<std::string> wrapped;
      for (const LineSpan& line : spans) wrapped.push_back(qt::str(paragraph.mid(line.start, line.length)));
      // A word wider than a line is broken by the one rule of breaking
      // words (after a sign, else between letters with a hyphen where the
      // script writes one), on the lines left, or on as many as it takes
      // and cut; one line left is a cut at the tail, no break.
      const int left = maxLines > 0 ? maxLines - static_cast<int>(lines.size()) : 0;
      const std::vector<int> breaks = lineBreaksOf(icuText(paragraph));
      const bool brokenInside = std::ranges::any_of(spans, [&](const LineSpan& line) {
        return !std::binary_search(breaks.begin(), breaks.end(), line.start + line.length);
      });
      if (brokenInside && left != 1) {
        const std::string words = qt::str(paragraph);
        const int most = static_cast<int>(spans.size()) * 2 + 2;
        auto ruled = left > 0 ? linesBreakingWordsWhereNeeded(words, font, width, std::min(left, most))
                              : std::nullopt;
        if (!ruled) ruled = linesBreakingWordsWhereNeeded(words, font, width, std::max(left, most));
        if (ruled) wrapped = std::move(*ruled);
      }
      lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    }
  }
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<size_t>(maxLines));
    remains = true;
  }
  // Trailing blanks of wrapped lines do not count.
  for (auto& line : lines)
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (remains && !lines.empty()) {
    // The last line ends in "…" (for a hyphen it ended in), whole
    // characters given up from its end until both fit.
    QString last = qt::str(lines.back());
    if (last.endsWith(QLatin1Char('-'))) last.chop(1);
    const QString ellipsis(QChar(0x2026));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, last);
    graphemes.toEnd();
    while (!last.isEmpty() && qt::advance(last + ellipsis, qfont) > width) {
      const qsizetype previous = graphemes.toPreviousBoundary();
      last.truncate(std::max<qsizetype>(0, previous));
    }
    lines.back() = qt::str(last + ellipsis);
  }
  return lines;
}

Size measureText(const std::string& text, const Font& font, Size maxSize, int maxLines) {
  if (text.empty()) return {0, 0};
  const double lineHeight = font.lineHeight();
  int limit = maxLines;
  if (maxSize.height > 0 && lineHeight > 0) {
    const int fit = std::max(1, static_cast<int>(std::floor(maxSize.height / lineHeight + 1e-9)));
    limit = limit > 0 ? std::min(limit, fit) : fit;
  }
  const double width = maxSize.width > 0 ? maxSize.width : 1e9;
  const auto lines = wrapText(text, font, width, limit);
  double w = 0;
  for (const auto& line : lines) w = std::max(w, textWidth(line, font));
  return {std::min(w, width), lines.size() * lineHeight};
}

}  // namespace ui
