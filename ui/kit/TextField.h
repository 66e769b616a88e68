// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line text input with a weak delegate that may refuse changes.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/Font.h"
#include "ui/kit/Painter.h"
#include "ui/kit/TextInput.h"

class QLineEdit;

namespace ui {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string& /*replacement*/) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool textFieldShouldClear(TextField&) { return true; }
};

class TextField : public Control, public TextOffering, public TextInput {
 public:
  enum class BorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
  enum class ReturnKey { Default = 0, Go = 1, Google = 2, Join = 3, Next = 4, Route = 5, Search = 6, Send = 7, Done = 9 };
  enum class KeyboardType { Default = 0, NumberPad = 4, EmailAddress = 7 };
  // What the field's text is, where the keyboard does not say it: a
  // one-time code (a verification code, a family's join code) is no words.
  enum class ContentType { None = 0, OneTimeCode = 1 };

  explicit TextField(Rect frame = {});
  ~TextField() override;

  std::string text() const override { return text_; }
  // Sets the text (no delegate call), the cursor at its end: what the rule
  // of entered text keeps of it, said as a paste's refusal is.
  void setText(const std::string& text);
  // What the program offers for the field as its form appears (a remembered
  // name): set as setText does, unless the field holds what the user typed
  // (holdsTyped), which stays until the user lets it go. Answers whether the
  // offer was taken.
  bool offerText(const std::string& text);
  std::string placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  BorderStyle borderStyle() const { return border_; }
  void setBorderStyle(BorderStyle style);
  ReturnKey returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKey key) { returnKey_ = key; }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType type) { keyboard_ = type; }
  ContentType textContentType() const { return content_; }
  void setTextContentType(ContentType type) { content_ = type; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool v) { clearsOnBegin_ = v; }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

  // ---- first responder (one text input in the process; the keyboard
  // shows while there is one, see Keyboard.h)
  bool becomeFirstResponder();
  bool resignFirstResponder() override;
  bool isEditing() const { return isFirstResponder(); }
  bool takeFocusAsTapped() override { return becomeFirstResponder(); }
  void focusEditor() override;
  // The first responder when it is a field.
  static TextField* currentFirstResponder();

  // ---- the keyboard: each asks the delegate before the text changes
  // Typed text, by the rule of what enters a text (TextInput::enter).
  void insertText(const std::string& text);
  void deleteBackward();
  void pressReturn();
  // Whether a key of the field's keyboard types `text`: a number pad has
  // digits only (a key it lacks types nothing).
  bool acceptsTyped(const std::string& text) const;
  // A field of words (a line break or a tab entering it is a blank); of a
  // number on a number pad (digits only, pasted as typed); of a password
  // (no line break or tab); or of an address or a code, which takes only
  // what shows: what else enters it is refused with the notice.
  InputKind inputKind() const override;
  // Replaces `range` with `replacement` when the delegate agrees.
  bool replaceCharacters(TextRange range, const std::string& replacement) override;
  int cursorPosition() const { return cursor_; }
  // Moves the cursor (UTF-16 units) without changing the text.
  void setCursor(int position) { cursor_ = position; }

  std::string offeredText() const override { return text_; }
  // What an input method is composing at the cursor: shown in the field,
  // not yet part of its text.
  std::string composingText() const;
  // What the field shows: the whole text while it is edited, with what an
  // input method is composing at the cursor; else the text from its start,
  // ended with "…" when it is wider than the field.
  std::string shownText() const;

  void touchEnded(Point p) override;
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 protected:
  int cursorAt() const override { return cursor_; }
  bool allowsCopy() const override { return !secure_; }
  void showSelection() override { syncEditor(); }

 private:
  class Editor;
  void syncEditor();
  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Left;
  BorderStyle border_ = BorderStyle::None;
  ReturnKey returnKey_ = ReturnKey::Default;
  KeyboardType keyboard_ = KeyboardType::Default;
  ContentType content_ = ContentType::None;
  bool secure_ = false;
  bool clearsOnBegin_ = false;
  int cursor_ = 0;
  std::weak_ptr<TextFieldDelegate> delegate_;
  Editor* editor_ = nullptr;  // a Qt child widget, owned by Qt
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace ui
