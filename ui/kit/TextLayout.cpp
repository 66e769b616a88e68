// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextLayout.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include <QStringList>

#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

struct TextLayout::Impl {
  QString text;
  QFont font;
  std::unique_ptr<QTextLayout> layout;
  Font kitFont;
  double lineHeight = 0;
  double ascent = 0;
  int kept = 0;
  double width = 0;
};

TextLayout::TextLayout(const std::string& text, const Font& font, double width, LineBreakMode mode, int maxLines,
                       double maxHeight)
    : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.kitFont = font;
  d.text = qt::str(text);
  // Hard line breaks become line separators: one unit each, so indexes stay.
  d.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  d.font = qt::font(font);
  d.lineHeight = font.lineHeight();
  d.ascent = font.ascender();
  d.layout = std::make_unique<QTextLayout>(d.text, d.font);
  // Emoji are drawn from the colour emoji font (measured alike by the
  // line breaking).
  if (const auto emoji = qt::emojiFormats(d.text, d.font); !emoji.isEmpty()) d.layout->setFormats(emoji);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  d.layout->setTextOption(option);
  // Word wrap ends each line where the kit's line breaking does (the
  // language's rules), a hard break ending its paragraph's last line.
  std::vector<int> lengths;
  if (mode == LineBreakMode::WordWrap && width > 0) {
    const QStringList paragraphs = d.text.split(QChar::LineSeparator);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      const bool last = i + 1 == paragraphs.size();
      const auto spans = qt::wrapLines(paragraphs[i], d.font, std::max(1.0, width));
      if (spans.empty()) {
        if (!last) lengths.push_back(1);
        continue;
      }
      for (size_t k = 0; k < spans.size(); ++k)
        lengths.push_back(spans[k].length + (k + 1 == spans.size() && !last ? 1 : 0));
    }
  }
  int limit = maxLines > 0 ? maxLines : 0;
  if (maxHeight > 0 && d.lineHeight > 0) {
    const int fit = std::max(1, static_cast<int>(std::floor(maxHeight / d.lineHeight + 1e-9)));
    limit = limit > 0 ? std::min(limit, fit) : fit;
  }
  const double lineWidth = width > 0 ? width : 1e9;
  d.layout->beginLayout();
  double y = 0;
  for (;;) {
    if (limit > 0 && d.kept >= limit) break;
    QTextLine line = d.layout->createLine();
    if (!line.isValid()) break;
    if (!lengths.empty() && static_cast<size_t>(d.kept) < lengths.size())
      line.setNumColumns(lengths[static_cast<size_t>(d.kept)]);
    else
      line.setLineWidth(std::max(1.0, lineWidth));
    // Every line's baseline lies where the text font's does in its slot: a
    // line holding only glyphs of a font with a smaller ascent (emoji alone,
    // a fallback script) would otherwise sit at the top of its slot. A line
    // with a taller glyph keeps the baseline its tallest font gives it.
    line.setPosition(QPointF(0, y + std::max(0.0, d.ascent - line.ascent())));
    y += d.lineHeight;
    ++d.kept;
    d.width = std::max(d.width, line.naturalTextWidth());
  }
  d.layout->endLayout();
  if (d.text.isEmpty()) d.kept = 0;
  if (width > 0) d.width = std::min(d.width, width);
}

TextLayout::~TextLayout() = default;

Size TextLayout::size() const { return {impl_->width, impl_->kept * impl_->lineHeight}; }

int TextLayout::lineCount() const { return impl_->kept; }

std::vector<std::string> TextLayout::lines() const {
  const auto& d = *impl_;
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(d.kept));
  for (int i = 0; i < d.kept; ++i) {
    const QTextLine line = d.layout->lineAt(i);
    QString text = d.text.mid(line.textStart(), line.textLength());
    // A hard break ends its line; it is not drawn.
    if (text.endsWith(QChar::LineSeparator)) text.chop(1);
    out.push_back(qt::str(text));
  }
  return out;
}

std::optional<int> TextLayout::characterIndexAt(Point p) const {
  const auto& d = *impl_;
  for (int i = 0; i < d.kept; ++i) {
    const QTextLine line = d.layout->lineAt(i);
    const double baseline = line.y() + line.ascent();
    const double top = std::floor(baseline - line.ascent());
    const double bottom = std::ceil(baseline + line.descent());
    if (p.y < top || p.y > bottom) continue;
    if (p.x < 0 || p.x > line.naturalTextWidth()) return std::nullopt;
    const int cursor = line.xToCursor(p.x, QTextLine::CursorOnCharacter);
    const int end = line.textStart() + line.textLength();
    if (cursor < line.textStart() || cursor >= end) return std::nullopt;
    return cursor;
  }
  return std::nullopt;
}

void TextLayout::draw(Painter& painter, Point origin, const Color& color, const std::vector<TextRun>& runs) const {
  const auto& d = *impl_;
  if (d.kept == 0 || color.alpha <= 0) return;
  // Coloured runs are drawn as selections with their own foreground.
  QList<QTextLayout::FormatRange> selections;
  for (const auto& run : runs) {
    if (run.range.length <= 0 || !run.color) continue;
    QTextLayout::FormatRange f;
    f.start = run.range.location;
    f.length = run.range.length;
    f.format.setForeground(qt::color(*run.color));
    selections.push_back(f);
  }
  QPainter& p = painter.qpainter();
  p.save();
  p.setPen(qt::color(color));
  p.setFont(d.font);
  if (selections.isEmpty()) {
    for (int i = 0; i < d.kept; ++i) d.layout->lineAt(i).draw(&p, QPointF(origin.x, origin.y));
  } else {
    // Kept lines only: clip away any line past the limit.
    p.setClipRect(QRectF(origin.x - 2, origin.y, 1e6, d.kept * d.lineHeight), Qt::IntersectClip);
    d.layout->draw(&p, QPointF(origin.x, origin.y), selections);
  }
  // Underlines: one stroke per run and line, under the baseline.
  for (const auto& run : runs) {
    if (!run.underline || run.range.length <= 0) continue;
    const int a = run.range.location;
    const int b = run.range.location + run.range.length;
    const QColor stroke = qt::color(run.color.value_or(color));
    for (int i = 0; i < d.kept; ++i) {
      const QTextLine line = d.layout->lineAt(i);
      const int ls = line.textStart();
      const int le = ls + line.textLength();
      const int from = std::max(a, ls);
      const int to = std::min(b, le);
      if (from >= to) continue;
      const double x1 = line.cursorToX(from);
      const double x2 = line.cursorToX(to);
      const double y = line.y() + line.ascent() + std::max(1.0, line.descent() / 3);
      p.setPen(QPen(stroke, 1));
      p.drawLine(QPointF(origin.x + x1, origin.y + y), QPointF(origin.x + x2, origin.y + y));
    }
  }
  p.restore();
}

Size measureText(const std::string& text, const Font& font, Size maxSize, LineBreakMode mode) {
  return TextLayout(text, font, maxSize.width, mode, 0, maxSize.height).size();
}

}  // namespace ui
