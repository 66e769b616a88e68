// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextView.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/kit/InputEditor.h"

namespace ui {

// The Qt editor that shows the text and takes key presses.
class TextView::Editor : public InputEditor<QPlainTextEdit, TextView> {
 public:
  explicit Editor(TextView& view) : InputEditor(&view, view) {
    setFrameStyle(QFrame::NoFrame);
    setStyleSheet("QPlainTextEdit { background: transparent; border: none; }");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's text inset is the only room around the text.
    document()->setDocumentMargin(0);
  }
};

TextView::TextView(Rect frame) : View(frame) {
  editor_ = new Editor(*this);
  syncEditor();
}

TextView::~TextView() = default;

void TextView::syncEditor() {
  editor_->setFont(qt::font(font_));
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Text, qt::color(textColor_));
  editor_->setPalette(pal);
  const QString q = qt::str(text_);
  if (editor_->toPlainText() != q) editor_->setPlainText(q);
  QTextCursor cursor = editor_->textCursor();
  const TextRange selection = selectedRange();
  if (selection.length > 0) {
    cursor.setPosition(selection.location);
    cursor.setPosition(selection.location + selection.length, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(std::min(cursor_, static_cast<int>(q.size())));
  }
  editor_->setTextCursor(cursor);
}

std::string TextView::composingText() const { return qt::str(editor_->composing()); }

void TextView::setText(const std::string& text) {
  text_ = givenText(text);
  cursor_ = utf16Length(text_);
  forgetChanges();
  syncEditor();
}

void TextView::setFont(const Font& font) {
  font_ = font;
  syncEditor();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  syncEditor();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
  textInset_ = inset;
  setNeedsLayout();
}

void TextView::setShowsVerticalScrollIndicator(bool shows) {
  editor_->setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

namespace {

// A line of Latin and Han script: the Han glyphs come from a fallback font,
// most often higher than the Latin font.
constexpr const char* kTextViewLineSample = "Ag\u6C49";

// The heights of the lines of `text` laid out as the editor lays out its
// paragraphs, `width` wide (an empty paragraph is one line), each with the
// room its height (rounded up to whole pixels) holds below its glyphs.
std::vector<TextView::LineRoom> laidOutLines(const QString& text, const QFont& font, const QTextOption& option,
                                             double width) {
  std::vector<TextView::LineRoom> lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    // As the editor draws it: its emoji from the colour emoji font.
    if (const auto emoji = qt::emojiFormats(paragraph, font); !emoji.isEmpty()) layout.setFormats(emoji);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      const double height = line.height();
      lines.push_back({height, std::max(0.0, height - line.ascent() - line.descent())});
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace

std::vector<TextView::LineRoom> TextView::lines(const std::string& text, double width) const {
  return laidOutLines(qt::str(text), qt::font(font_), editor_->document()->defaultTextOption(), width);
}

double TextView::lineHeight() const {
  const auto sample = lines(kTextViewLineSample, 1e6);
  return sample.empty() ? 0 : sample.front().height;
}

double TextView::heightForLines(double width, int minLines, int maxLines) const {
  const auto laidOut = lines(text_, std::max(1.0, width - textInset_.left - textInset_.right));
  // Every line gets the room of the highest of the text's lines and the
  // sample line.
  double line = 0, leading = 0;
  auto widen = [&line, &leading](const std::vector<LineRoom>& rooms) {
    for (const LineRoom& room : rooms) {
      line = std::max(line, room.height);
      leading = std::max(leading, room.leading);
    }
  };
  widen(laidOut);
  widen(lines(kTextViewLineSample, 1e6));
  const int count =
      std::clamp(static_cast<int>(laidOut.size()), std::max(1, minLines), std::max(1, maxLines));
  // Scrolled into a paragraph, the editor shows its top line lower by the
  // room below the glyphs of the line above; and it counts a line as shown
  // only with a pixel to spare below it.
  return std::ceil(count * line + leading) + 1 + textInset_.top + textInset_.bottom;
}

void TextView::focusEditor() {
  if (isFirstResponder() && !heldBack() && editor_->isVisible() && !editor_->hasFocus())
    editor_->setFocus(Qt::OtherFocusReason);
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) {
    focusEditor();  // a tap into the view brings the keys back to it
    return true;
  }
  if (!editable_) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!takeFirstResponder()) return false;
  focusEditor();
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  update();
  didBeginInput();
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
  releaseFirstResponder();
  editor_->clearFocus();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  update();
  didEndInput();
  return true;
}

bool TextView::replaceCharacters(TextRange range, const std::string& replacement) {
  auto edit = replacedText(text_, range, replacement);
  if (!edit) return false;
  if (auto d = delegate(); d && !d->shouldChangeText(*this, range, replacement)) return false;
  const std::string before = std::exchange(text_, std::move(edit->text));
  cursor_ = edit->cursor;
  noteChange(before, range, replacement);
  syncEditor();
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

void TextView::insertText(const std::string& text) { enter(EntryRoad::Typed, text); }

void TextView::deleteBackward() {
  if (selectedRange().length > 0) {
    replaceCharacters(selectedRange(), "");
    return;
  }
  cursor_ = std::min(cursor_, utf16Length(text_));
  if (cursor_ <= 0) return;
  replaceCharacters({cursor_ - 1, 1}, "");
}

void TextView::touchEnded(Point p) {
  if (bounds().contains(p)) becomeFirstResponder();
}

void TextView::layoutSubviews() {
  const Rect b = bounds();
  const Rect text(b.minX() + textInset_.left, b.minY() + textInset_.top,
                  std::max(0.0, b.width() - textInset_.left - textInset_.right),
                  std::max(0.0, b.height() - textInset_.top - textInset_.bottom));
  // Whole pixels that hold the text's rectangle: the text never loses a
  // fraction of its room to rounding.
  const int x = static_cast<int>(std::floor(text.minX())), y = static_cast<int>(std::floor(text.minY()));
  const QSize before = editor_->size();
  editor_->setGeometry(x, y, static_cast<int>(std::ceil(text.maxX())) - x,
                       static_cast<int>(std::ceil(text.maxY())) - y);
  if (editor_->size() != before) {
    // The editor keeps the line it scrolled to when it grows: a text that
    // now fits would show from its second line, the first cut off above.
    // It shows from the top again, scrolled only as far as the cursor needs.
    editor_->verticalScrollBar()->setValue(0);
    editor_->ensureCursorVisible();
  }
}

}  // namespace ui
