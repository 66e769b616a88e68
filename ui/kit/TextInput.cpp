// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextInput.h"

#include <algorithm>

#include <QString>

#include "platform/Pasteboard.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {
TextInput* gFirstResponder = nullptr;
bool gHandingOver = false;  // an input is taking over from another
constexpr size_t kUndoLimit = 100;

// `range` of `text` (UTF-16 units, cut to the text).
std::string substring(const std::string& text, TextRange range) {
  const QString q = qt::str(text);
  const int from = std::clamp(range.location, 0, static_cast<int>(q.size()));
  return qt::str(q.mid(from, std::clamp(range.length, 0, static_cast<int>(q.size()) - from)));
}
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

void TextInput::setSelectedRange(TextRange range, bool show) {
  const int size = utf16Length(text());
  range.location = std::clamp(range.location, 0, size);
  range.length = std::clamp(range.length, 0, size - range.location);
  selection_ = range;
  if (show) showSelection();
}

void TextInput::selectAll() { setSelectedRange({0, utf16Length(text())}); }

bool TextInput::copy() {
  if (selection_.length <= 0 || !allowsCopy()) return false;
  platform::generalPasteboard()->setString(substring(text(), selection_));
  return true;
}

bool TextInput::cut() { return copy() && replaceCharacters(selection_, ""); }

bool TextInput::paste() {
  const auto pasted = platform::generalPasteboard()->string();
  if (!pasted || pasted->empty()) return false;
  return replaceCharacters(typingRange(), *pasted);
}

bool TextInput::undo() {
  if (history_.empty()) return false;
  const Change change = history_.back();
  undoing_ = true;
  const bool undone = replaceCharacters(change.range, change.replaced);
  undoing_ = false;
  if (undone) history_.pop_back();
  return undone;
}

TextRange TextInput::typingRange() const {
  if (selection_.length > 0) return selection_;
  return {std::min(cursorAt(), utf16Length(text())), 0};
}

void TextInput::noteChange(const std::string& before, TextRange range, const std::string& replacement) {
  selection_ = {};
  if (undoing_) return;
  const int inserted = utf16Length(replacement);
  // One character typed (or deleted) at a time: a key, not a paste.
  const bool typing = range.length == 0 && inserted > 0 && inserted <= 2;
  const bool deleting = inserted == 0 && range.length > 0 && range.length <= 2;
  // Typing on at the end of the text just typed, or deleting on backwards
  // from where the last deletion began, adds to that change.
  if (!history_.empty()) {
    Change& last = history_.back();
    if (typing && last.typing && range.location == last.range.location + last.range.length) {
      last.range.length += inserted;
      return;
    }
    if (deleting && last.deleting && range.location + range.length == last.range.location) {
      last.range.location = range.location;
      last.replaced = substring(before, range) + last.replaced;
      return;
    }
  }
  history_.push_back({{range.location, inserted}, substring(before, range), typing, deleting});
  if (history_.size() > kUndoLimit) history_.erase(history_.begin());
}

void TextInput::forgetChanges() {
  history_.clear();
  selection_ = {};
}

void TextInput::didBeginInput() {
  MenuController::shared().hideMenu();
  Keyboard& keyboard = Keyboard::shared();
  if (gFirstResponder == this && !keyboard.isVisible()) keyboard.moveTo(keyboard.onScreenHeight());
}

void TextInput::didEndInput() {
  if (!gHandingOver && !gFirstResponder) Keyboard::shared().moveTo(0);
}

}  // namespace ui
