// SPDX-License-Identifier: GPL-3.0-or-later
// The platform pop-up menu: a column of items, each a title and a key the
// caller recognises it by, shown as an overlay over the whole window and
// pointing at a rectangle of a host view. A tap on an item closes the menu
// and reports that item once; a tap anywhere else closes it and reports
// nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/View.h"

namespace ui {

struct PopupMenuItem {
  std::string title;
  std::string key;
  // An item that destroys what it names: drawn in the kit's destructive
  // colour (ui::destructiveColor, ui/kit/DestructiveColor.h), in its place among the others.
  bool destructive = false;
};

class PopupMenu : public View {
 public:
  // The chosen item and its index.
  using SelectHandler = std::function<void(PopupMenu&, const PopupMenuItem&, int)>;

  explicit PopupMenu(std::vector<PopupMenuItem> items);
  static std::shared_ptr<PopupMenu> create(std::vector<PopupMenuItem> items, SelectHandler onSelect = {});

  const std::vector<PopupMenuItem>& items() const { return items_; }
  int numberOfItems() const { return static_cast<int>(items_.size()); }
  void setOnSelect(SelectHandler fn) { onSelect_ = std::move(fn); }

  // Shows the menu in the window of `view` (else the key window), its arrow
  // pointing at `rect` in `view`'s coordinates. A menu with no items shows
  // nothing.
  void showFromRect(const Rect& rect, View* view);
  // Closes the menu without reporting an item.
  void dismiss();
  // Escape closes it as dismiss() does.
  bool closeForEscape() override {
    dismiss();
    return true;
  }
  bool isVisible() const { return window() != nullptr; }
  // While open it holds the window as an alert does (View::holdsWhatIsBehind).
  bool holdsWhatIsBehind() const override { return true; }
  // The rectangle pointed at, in window coordinates.
  Rect targetRect() const { return target_; }
  // The item buttons, by index (tag = index, identifier "popupMenuItem"; a
  // destructive item's title in the destructive colour).
  std::shared_ptr<Button> buttonAtIndex(int index) const;
  std::shared_ptr<View> card() const { return card_; }
  // Closes the menu and reports the item of `index`, as a tap on it would.
  void selectItem(int index);

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  void rebuild();
  std::vector<PopupMenuItem> items_;
  SelectHandler onSelect_;
  Rect target_;
  bool arrowUp_ = true;
  std::shared_ptr<View> card_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<class TapGestureRecognizer> outside_;
};

using PopupMenuPtr = std::shared_ptr<PopupMenu>;

}  // namespace ui
