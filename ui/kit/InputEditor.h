// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt editor inside a text input of the kit: it shows the text and takes
// the desktop's key presses, and every change goes back through the input
// (and so its delegate). Kit-internal.
#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/kit/QtBridge.h"

namespace ui {

inline int editorCursor(const QLineEdit& editor) { return editor.cursorPosition(); }
inline int editorCursor(const QPlainTextEdit& editor) { return editor.textCursor().position(); }

// `Input` offers insertText, deleteBackward, pressReturn and setCursor(int).
template <class QtEditor, class Input>
class InputEditor : public QtEditor {
 public:
  InputEditor(QWidget* parent, Input& input) : QtEditor(parent), input_(input) {
    this->setAttribute(Qt::WA_TransparentForMouseEvents);
    this->setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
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
