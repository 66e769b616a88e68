// SPDX-License-Identifier: GPL-3.0-or-later
// The shared edit menu: a dark bar of item titles shown above a rectangle of
// a view (below it when there is no room above). A tap on an item hides the
// menu and runs the item's action; the menu also hides when a text input
// begins editing or when it is shown elsewhere. One for the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/View.h"

namespace ui {

struct MenuItem {
  std::string title;
  std::function<void()> action;
};

class MenuController {
 public:
  static MenuController& shared();
  // Hides the menu and forgets its items.
  static void resetForTesting();

  const std::vector<MenuItem>& menuItems() const { return items_; }
  void setMenuItems(std::vector<MenuItem> items);
  // Shows the items over `rect` (in `view`'s bounds coordinates) in the
  // view's window; nothing without items or without a window.
  void showMenu(const Rect& rect, View& view);
  void hideMenu();
  bool isMenuVisible() const;
  // The bar while it shows (identifier "editMenu"; its buttons carry the
  // item titles).
  std::shared_ptr<View> menuView() const { return bar_.lock(); }
  // What a tap on the item titled `title` does; false when no such item shows.
  bool performItem(const std::string& title);

 private:
  MenuController() = default;
  std::vector<MenuItem> items_;
  std::weak_ptr<View> bar_;
};

}  // namespace ui
