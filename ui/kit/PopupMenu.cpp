// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/PopupMenu.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/DestructiveColor.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Builds a dark card of item buttons inside a clear view that covers the whole window, with an
// arrow drawn at the rectangle pointed at. showFromRect stores that rectangle in window
// coordinates, takes the window's bounds as its own frame, has rebuild lay out the card, and then
// adds the menu as an overlay. The layout order matters because rebuild measures against bounds()
// and leaves arrowUp_ and the card's frame for draw to use. A tap ends in selectItem or dismiss,
// and both close the menu by taking it out of its superview.
constexpr double kRow = 44;
constexpr double kPadding = 16;
constexpr double kMinimumWidth = 120;
constexpr double kArrow = 8;
constexpr double kMargin = 8;
// Opaque: nothing behind shows through the items' texts.
const Color kCardColor = Color::fromWhite(0.2);
}  // namespace

PopupMenu::PopupMenu(std::vector<PopupMenuItem> items) : items_(std::move(items)) {
  setIdentifier("popupMenu");
  setBackgroundColor(Color::clearColor());
  card_ = make<View>();
  card_->setBackgroundColor(kCardColor);
  card_->setCornerRadius(6);
  card_->setClipsToBounds(true);
  card_->setIdentifier("popupMenuCard");
  addSubview(card_);
}

// The menu has to be owned by a shared_ptr: showFromRect and selectItem call shared_from_this, and
// the tap handlers hold weak references to it.
std::shared_ptr<PopupMenu> PopupMenu::create(std::vector<PopupMenuItem> items, SelectHandler onSelect) {
  auto menu = make<PopupMenu>(std::move(items));
  menu->setOnSelect(std::move(onSelect));
  return menu;
}

std::shared_ptr<Button> PopupMenu::buttonAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<size_t>(index)];
}

void PopupMenu::rebuild() {
  // Goes over a copy of the list, since removing a subview changes the list being walked. The
  // separators go too, not just the buttons.
  for (auto& sv : std::vector<ViewPtr>(card_->subviews())) sv->removeFromSuperview();
  buttons_.clear();
  const Rect b = bounds();
  const Font font = Font::system(16);
  // The widest title sets the width, with 16 of padding on both sides: a title 150 wide gives 182,
  // while one 60 wide gives 92 and is raised to the minimum of 120.
  double width = kMinimumWidth;
  for (const auto& item : items_)
    width = std::max(width, std::ceil(measureText(item.title, font, {b.width(), 0}, 1).width) + 2 * kPadding);
  width = std::min(width, b.width() - 2 * kMargin);
  const double height = kRow * static_cast<double>(items_.size());
  // Below the rectangle when it fits, else above it; centred on it as far as
  // the window allows.
  arrowUp_ = target_.maxY() + kArrow + height <= b.maxY() - kMargin || target_.minY() - kArrow - height < b.minY();
  // In bounds 568 high, three items are 132 high. A target from 500 to 520 would put the card's
  // end at 660, past 560, so it goes above, at 500 - 8 - 132 = 360. When neither side fits, it
  // goes below.
  const double y = arrowUp_ ? target_.maxY() + kArrow : target_.minY() - kArrow - height;
  double x = target_.midX() - width / 2;
  // The inner max keeps the upper limit from falling under the lower one, which std::clamp does
  // not allow; a card as wide as the window permits then starts at the left margin.
  x = std::clamp(x, b.minX() + kMargin, std::max(b.minX() + kMargin, b.maxX() - kMargin - width));
  card_->setFrame(Rect(x, y, width, height));
  std::weak_ptr<View> weak = weak_from_this();
  for (size_t i = 0; i < items_.size(); ++i) {
    const int index = static_cast<int>(i);
    auto button = make<Button>();
    button->setTitle(items_[i].title);
    const Color color = items_[i].destructive ? destructiveColor() : Color::whiteColor();
    button->setTitleColor(color);
    button->setTitleColor(color.withAlpha(0.6), control_state::Highlighted);
    button->titleLabel()->setFont(font);
    button->setTag(index);
    button->setIdentifier("popupMenuItem");
    button->setFrame(Rect(0, kRow * static_cast<double>(i), width, kRow));
    // The button is owned by the menu, so a strong reference in its handler would form a cycle and
    // keep the menu alive.
    button->addTarget(control_event::TouchUpInside, [weak, index](Control&) {
      if (auto self = std::static_pointer_cast<PopupMenu>(weak.lock())) self->selectItem(index);
    });
    if (i + 1 < items_.size()) {
      auto line = make<View>(Rect(kPadding / 2, kRow * static_cast<double>(i + 1) - 0.5, width - kPadding, 0.5));
      line->setBackgroundColor(Color::fromWhite(1, 0.2));
      card_->addSubview(line);
    }
    card_->addSubview(button);
    buttons_.push_back(button);
  }
  update();
}

