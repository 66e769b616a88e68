// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt editor inside a text input of the kit: it shows the text and takes
// the desktop's key presses, and every change goes back through the input
// (and so its delegate): typing, Backspace, Return, the arrows (with Shift
// they select), select all, copy, cut, paste and undo. Kit-internal.
#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/kit/QtBridge.h"
#include "ui/kit/TextInput.h"

namespace ui {

inline int editorCursor(const QLineEdit& editor) { return editor.cursorPosition(); }
inline int editorCursor(const QPlainTextEdit& editor) { return editor.textCursor().position(); }
inline TextRange editorSelection(const QLineEdit& editor) {
  return editor.hasSelectedText() ? TextRange{editor.selectionStart(), editor.selectionLength()} : TextRange{};
}
inline TextRange editorSelection(const QPlainTextEdit& editor) {
  const QTextCursor cursor = editor.textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Draws the emoji of a plain text editor's paragraphs from the colour emoji
// font, at the editor's size.
class EmojiHighlighter final : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    const std::vector<qt::EmojiRange> emoji = qt::emojiRanges(text);
    if (emoji.empty()) return;
    QTextCharFormat format;
    format.setFontFamilies(qt::emojiFont(QFont()).families());
    for (const qt::EmojiRange& r : emoji) setFormat(r.start, r.length, format);
  }
};

// `Input` is a TextInput offering deleteBackward, pressReturn, setCursor(int)
// and acceptsTyped(text) (whether a key may type the text); what keys and
// input methods put in goes through its enter.
template <class QtEditor, class Input>
class InputEditor : public QtEditor {
 public:
  InputEditor(QWidget* parent, Input& input) : QtEditor(parent), input_(input) {
    this->setAttribute(Qt::WA_TransparentForMouseEvents);
    this->setFocusPolicy(Qt::ClickFocus);
    if constexpr (std::is_base_of_v<QPlainTextEdit, QtEditor>) new EmojiHighlighter(this->document());
  }

  // Draws the emoji of a line editor's text from the colour emoji font: the
  // line editor draws its text with the formats an input method hands it
  // (placed from the cursor), which are the emoji ranges while nothing is
  // composed. Called after every change of the editor's text.
  void colourEmoji() {
    if constexpr (std::is_base_of_v<QLineEdit, QtEditor>) {
      if (!composing_.isEmpty()) return;
      QList<QInputMethodEvent::Attribute> formats;
      if (this->echoMode() == QLineEdit::Normal) {
        const int cursor = this->cursorPosition();
        QTextCharFormat format;
        format.setFont(qt::emojiFont(this->font()));
        for (const qt::EmojiRange& r : qt::emojiRanges(this->text()))
          formats.push_back({QInputMethodEvent::TextFormat, r.start - cursor, r.length, format});
      }
      // Nothing to draw and nothing drawn before: no event.
      if (formats.isEmpty() && !emojiFormatted_) return;
      emojiFormatted_ = !formats.isEmpty();
      QInputMethodEvent formatted(QString(), formats);
      QtEditor::inputMethodEvent(&formatted);
    }
  }

