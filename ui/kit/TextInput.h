// SPDX-License-Identifier: GPL-3.0-or-later
// What every text input of the kit shares: one first responder in the
// process (a TextField or a TextView), the keyboard that shows while there
// is one, and the desktop's editing: a selection, copy, cut and paste
// through the general pasteboard, and undo.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/EnteredText.h"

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
  // Takes first responder as a tap on the input does (false when it may
  // not: disabled, not editable, or its delegate refuses).
  virtual bool takeFocusAsTapped() = 0;
  // The desktop's Tab (forward) or Shift+Tab from `from` (nullptr: from no
  // input): the next shown input of the front-most layer of the key window
  // that holds one (a dialog over the screen, else the screen), in reading
  // order and round, takes first responder. False when there is none.
  static bool moveToNextInput(TextInput* from, bool forward);
  // While first responder and shown in its window, the editor has the
  // window's keyboard focus: keys reach the input that shows the cursor,
  // whatever took the focus meanwhile (a field given first responder before
  // its screen was in the window, a click beside it).
  virtual void focusEditor() = 0;
  // Whether the input lies behind a view that holds what is behind it (an
  // alert, a sheet, a pop-up menu: Window::isHeldBack): no key reaches it
  // then. A HUD that waits is no such view: the keys reach the input.
  bool heldBack() const;

  // ---- the text, changed as by the keyboard: the delegate may refuse
  virtual std::string text() const = 0;
  virtual bool replaceCharacters(TextRange range, const std::string& replacement) = 0;

  // ---- what enters the text: every road (a key, a paste, an input
  // method's commit) runs through the one rule (EnteredText.h), in place of
  // `range` (else the selection, or at the cursor). What the rule refuses is
  // left out and a short notice says so; nothing is put in when it refuses
  // all. False when the text did not change.
  bool enter(EntryRoad road, std::u16string_view units, std::optional<TextRange> range = {});
  bool enter(EntryRoad road, std::string_view utf8, std::optional<TextRange> range = {});
  // What the input holds, which decides what of a text entering it is kept.
  virtual InputKind inputKind() const = 0;
  // A whole text the program gives the input (its setText: a stored name, a
  // scanned code) by the same rule, as pasted over everything: what it
  // keeps, with the notice when it refused something. The number pad limits
  // what the user enters: a number the program gives (a telephone number
  // stored with its blanks) is taken as a code is.
  std::string givenText(std::string_view utf8) const;

  // ---- desktop editing (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z)
  // The selected characters; length 0 when nothing is selected. Typing,
  // deleting and pasting replace the selection; every change clears it.
  TextRange selectedRange() const { return selection_; }
  // Selects `range` (cut to the text); `show` also shows it in the editor.
  void setSelectedRange(TextRange range, bool show = true);
  void selectAll();
  // The selected text to the general pasteboard; nothing without a
  // selection, or from an input that hides its text (a password).
  bool copy();
  // Copies, then removes the selection as a change.
  bool cut();
  // The pasteboard's text (by the rule) in place of the selection, or at
  // the cursor.
  bool paste();
  // Takes back the latest change made through the input (characters typed
  // one after another count as one change, and so do Backspaces), as a
  // change the delegate is asked about. Text set in code forgets what could
  // be undone.
  bool undo();
  bool canUndo() const { return !history_.empty(); }
  // Whether the input holds what the user typed: a text changed through the
  // input since the program last set it, not emptied. What the program
  // offers on its own (a remembered name) does not replace it.
  bool holdsTyped() const { return typed_ && !text().empty(); }

 protected:
  // Where the cursor is (UTF-16 units).
  virtual int cursorAt() const = 0;
  // Whether the text may leave the input (not for a password).
  virtual bool allowsCopy() const { return true; }
  // The selection changed: the editor shows it.
  virtual void showSelection() {}
  // Typing replaces this range: the selection, else the cursor.
  TextRange typingRange() const;
  // Called after each change of the text through the input (`before` is the
  // text before it): kept for undo, and the selection is cleared.
  void noteChange(const std::string& before, TextRange range, const std::string& replacement);
  // The text was set in code.
  void forgetChanges();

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

 private:
  // One change to take back: `range` of the present text was `replaced`.
  // A run of keys typed one after another (or of Backspaces) is one change.
  struct Change {
    TextRange range;
    std::string replaced;
    bool typing = false;
    bool deleting = false;
  };
  // `entry` (what the rule let in of a text that was not empty when
  // `entered` is true) in place of `range`.
  bool putEntered(const Entry& entry, bool entered, TextRange range);
  EntryPlace placeOf(TextRange range) const;

  TextRange selection_;
  std::vector<Change> history_;
  bool undoing_ = false;
  bool typed_ = false;
  // Where the last key typed was refused, and the text then: a joiner typed
  // next at that place stood beside the refused key and goes with it.
  struct RefusedKey {
    int at = -1;
    std::string text;
  };
  RefusedKey refusedKey_;
};

}  // namespace ui
