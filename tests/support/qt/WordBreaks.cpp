// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/WordBreaks.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace testing_support {

namespace {

// The first character of the grapheme of `text` ending at `at`, and of the
// one starting there.
char32_t graphemeBefore(const QString& text, int at) {
  QTextBoundaryFinder places(QTextBoundaryFinder::Grapheme, text);
  places.setPosition(at);
  // No boundary lies before position 0, so the finder answers -1 there; the 0 returned for it
  // counts as no letter in letterWithCase.
  const qsizetype start = places.toPreviousBoundary();
  return start < 0 ? 0 : text.mid(start, at - start).toUcs4().value(0);
}
// Two UTF-16 units are enough for a surrogate pair, and only the first code point counts, so a
// combining mark after the letter changes nothing.
char32_t graphemeAt(const QString& text, int at) { return text.mid(at, 2).toUcs4().value(0); }

bool letterWithCase(char32_t c) { return QChar::isUpper(c) || QChar::isLower(c) || QChar::isTitleCase(c); }

std::string withoutBlanks(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

}  // namespace

bool takesAHyphen(const QString& text, int at) {
  // Blanks, digits and signs have no case, so a break beside one takes no hyphen, nor does either
  // end of the text.
  return at > 0 && at < text.size() && letterWithCase(graphemeBefore(text, at)) && letterWithCase(graphemeAt(text, at));
}

bool showsWholeWithHyphens(const std::vector<std::string>& lines, const std::string& text) {
  const std::string whole = withoutBlanks(text);
  // Each line's end hyphen (but the last line's) kept or left out, every way.
  const size_t ways = lines.size() < 16 ? size_t{1} << lines.size() : 1;
  // Bit i of `way` set means that line i loses its hyphen: for "Fern-" and "seher", way 0 joins
  // "Fern-seher" and way 1 "Fernseher". From 16 lines on only way 0 is tried, with the hyphens
  // kept.
  for (size_t way = 0; way < ways; ++way) {
    std::string joined;
    bool taken = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      if ((way >> i & 1u) != 0) {
        taken = taken && i + 1 < lines.size() && line.ends_with('-');
        if (!taken) break;
        line.pop_back();
      }
      joined += line;
    }
    if (taken && withoutBlanks(joined) == whole) return true;
  }
  return false;
}

std::optional<std::string> lineHyphenatedWrongly(const std::vector<std::string>& lines, const std::string& text) {
  const QString q = QString::fromStdString(text);
  qsizetype at = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    QString line = QString::fromStdString(lines[i]).trimmed();
    while (at < q.size() && q.at(at).isSpace()) ++at;
    // A hyphen the text itself has here is not an added one: "Nord-" read against "Nord-Ost"
    // matches whole, so it stays and counts towards `at`.
    const bool added = line.endsWith(QLatin1Char('-')) && q.mid(at, line.size()) != line;
    if (added) line.chop(1);
    if (q.mid(at, line.size()) != line) return std::nullopt;  // not the text: showsWholeWithHyphens tells
    at += line.size();
    if (added != takesAHyphen(q, static_cast<int>(at))) return lines[i];
  }
  return std::nullopt;
}

bool showsWholeWithHyphens(const std::string& shown, const std::string& text) {
  std::vector<std::string> lines;
  for (size_t from = 0;;) {
    const size_t end = shown.find('\n', from);
    // An empty `shown` gives one empty line, and a final line break gives an empty last line.
    lines.push_back(shown.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return showsWholeWithHyphens(lines, text);
}

}  // namespace testing_support
