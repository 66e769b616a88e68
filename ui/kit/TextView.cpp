// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextView.h"

#include <QTextCursor>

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

void TextView::setText(const std::string& text) {
  text_ = text;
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

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!editable_) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!takeFirstResponder()) return false;
  editor_->setFocus(Qt::OtherFocusReason);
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

void TextView::insertText(const std::string& text) { replaceCharacters(typingRange(), text); }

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
  const Rect b = bounds().inset(4, 4);
  editor_->setGeometry(static_cast<int>(b.x()), static_cast<int>(b.y()), static_cast<int>(b.width()),
                       static_cast<int>(b.height()));
}

}  // namespace ui
