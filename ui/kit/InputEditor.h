// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt editor inside a text input of the kit: it shows the text and takes
// the desktop's key presses, and every change goes back through the input
// (and so its delegate): typing, Backspace, Return, the arrows (with Shift
// they select), select all, copy, cut, paste and undo. Kit-internal.
#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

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

// `Input` is a TextInput offering insertText, deleteBackward, pressReturn
// and setCursor(int).
template <class QtEditor, class Input>
class InputEditor : public QtEditor {
 public:
  InputEditor(QWidget* parent, Input& input) : QtEditor(parent), input_(input) {
    this->setAttribute(Qt::WA_TransparentForMouseEvents);
    this->setFocusPolicy(Qt::ClickFocus);
  }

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
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
      input_.setCursor(editorCursor(*this));
      input_.insertText(qt::str(text));
      return;
    }
    e->ignore();
  }

 private:
  Input& input_;
};

}  // namespace ui
