// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Font.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

#include "ui/kit/QtBridge.h"

namespace ui {

namespace qt {

QFont font(const Font& f) {
  QFont q;
  q.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
  q.setStyleHint(QFont::SansSerif);
  // Sizes are in points of the phone screen, which are logical pixels here.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSize))));
  q.setBold(f.bold);
  q.setKerning(true);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

}  // namespace qt

namespace {

QFontMetricsF metrics(const Font& f) { return QFontMetricsF(qt::font(f)); }

}  // namespace

double Font::ascender() const { return metrics(*this).ascent(); }
double Font::descender() const { return metrics(*this).descent(); }
double Font::leading() const { return std::max(0.0, metrics(*this).leading()); }
double Font::lineHeight() const {
  const QFontMetricsF m = metrics(*this);
  return m.ascent() + m.descent() + std::max(0.0, m.leading());
}

double textWidth(const std::string& text, const Font& font) {
  return metrics(font).horizontalAdvance(qt::str(text));
}

std::string truncateTail(const std::string& text, const Font& font, double width) {
  const QFontMetricsF m = metrics(font);
  const QString q = qt::str(text);
  if (m.horizontalAdvance(q) <= width) return text;
  return qt::str(m.elidedText(q, Qt::ElideRight, std::max(0.0, width)));
}

std::vector<std::string> wrapText(const std::string& text, const Font& font, double width, int maxLines) {
  std::vector<std::string> lines;
  const QFont qfont = qt::font(font);
  const QString all = qt::str(text);
  const QStringList paragraphs = all.split(QLatin1Char('\n'));
  bool cut = false;
  for (qsizetype pi = 0; pi < paragraphs.size() && !cut; ++pi) {
    const QString& paragraph = paragraphs[pi];
    if (paragraph.isEmpty()) {
      lines.emplace_back();
    } else if (QFontMetricsF(qfont).horizontalAdvance(paragraph) <= width) {
      // A paragraph that fits stays whole: the line breaker's own widths can
      // differ by a fraction from the measured one and would split it.
      lines.push_back(qt::str(paragraph));
    } else {
      QTextLayout layout(paragraph, qfont);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        lines.push_back(qt::str(paragraph.mid(line.textStart(), line.textLength())));
      }
      layout.endLayout();
    }
    if (maxLines > 0 && static_cast<int>(lines.size()) >= maxLines) cut = true;
  }
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<size_t>(maxLines));
  // Trailing blanks of wrapped lines do not count.
  for (auto& line : lines)
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (maxLines > 0 && !lines.empty()) {
    // Whether text remains after the last kept line: compare the lengths.
    size_t kept = 0;
    for (const auto& line : lines) kept += line.size();
    size_t total = 0;
    for (char c : text)
      if (c != '\n' && c != ' ' && c != '\t') ++total;
    size_t keptDense = 0;
    for (const auto& line : lines)
      for (char c : line)
        if (c != ' ' && c != '\t') ++keptDense;
    (void)kept;
    if (keptDense < total) {
      const QFontMetricsF m(qfont);
      const QString last = qt::str(lines.back()) + QStringLiteral("\u2026");
      QString elided = m.elidedText(last + QStringLiteral("    "), Qt::ElideRight, std::max(1.0, width));
      if (m.horizontalAdvance(last) <= width) elided = last;
      lines.back() = qt::str(elided);
    }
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
