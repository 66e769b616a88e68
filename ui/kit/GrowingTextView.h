// SPDX-License-Identifier: GPL-3.0-or-later
// A multi-line text input that grows with its text between a least and a
// most number of lines (1 to 4 unless told otherwise) and reports each change
// of its height to its delegate before it takes it. It shows a placeholder
// while empty, keeps its text inside a content inset, and labels its return
// key. Every change (typed, deleted, or the return key's "\n") is asked of
// the delegate first with the replacement text.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextView.h"
#include "ui/kit/View.h"

namespace ui {

class GrowingTextView;

class GrowingTextViewDelegate {
 public:
  virtual ~GrowingTextViewDelegate() = default;
  virtual bool shouldBeginEditing(GrowingTextView&) { return true; }
  virtual void didBeginEditing(GrowingTextView&) {}
  virtual void didEndEditing(GrowingTextView&) {}
  virtual bool shouldChangeText(GrowingTextView&, TextRange, const std::string& /*replacement*/) { return true; }
  virtual void didChange(GrowingTextView&) {}
  // Before the view takes its new height (its frame still has the old one).
  virtual void willChangeHeight(GrowingTextView&, double /*height*/) {}
  virtual void didChangeHeight(GrowingTextView&, double /*height*/) {}
};

class GrowingTextView : public View {
 public:
  explicit GrowingTextView(Rect frame = {});
  void didMake() override;

  std::string text() const;
  // Sets the text without asking the delegate; the height follows.
  void setText(const std::string& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& text);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(const EdgeInsets& inset);
  int minNumberOfLines() const { return minLines_; }
  void setMinNumberOfLines(int lines);
  int maxNumberOfLines() const { return maxLines_; }
  void setMaxNumberOfLines(int lines);
  // The label of the return key ("send", "done" ...); the desktop's Enter key
  // is that key.
  const std::string& returnKeyType() const { return returnKey_; }
  void setReturnKeyType(std::string label) { returnKey_ = std::move(label); }

  std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<GrowingTextViewDelegate>& d) { delegate_ = d; }

  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  // The inner text view (typing goes there).
  std::shared_ptr<TextView> internalTextView() const { return textView_; }
  std::shared_ptr<Label> placeholderLabel() const { return placeholderLabel_; }

  // The room between the text and the view's sides, within the content
  // inset.
  static constexpr double kTextSideInset = 4;

  // The height the text needs now to show its lines whole: its lines
  // (within the limits) as the inner text view lays them out, plus the
  // inset above and below.
  double measuredHeight() const;
  // Takes the measured height when it differs, telling the delegate.
  void refreshHeight();

  void layoutSubviews() override;

 private:
  class Relay;
  std::shared_ptr<TextView> textView_;
  std::shared_ptr<Label> placeholderLabel_;
  std::shared_ptr<Relay> relay_;
  std::weak_ptr<GrowingTextViewDelegate> delegate_;
  Font font_ = Font::system(16);
  std::string placeholder_;
  EdgeInsets inset_;
  int minLines_ = 1;
  int maxLines_ = 4;
  std::string returnKey_ = "return";
};

}  // namespace ui