void PopupMenu::showFromRect(const Rect& rect, View* view) {
  if (items_.empty()) return;
  Window* window = view ? view->window() : nullptr;
  if (!window) window = Application::sharedApplication().keyWindow();
  if (!window) return;
  // With no view in a window there is nothing to convert from, and the rectangle is taken as
  // window coordinates already.
  target_ = view && view->window() ? view->convertRect(rect, nullptr) : rect;
  setFrame(window->bounds());
  // Made once and kept, so showing the same menu again does not add a second recognizer.
  if (!outside_) {
    std::weak_ptr<View> weak = weak_from_this();
    outside_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
      auto self = std::static_pointer_cast<PopupMenu>(weak.lock());
      if (!self || !self->isVisible()) return;
      // A tap on the card between items (or on a separator) keeps the menu.
      if (self->card_->frame().contains(g.locationInView(self.get()))) return;
      self->dismiss();
    });
    addGestureRecognizer(outside_);
  }
  rebuild();
  window->addOverlay(shared_from_this());
}

void PopupMenu::dismiss() {
  // The superview may hold the last reference, so this one keeps the menu alive until the removal
  // has returned.
  auto keep = weak_from_this().lock();
  removeFromSuperview();
}

void PopupMenu::selectItem(int index) {
  if (index < 0 || index >= numberOfItems() || !isVisible()) return;
  auto keep = shared_from_this();
  // Closed first, so the item is reported once and its handler may show
  // another menu.
  dismiss();
  if (onSelect_) {
    // A copy is called, so the handler may replace onSelect_ through setOnSelect without
    // destroying the function that is running.
    auto fn = onSelect_;
    fn(*this, items_[static_cast<size_t>(index)], index);
  }
}

void PopupMenu::layoutSubviews() {
  // Follows a change in the window's size. The card is rebuilt because its width, side and
  // position all depend on the bounds; with an unchanged frame nothing is done.
  if (auto* w = window(); w && frame() != w->bounds()) {
    setFrame(w->bounds());
    rebuild();
  }
}

void PopupMenu::draw(Painter& painter, const Rect& rect) {
  View::draw(painter, rect);
  if (items_.empty()) return;
  const Rect c = card_->frame();
  // The tip stays 16 inside the card's sides, so the arrow's base starts at least 8 in and clears
  // the corners of radius 6. For a card from 8 to 128 and a target centred on 10, the tip is at
  // 24.
  const double tip = std::clamp(target_.midX(), c.minX() + 2 * kArrow, c.maxX() - 2 * kArrow);
  Path arrow;
  if (arrowUp_) {
    arrow.moveTo({tip - kArrow, c.minY()});
    arrow.lineTo({tip, c.minY() - kArrow});
    arrow.lineTo({tip + kArrow, c.minY()});
  } else {
    arrow.moveTo({tip - kArrow, c.maxY()});
    arrow.lineTo({tip, c.maxY() + kArrow});
    arrow.lineTo({tip + kArrow, c.maxY()});
  }
  arrow.close();
  painter.fillPath(arrow, kCardColor);
}

}  // namespace ui
