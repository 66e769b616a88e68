// SPDX-License-Identifier: GPL-3.0-or-later
// What every text input of the kit shares: one first responder in the
// process (a TextField or a TextView), and the keyboard that shows while
// there is one.
#pragma once

#include <optional>
#include <string>

namespace ui {

// Anything that offers a text (form validation reads it).
class TextOffering {
 public:
  virtual ~TextOffering() = default;
  virtual std::string offeredText() const = 0;
};

// A range of characters (UTF-16 units, as the phone counts them).
struct TextRange {
  int location = 0;
  int length = 0;
  bool operator==(const TextRange&) const = default;
};

// A text after an edit, and the cursor behind what was put in.
struct TextEdit {
  std::string text;
  int cursor = 0;
};
// `text` with `range` replaced by `replacement`; a range running past the
// end is cut there. Nothing for a range that starts outside the text.
// `range` is set to the range actually replaced.
std::optional<TextEdit> replacedText(const std::string& text, TextRange& range, const std::string& replacement);
// The length of a text in UTF-16 units.
int utf16Length(const std::string& text);

class TextInput {
 public:
  virtual ~TextInput();

  // The input that is first responder, or nullptr.
  static TextInput* current();
  bool isFirstResponder() const { return current() == this; }
  // Gives up first responder (the input's delegate may refuse).
  virtual bool resignFirstResponder() = 0;

 protected:
  // Asks the current first responder, if another, to resign; false when it
  // refuses. Otherwise this input is first responder afterwards.
  bool takeFirstResponder();
  // This input is no longer first responder.
  void releaseFirstResponder();
  // After the input's begin-editing events: the keyboard shows.
  void didBeginInput();
  // After its end-editing events: the keyboard hides, unless another input
  // is taking over.
  void didEndInput();
};

}  // namespace ui
