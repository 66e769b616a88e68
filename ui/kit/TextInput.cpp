// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextInput.h"

#include <algorithm>

#include <QString>

#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {
TextInput* gFirstResponder = nullptr;
bool gHandingOver = false;  // an input is taking over from another
}  // namespace

std::optional<TextEdit> replacedText(const std::string& text, TextRange& range, const std::string& replacement) {
  QString current = qt::str(text);
  const int size = static_cast<int>(current.size());
  if (range.location < 0 || range.length < 0 || range.location > size) return std::nullopt;
  range.length = std::min(range.length, size - range.location);
  const QString insert = qt::str(replacement);
  current.replace(range.location, range.length, insert);
  return TextEdit{qt::str(current), range.location + static_cast<int>(insert.size())};
}

int utf16Length(const std::string& text) { return static_cast<int>(qt::str(text).size()); }

TextInput::~TextInput() {
  if (gFirstResponder != this) return;
  gFirstResponder = nullptr;
  if (!gHandingOver) Keyboard::shared().moveTo(0);
}

TextInput* TextInput::current() { return gFirstResponder; }

bool TextInput::takeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (gFirstResponder) {
    gHandingOver = true;
    const bool resigned = gFirstResponder->resignFirstResponder();
    gHandingOver = false;
    if (!resigned) return false;
  }
  gFirstResponder = this;
  return true;
}

void TextInput::releaseFirstResponder() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

void TextInput::didBeginInput() {
  MenuController::shared().hideMenu();
  if (gFirstResponder == this && !Keyboard::shared().isVisible()) Keyboard::shared().moveTo(kKeyboardHeight);
}

void TextInput::didEndInput() {
  if (!gHandingOver && !gFirstResponder) Keyboard::shared().moveTo(0);
}

}  // namespace ui
