// SPDX-License-Identifier: GPL-3.0-or-later
// A multi-line text input with a weak delegate that may refuse to begin,
// to end or to change. It shares the one first responder (and so the
// keyboard) with TextField; the return key puts in a line break, asked of
// the delegate like any other change. Its border is the view's; its text
// keeps an inset from the view's edges and scrolls within what is left.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
  // Sets the text (no delegate call), the cursor at its end: what the rule
  // of entered text keeps of it, said as a paste's refusal is.
  void setText(const std::string& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  // The room between the view's edges and its text: 8 points all round
  // unless set otherwise.
  EdgeInsets textContainerInset() const { return textInset_; }
  void setTextContainerInset(const EdgeInsets& inset);
  // Whether a scroll bar shows beside text taller than the view (it does
  // unless told otherwise). Without it the text still scrolls.
  void setShowsVerticalScrollIndicator(bool shows);

  // The height of a line holding Latin and Han script in the font (the
  // fallback font of the Han characters is higher than most Latin fonts).
  double lineHeight() const;
  // The height the view needs, `width` wide, to show its text's lines whole,
  // their number kept between `minLines` and `maxLines` (more lines scroll),
  // the text's inset and the editor's spare room below the lines included.
  // Every line gets the room of the highest one, at least `lineHeight()`, so
  // the height stays when the script changes.
  double heightForLines(double width, int minLines, int maxLines) const;
  // A laid-out line's height, and the room it holds below its glyphs.
  struct LineRoom {
    double height = 0;
    double leading = 0;
  };

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) { delegate_ = delegate; }

  // ---- first responder (shared with TextField)
  bool becomeFirstResponder();
  bool takeFocusAsTapped() override { return becomeFirstResponder(); }
  void focusEditor() override;
  // Every key types into a text view.
  bool acceptsTyped(const std::string&) const { return true; }
  // Its lines are the text's: a line break entering it is kept.
  InputKind inputKind() const override { return InputKind::Text; }
  bool resignFirstResponder() override;
  bool isEditing() const { return isFirstResponder(); }

  // ---- the keyboard: each asks the delegate before the text changes
  // Typed text, by the rule of what enters a text (TextInput::enter).
  void insertText(const std::string& text);
  void deleteBackward();
  void pressReturn() { insertText("\n"); }
  bool replaceCharacters(TextRange range, const std::string& replacement) override;
  int cursorPosition() const { return cursor_; }
  // Moves the cursor (UTF-16 units) without changing the text.
  void setCursor(int position) { cursor_ = position; }

  std::string offeredText() const override { return text_; }
  // What an input method is composing at the cursor: shown in the view,
  // not yet part of its text.
  std::string composingText() const;

  bool wantsTouches() const override { return true; }
  void touchEnded(Point p) override;
  void layoutSubviews() override;

 protected:
  int cursorAt() const override { return cursor_; }
  void showSelection() override { syncEditor(); }

 private:
  class Editor;
  void syncEditor();
  // The lines of `text` laid out `width` wide.
  std::vector<LineRoom> lines(const std::string& text, double width) const;
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::blackColor();
  bool editable_ = true;
  int cursor_ = 0;
  EdgeInsets textInset_{8, 8, 8, 8};
  std::weak_ptr<TextViewDelegate> delegate_;
  Editor* editor_ = nullptr;  // a Qt child widget, owned by Qt
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
