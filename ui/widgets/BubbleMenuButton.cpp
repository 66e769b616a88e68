// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/BubbleMenuButton.h"

#include <algorithm>

#include "ui/kit/GestureRecognizer.h"

namespace ui {

// Holds a home view and a column of buttons in one view whose frame follows the collapsed state. A
// tap on the home view goes through toggle to showButtons or dismissButtons, which set collapsed_
// and the hidden flags; resize then works out the frame from homeFrame_, and layoutSubviews places
// everything inside it. The setters for direction and spacing only store their value, which counts
// from the next resize or layout on.
BubbleMenuButton::BubbleMenuButton(Rect frame, ViewPtr homeView)
    : View(frame), home_(std::move(homeView)), homeFrame_(frame) {}

void BubbleMenuButton::didMake() {
  View::didMake();
  setClipsToBounds(false);
  if (!home_) home_ = std::make_shared<View>(Rect{});
  home_->setUserInteractionEnabled(true);
  addSubview(home_);
  // Wired here because weak_from_this is still empty in the constructor. The handler holds a weak
  // pointer, since home_ is owned by this view and a strong one would make a cycle.
  std::weak_ptr<View> weak = weak_from_this();
  home_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<BubbleMenuButton>(weak.lock())) self->toggle();
  }));
}

void BubbleMenuButton::addButtons(const std::vector<std::shared_ptr<Button>>& buttons) {
  std::weak_ptr<View> weak = weak_from_this();
  for (const auto& button : buttons) {
    if (!button) continue;
    button->setHidden(collapsed_);
    button->addTarget(control_event::TouchUpInside, [weak](Control&) {
      if (auto self = std::static_pointer_cast<BubbleMenuButton>(weak.lock())) self->dismissButtons();
    });
    addSubview(button);
    buttons_.push_back(button);
  }
  resize();
}

void BubbleMenuButton::setHomeFrame(Rect frame) {
  homeFrame_ = frame;
  resize();
}

void BubbleMenuButton::showButtons() {
  collapsed_ = false;
  for (const auto& button : buttons_) button->setHidden(false);
  resize();
}

void BubbleMenuButton::dismissButtons() {
  collapsed_ = true;
  for (const auto& button : buttons_) button->setHidden(true);
  resize();
}

void BubbleMenuButton::toggle() {
  if (collapsed_) {
    showButtons();
  } else {
    dismissButtons();
  }
}

// Example, upwards: a 40 × 40 home at (100, 300) and two 60 × 30 buttons with spacing 10 give
// extra 80 and the frame (80, 220, 60, 120).
void BubbleMenuButton::resize() {
  double extra = 0;
  double width = homeFrame_.width();
  if (!collapsed_) {
    for (const auto& button : buttons_) {
      extra += spacing_ + button->frame().height();
      width = std::max(width, button->frame().width());
    }
  }
  // The right edge stays where the home view's is; extra width goes to the left.
  const double x = homeFrame_.x() + homeFrame_.width() - width;
  if (direction_ == Direction::Up) {
    setFrame(Rect(x, homeFrame_.y() - extra, width, homeFrame_.height() + extra));
  } else {
    setFrame(Rect(x, homeFrame_.y(), width, homeFrame_.height() + extra));
  }
  setNeedsLayout();
  layoutSubviews();
}

void BubbleMenuButton::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double homeTop = direction_ == Direction::Up ? bounds().height() - homeFrame_.height() : 0;
  home_->setFrame(Rect(w - homeFrame_.width(), homeTop, homeFrame_.width(), homeFrame_.height()));
  // The running edge of the column. In the example above homeTop is 80, so the buttons land at 40
  // and 0.
  double edge = direction_ == Direction::Up ? homeTop : homeFrame_.height();
  for (const auto& button : buttons_) {
    const Size size = button->frame().size;
    // Centred over the home view.
    const double x = w - homeFrame_.width() / 2 - size.width / 2;
    if (direction_ == Direction::Up) {
      edge -= spacing_ + size.height;
      // The clamp keeps a wide button inside the view: 60 wide over a 40 wide home would start at
      // 10 and end at 70 in a width of 60, so it starts at 0.
      button->setFrame(Rect(std::max(0.0, std::min(x, w - size.width)), edge, size.width, size.height));
    } else {
      edge += spacing_;
      button->setFrame(Rect(std::max(0.0, std::min(x, w - size.width)), edge, size.width, size.height));
      edge += size.height;
    }
  }
}

}  // namespace ui
