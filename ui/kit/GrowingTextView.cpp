// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/GrowingTextView.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Hands the inner text view's events to the growing view and its delegate.
class GrowingTextView::Relay final : public TextViewDelegate {
 public:
  explicit Relay(GrowingTextView& owner) : owner_(owner) {}
  bool textViewShouldBeginEditing(TextView&) override {
    // The local shared pointer keeps the delegate alive through the call, as the view itself holds
    // it only weakly. With no delegate the answer is yes.
    auto d = owner_.delegate();
    return !d || d->shouldBeginEditing(owner_);
  }
  void textViewDidBeginEditing(TextView&) override {
    if (auto d = owner_.delegate()) d->didBeginEditing(owner_);
  }
  void textViewDidEndEditing(TextView&) override {
    if (auto d = owner_.delegate()) d->didEndEditing(owner_);
  }
  bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) override {
    auto d = owner_.delegate();
    return !d || d->shouldChangeText(owner_, range, replacement);
  }
  void textViewDidChange(TextView&) override {
    // The placeholder and the height are settled before the delegate hears of the change, so
    // didChange() sees the view as it now stands.
    owner_.placeholderLabel_->setHidden(!owner_.text().empty());
    owner_.refreshHeight();
    if (auto d = owner_.delegate()) d->didChange(owner_);
  }

 private:
  GrowingTextView& owner_;
};

// The subviews come in didMake(). Until it has run their pointers are null, so the text, font and
// line setters must not be called before it.
GrowingTextView::GrowingTextView(Rect frame) : View(frame) {}

void GrowingTextView::didMake() {
  textView_ = make<TextView>();
  textView_->setFont(font_);
  textView_->setBackgroundColor(Color::clearColor());
  // The content inset is the room above and below the text; 4 points on
  // either side keep the cursor clear of the edges. The view grows instead
  // of scrolling until its most lines, so no scroll bar takes room.
  textView_->setTextContainerInset({0, kTextSideInset, 0, kTextSideInset});
  textView_->setShowsVerticalScrollIndicator(false);
  addSubview(textView_);
  placeholderLabel_ = make<Label>();
  placeholderLabel_->setFont(font_);
  placeholderLabel_->setTextColor(Color::lightGrayColor());
  addSubview(placeholderLabel_);
  // The relay refers to this view by plain reference, and relay_ holds a share of it so that it
  // lives as long as the view.
  relay_ = std::make_shared<Relay>(*this);
  textView_->setDelegate(relay_);
}

std::string GrowingTextView::text() const { return textView_->text(); }

void GrowingTextView::setText(const std::string& text) {
  textView_->setText(text);
  placeholderLabel_->setHidden(!text.empty());
  refreshHeight();
}

void GrowingTextView::setFont(const Font& font) {
  font_ = font;
  textView_->setFont(font);
  placeholderLabel_->setFont(font);
  refreshHeight();
}

void GrowingTextView::setPlaceholder(const std::string& text) {
  placeholder_ = text;
  placeholderLabel_->setText(text);
}

void GrowingTextView::setContentInset(const EdgeInsets& inset) {
  inset_ = inset;
  // Asked for apart from the height: moving 4 points from the top inset to the bottom one leaves
  // the height alone but must still move the text.
  setNeedsLayout();
  refreshHeight();
}

void GrowingTextView::setMinNumberOfLines(int lines) {
  // The limits keep 1 <= minLines_ <= maxLines_, and the one set last pushes the other: from 1 to
  // 4, a least of 6 gives 6 to 6.
  minLines_ = std::max(1, lines);
  maxLines_ = std::max(maxLines_, minLines_);
  refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int lines) {
  maxLines_ = std::max(1, lines);
  minLines_ = std::min(minLines_, maxLines_);
  refreshHeight();
}

bool GrowingTextView::becomeFirstResponder() { return textView_->becomeFirstResponder(); }
bool GrowingTextView::resignFirstResponder() { return textView_->resignFirstResponder(); }
bool GrowingTextView::isFirstResponder() const { return textView_->isFirstResponder(); }

double GrowingTextView::measuredHeight() const {
  // At least 1 point, so that a view with no width yet does not ask for a layout in zero or
  // negative room.
  const double width = std::max(1.0, frame().width() - inset_.left - inset_.right);
  return textView_->heightForLines(width, minLines_, maxLines_) + inset_.top + inset_.bottom;
}

void GrowingTextView::refreshHeight() {
  const double height = measuredHeight();
  // Under half a point counts as no change, so rounding does not set off delegate calls: 40.3
  // against 40 is left alone.
  if (std::abs(height - frame().height()) < 0.5) return;
  auto d = delegate();
  if (d) d->willChangeHeight(*this, height);
  // Read after willChangeHeight(), so a move the delegate makes there is kept and only the height
  // is replaced.
  Rect f = frame();
  f.size.height = height;
  setFrame(f);
  if (d) d->didChangeHeight(*this, height);
}

void GrowingTextView::layoutSubviews() {
  const Rect b = bounds();
  const Rect inner(inset_.left, inset_.top, std::max(0.0, b.width() - inset_.left - inset_.right),
                   std::max(0.0, b.height() - inset_.top - inset_.bottom));
  textView_->setFrame(inner);
  // The same side inset as the text container and one line high, so the placeholder sits where the
  // first line of text goes.
  placeholderLabel_->setFrame(Rect(inner.minX() + kTextSideInset, inner.minY(),
                                   std::max(0.0, inner.width() - 2 * kTextSideInset), textView_->lineHeight()));
}

}  // namespace ui
