// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Label.h"

#include <algorithm>
#include <cmath>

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

Font Label::fittedFont() const {
  if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
  const double width = bounds().width();
  double minimum = font_.pointSize;
  if (minScale_ > 0) minimum = font_.pointSize * minScale_;
  else if (minFontSize_ > 0) minimum = std::min(font_.pointSize, minFontSize_);
  Font f = font_;
  // Whole-half-point steps down to the minimum.
  while (f.pointSize > minimum && textWidth(text_, f) > width) {
    f.pointSize = std::max(minimum, f.pointSize - 0.5);
  }
  return f;
}

std::vector<std::string> Label::drawnLines() const {
  if (text_.empty()) return {};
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

bool fitWholeOrCutInMiddle(Label& label, const std::string& text, const Font& font, double smallest, double width,
                           double height, int maxLines) {
  label.setText(text);
  if (fitWordsInLines(label, font, smallest, width, height, 1)) return true;
  if (maxLines > 1 && fitWordsInLines(label, font, smallest, width, height, maxLines)) return true;
  showCutInMiddle(label, text, font, smallest, width);
  return false;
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
  if (text.find('\n') != std::string::npos) return false;
  // UTF-16 offsets, as lineBreaks gives them.
  const auto utf16 = [](std::string_view part) {
    size_t units = 0;
    for (const char c : part) {
      const auto u = static_cast<unsigned char>(c);
      if ((u & 0xC0) != 0x80) units += u >= 0xF0 ? 2 : 1;
    }
    return static_cast<int>(units);
  };
  const std::vector<int> breaks = lineBreaks(text);
  size_t at = 0;
  for (const std::string& line : label.drawnLines()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (text.compare(at, line.size(), line) != 0) return false;
    at += line.size();
    // A line ends after the blanks that follow it.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (!std::binary_search(breaks.begin(), breaks.end(), utf16(std::string_view(text).substr(0, at)))) return false;
  }
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at == text.size();
}

}  // namespace ui
