// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/MenuController.h"

#include <algorithm>

#include "ui/kit/Font.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Builds a dark bar of buttons from the stored items, lays it over a view's window and runs the
// action behind a tapped title. The controller keeps only a weak pointer to the bar, and the menu
// counts as visible while that bar still has a window. A tap comes back through the shared
// controller with the title alone, so the item is looked up at that moment and the first of two
// equal titles wins.
constexpr double kBarHeight = 36;
constexpr double kItemPadding = 12;
constexpr double kGap = 4;
const Font kItemFont = Font::system(14);

// The bar of items; Escape hides the menu.
class MenuBar : public View {
 public:
  bool closeForEscape() override {
    MenuController::shared().hideMenu();
    return true;
  }
};
}  // namespace

MenuController& MenuController::shared() {
  static auto* controller = new MenuController();
  return *controller;
}

void MenuController::resetForTesting() {
  auto& c = shared();
  c.hideMenu();
  c.items_.clear();
}

void MenuController::setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }

bool MenuController::isMenuVisible() const {
  auto bar = bar_.lock();
  return bar && bar->window();
}

void MenuController::hideMenu() {
  if (auto bar = bar_.lock()) bar->removeFromSuperview();
  bar_.reset();
}

void MenuController::showMenu(const Rect& rect, View& view) {
  hideMenu();
  Window* window = view.window();
  if (!window || items_.empty()) return;
  const Rect target = view.convertRect(rect, nullptr);
  auto bar = make<MenuBar>();
  bar->setIdentifier("editMenu");
  bar->setBackgroundColor(Color::fromWhite(0.1));  // opaque: nothing shows through its items
  bar->setCornerRadius(6);
  double x = 0;
  for (const auto& item : items_) {
    const double w = std::ceil(textWidth(item.title, kItemFont)) + 2 * kItemPadding;
    auto button = make<Button>(Rect(x, 0, w, kBarHeight));
    button->setTitle(item.title);
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(kItemFont);
    const std::string title = item.title;
    button->addTarget(control_event::TouchUpInside, [title](Control&) { MenuController::shared().performItem(title); });
    bar->addSubview(button);
    x += w;
  }
  const Rect bounds = window->bounds();
  // std::clamp needs its upper bound no lower than its lower one, hence the inner max: a bar 400
  // wide in a window of 320 gives -84, raised to 4.
  const double left = std::clamp(target.midX() - x / 2, 4.0, std::max(4.0, bounds.width() - x - 4));
  double top = target.minY() - kBarHeight - kGap;
  // A target at y 50 gives 50 - 36 - 4 = 10, so the bar goes below it.
  if (top < 20) top = std::min(target.maxY() + kGap, bounds.height() - kBarHeight);
  bar->setFrame(Rect(left, top, x, kBarHeight));
  window->addOverlay(bar);
  bar_ = bar;
}

bool MenuController::performItem(const std::string& title) {
  if (!isMenuVisible()) return false;
  auto it = std::find_if(items_.begin(), items_.end(), [&](const MenuItem& i) { return i.title == title; });
  if (it == items_.end()) return false;
  // Copied out because the action may replace the items while it runs.
  auto action = it->action;
  hideMenu();
  if (action) action();
  return true;
}

}  // namespace ui
