// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/DestructiveColor.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Presents a column of buttons at the bottom of the window. The constructor fixes the order of the
// titles, and a button's index is its place in titles_; that same number picks its font and
// colour. rebuild lays everything out afresh for the current bounds, adding up the rows first
// because the card's top edge depends on their total height. Dismissing withdraws the sheet and
// then reports the index to the delegate.
constexpr double kRow = 50;
constexpr double kGap = 8;
// The window's top edge keeps at least this much free above a tall sheet.
constexpr double kTopMargin = 40;
}  // namespace

// An empty title makes no button and takes no number. With a destructive title, two others and a
// cancel title the indexes are 0, 1 and 2, and 3; without the destructive one the others start at
// 0. An index whose button is absent is not set here.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancel,
                         std::string destructive, std::vector<std::string> others)
    : IndexedDialog(std::move(delegate)), title_(std::move(title)) {
  setIdentifier("actionSheet");
  if (!destructive.empty()) {
    destructiveIndex_ = 0;
    titles_.push_back(std::move(destructive));
  }
  if (!others.empty()) firstOther_ = static_cast<int>(titles_.size());
  for (auto& t : others) titles_.push_back(std::move(t));
  if (!cancel.empty()) {
    cancelIndex_ = static_cast<int>(titles_.size());
    titles_.push_back(std::move(cancel));
  }
}

std::shared_ptr<ActionSheet> ActionSheet::create(const std::string& title, std::shared_ptr<ActionSheetDelegate> delegate,
                                                 const std::string& cancel, const std::string& destructive,
                                                 const std::vector<std::string>& others) {
  // The constructor takes the delegate as a weak pointer, so the caller must keep its own
  // reference for as long as it wants to be told.
  return make<ActionSheet>(title, delegate, cancel, destructive, others);
}

void ActionSheet::rebuild() {
  clearCard();
  card_->setBackgroundColor(Color::clearColor());
  card_->setCornerRadius(0);
  const Rect b = bounds();
  const double w = b.width() - 2 * kGap;
  // The group of title, destructive and other buttons, then the cancel button apart.
  auto group = make<View>();
  group->setBackgroundColor(Color::fromWhite(0.97));
  group->setCornerRadius(12);
  group->setClipsToBounds(true);
  double y = 0;
  if (!title_.empty()) {
    auto label = make<Label>();
    label->setText(title_);
    label->setFont(Font::system(13));
    label->setTextColor(Color::grayColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setIdentifier("dialogTitle");
    const Size s = measureText(title_, label->font(), {w - 32, 0}, 0);
    label->setFrame(Rect(16, 12, w - 32, std::ceil(s.height)));
    group->addSubview(label);
    // The title's height plus 12 above and 12 below: a text 32 high puts the first button at 56.
    y = std::ceil(s.height) + 24;
  }
  double cancelHeight = 0;
  std::shared_ptr<Button> cancel;
  for (size_t i = 0; i < titles_.size(); ++i) {
    const int index = static_cast<int>(i);
    const Font font = index == cancelIndex_ ? Font::boldSystem(20) : Font::system(20);
    auto button = addButton(titles_[i], index, font,
                            index == destructiveIndex_ ? destructiveColor() : Color::rgba(0, 122 / 255.0, 1, 1));
    // A title longer than the row shows whole in a smaller size, then on two lines.
    const double titleWidth = std::max(0.0, w - 24);
    if (!fitWordsInLines(*button->titleLabel(), font, 16, titleWidth, kRow - 4, 1))
      fitWordsInLines(*button->titleLabel(), font, 13, titleWidth, kRow - 4, 2);
    button->setNeedsLayout();
    if (index == cancelIndex_) {
      // Set aside to be placed under the group. It keeps its index but adds nothing to y.
      cancel = button;
      cancelHeight = kRow;
      continue;
    }
    setHairline(*button);
    button->setFrame(Rect(0, y, w, kRow));
    group->addSubview(button);
    y += kRow;
  }
  // A group taller than the window leaves room for scrolls within it.
  const double cancelPart = cancel ? kGap + cancelHeight : 0;
  // At least one row stays visible however low the window is. In a window 568 high with a cancel
  // button the room is 568 - 40 - 58 - 8 = 462, so without a title nine rows (450) fit and ten
  // (500) scroll.
  const double room = std::max(kRow, b.height() - kTopMargin - cancelPart - kGap);
  const double groupHeight = std::min(y, room);
  const double total = groupHeight + cancelPart + kGap;
  // total includes the gap below the card. Three rows and cancel make 150 + 58 + 8 = 216, so in a
  // window 568 high the card runs from 352 to 560.
  card_->setFrame(Rect(kGap, b.maxY() - total, w, total - kGap));
  group->setFrame(Rect(0, 0, w, y));
  if (y > room) {
    auto scroller = make<ScrollView>(Rect(0, 0, w, groupHeight));
    scroller->setIdentifier("actionSheetScroller");
    scroller->setBackgroundColor(group->backgroundColor());
    // The scroller is the part that stays in place, so it takes the round corners and the group
    // moving inside it becomes square.
    scroller->setCornerRadius(12);
    scroller->setContentSize({w, y});
    group->setCornerRadius(0);
    scroller->addSubview(group);
    card_->addSubview(scroller);
  } else {
    card_->addSubview(group);
  }
  if (cancel) {
    cancel->setBackgroundColor(Color::whiteColor());
    cancel->setCornerRadius(12);
    cancel->setFrame(Rect(0, groupHeight + kGap, w, cancelHeight));
    card_->addSubview(cancel);
  }
}

void ActionSheet::layoutSubviews() { fitWindow(); }

void ActionSheet::showInView(View*) { showInKeyWindow(); }

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  // withdraw may let go of the last other reference to the sheet. This one keeps it alive until
  // the delegate call, which is passed *this, has returned.
  auto keep = shared_from_this();
  withdraw();
  if (auto d = delegate()) d->didDismiss(*this, index);
}

}  // namespace ui