 protected:
  bool event(QEvent* e) override {
    // Behind an alert (or anything else that holds what is behind it) the
    // input takes no key: the keys go to the window, whose Escape closes
    // the alert; nothing is typed, pasted or composed here.
    const QEvent::Type type = e->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
         type == QEvent::InputMethod) &&
        input_.heldBack()) {
      if (type == QEvent::KeyPress) {
        if (QWidget* top = this->window(); top && top != this) {
          const auto* key = static_cast<QKeyEvent*>(e);
          QKeyEvent passed(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           static_cast<quint16>(key->count()));
          QCoreApplication::sendEvent(top, &passed);
        }
      }
      e->accept();
      return true;
    }
    // Tab and Shift+Tab go from input to input of the front-most layer (a
    // dialog's fields, else the screen's), never to a widget of Qt's own
    // focus chain.
    if (e->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(e);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        TextInput::moveToNextInput(&input_, forward);
        key->accept();
        return true;
      }
    }
    return QtEditor::event(e);
  }
  // Shown in its window (its screen was added, a dialog came up) while the
  // input is first responder: the keys come here.
  void showEvent(QShowEvent* e) override {
    QtEditor::showEvent(e);
    if (input_.isFirstResponder()) input_.focusEditor();
  }
  // What an input method (Chinese, Japanese, Korean ...) commits goes into
  // the text as typing does (in place of the characters it names, where it
  // replaces some). What it is still composing shows at the cursor, drawn by
  // the editor and underlined as the method asks, and is no part of the
  // text: a cancelled composition leaves the text as it was.
  void inputMethodEvent(QInputMethodEvent* e) override {
    const QString committed = e->commitString();
    if (!committed.isEmpty() || e->replacementLength() > 0) {
      input_.setCursor(editorCursor(*this));
      if (committed.isEmpty() || input_.acceptsTyped(qt::str(committed))) {
        std::optional<TextRange> range;
        if (e->replacementLength() > 0) {
          const int length = utf16Length(input_.text());
          const int from = std::clamp(editorCursor(*this) + e->replacementStart(), 0, length);
          range = TextRange{from, std::clamp(e->replacementLength(), 0, length - from)};
        }
        input_.enter(EntryRoad::Composed, committed.toStdU16String(), range);
      }
    }
    const QString preedit = e->preeditString();
    // A composition replaces the selection, as a typed key does.
    if (!preedit.isEmpty() && input_.selectedRange().length > 0) input_.deleteBackward();
    showComposing(preedit, e->attributes());
    e->accept();
  }
  // The focus gone, what was being composed is no longer shown.
  void focusOutEvent(QFocusEvent* e) override {
    if (!composing_.isEmpty()) showComposing({}, {});
    QtEditor::focusOutEvent(e);
  }

 public:
  // What an input method is composing at the cursor (empty when nothing).
  const QString& composing() const { return composing_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The desktop's editing keys, as the platform binds them (Ctrl+A ...).
    using Edit = void (*)(Input&);
    static constexpr std::pair<QKeySequence::StandardKey, Edit> kEditing[] = {
        {QKeySequence::SelectAll, [](Input& in) { in.selectAll(); }},
        {QKeySequence::Copy, [](Input& in) { in.copy(); }},
        {QKeySequence::Cut, [](Input& in) { in.cut(); }},
        {QKeySequence::Paste, [](Input& in) { in.paste(); }},
        {QKeySequence::Undo, [](Input& in) { in.undo(); }},
    };
    for (const auto& [key, edit] : kEditing) {
      if (!e->matches(key)) continue;
      edit(input_);
      return;
    }
    switch (e->key()) {
      case Qt::Key_Backspace:
        input_.deleteBackward();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        input_.pressReturn();
        return;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
        QtEditor::keyPressEvent(e);
        input_.setCursor(editorCursor(*this));
        input_.setSelectedRange(editorSelection(*this), false);
        return;
      default:
        break;
    }
    const QString text = asTyped(e->text());
    if (typesText(text)) {
      // A key the input's keyboard does not have (a letter on a number
      // pad) types nothing.
      if (!input_.acceptsTyped(qt::str(text))) return;
      input_.setCursor(editorCursor(*this));
      // Its text as the desktop gave it (a surrogate half alone included),
      // by the rule of what enters a text.
      input_.enter(EntryRoad::Typed, text.toStdU16String());
      return;
    }
    e->ignore();
  }

 private:
  // Whether a key's text is typing: a key carrying a control character
  // (Escape, Delete, the Ctrl and Alt combinations) is a shortcut for the
  // views around the input, not typing. Anything else types, by the rule.
  static bool typesText(const QString& text) {
    if (text.isEmpty()) return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  }
  // A key's text as it was typed. The desktop hands a character it could
  // not convert from UTF-8 (a surrogate half written as its three bytes) as
  // one U+FFFD for each byte: such a text is the half alone, which the rule
  // refuses and says, not a run of replacement characters.
  static QString asTyped(const QString& text) {
    const bool broken = text.size() > 1 && std::all_of(text.begin(), text.end(), [](QChar c) {
                          return c == QChar::ReplacementCharacter;
                        });
    return broken ? QString(QChar(char16_t{0xD800})) : text;
  }
  // Hands the editor the composition alone (no commit, no selection of
  // the method's own), so that it draws it at the cursor and leaves the
  // text, which the input owns, as it is.
  void showComposing(const QString& preedit, const QList<QInputMethodEvent::Attribute>& attributes) {
    if (!preedit.isEmpty() || !composing_.isEmpty()) editorDeselect();
    QList<QInputMethodEvent::Attribute> drawn;
    for (const auto& a : attributes)
      if (a.type != QInputMethodEvent::Selection) drawn.push_back(a);
    composing_ = preedit;
    QInputMethodEvent shown(preedit, drawn);
    QtEditor::inputMethodEvent(&shown);
    // The method's formats replaced those of the emoji.
    emojiFormatted_ = false;
    colourEmoji();
  }
  void editorDeselect() {
    if constexpr (std::is_base_of_v<QLineEdit, QtEditor>) {
      if (this->hasSelectedText()) this->setCursorPosition(this->cursorPosition());
    } else {
      QTextCursor cursor = this->textCursor();
      if (cursor.hasSelection()) {
        cursor.clearSelection();
        this->setTextCursor(cursor);
      }
    }
  }

  Input& input_;
  QString composing_;
  bool emojiFormatted_ = false;  // the line editor holds emoji formats
};

}  // namespace ui
