// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextView.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "ui/kit/QtBridge.h"

namespace ui {

// The Qt editor that shows the text and takes key presses; every change
// goes back through the view (and its delegate).
class TextView::Editor : public QPlainTextEdit {
 public:
  explicit Editor(TextView& view) : QPlainTextEdit(&view), view_(view) {
    setFrameStyle(QFrame::NoFrame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet("QPlainTextEdit { background: transparent; border: none; }");
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Backspace:
        view_.deleteBackward();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        view_.pressReturn();
        return;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
        QPlainTextEdit::keyPressEvent(e);
        view_.cursor_ = textCursor().position();
        return;
      default:
        break;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
      view_.cursor_ = textCursor().position();
      view_.insertText(qt::str(text));
      return;
    }
    e->ignore();
  }

 private:
  TextView& view_;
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
  cursor.setPosition(std::min(cursor_, static_cast<int>(q.size())));
  editor_->setTextCursor(cursor);
}

void TextView::setText(const std::string& text) {
  text_ = text;
  cursor_ = utf16Length(text_);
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
  text_ = std::move(edit->text);
  cursor_ = edit->cursor;
  syncEditor();
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

void TextView::insertText(const std::string& text) {
  cursor_ = std::min(cursor_, utf16Length(text_));
  replaceCharacters({cursor_, 0}, text);
}

void TextView::deleteBackward() {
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
