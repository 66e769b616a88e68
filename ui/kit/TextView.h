// SPDX-License-Identifier: GPL-3.0-or-later
// A multi-line text input with a weak delegate that may refuse to begin,
// to end or to change. It shares the one first responder (and so the
// keyboard) with TextField; the return key puts in a line break, asked of
// the delegate like any other change. Its border is the view's.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Font.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/View.h"

namespace ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool shouldChangeText(TextView&, TextRange, const std::string& /*replacement*/) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public View, public TextOffering, public TextInput {
 public:
  explicit TextView(Rect frame = {});
  ~TextView() override;

  std::string text() const override { return text_; }
  // Sets the text as it is (no delegate call), the cursor at its end.
  void setText(const std::string& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) { delegate_ = delegate; }

  // ---- first responder (shared with TextField)
  bool becomeFirstResponder();
  bool resignFirstResponder() override;
  bool isEditing() const { return isFirstResponder(); }

  // ---- the keyboard: each asks the delegate before the text changes
  void insertText(const std::string& text);
  void deleteBackward();
  void pressReturn() { insertText("\n"); }
  bool replaceCharacters(TextRange range, const std::string& replacement) override;
  int cursorPosition() const { return cursor_; }
  // Moves the cursor (UTF-16 units) without changing the text.
  void setCursor(int position) { cursor_ = position; }

  std::string offeredText() const override { return text_; }

  bool wantsTouches() const override { return true; }
  void touchEnded(Point p) override;
  void layoutSubviews() override;

 protected:
  int cursorAt() const override { return cursor_; }
  void showSelection() override { syncEditor(); }

 private:
  class Editor;
  void syncEditor();
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::blackColor();
  bool editable_ = true;
  int cursor_ = 0;
  std::weak_ptr<TextViewDelegate> delegate_;
  Editor* editor_ = nullptr;  // a Qt child widget, owned by Qt
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
