// SPDX-License-Identifier: GPL-3.0-or-later
// A list menu that stays in its host and is shown and hidden in place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace ui {

class JSPopMenuDelegate {
 public:
  virtual ~JSPopMenuDelegate() = default;
  virtual void didSelectMenuItemAtIndexPath(IndexPath) {}
};

class JSPopMenu : public View {
 public:
  static constexpr double kRowHeight = 30;

  JSPopMenu();
  ~JSPopMenu() override;

  // Frame (x, y, width, items × height), hidden, with a new list inside.
  void config(Point origin, double width, double height);
  void show() { setHidden(false); }
  void dismiss() { setHidden(true); }
  bool isShow() const { return !isHidden(); }
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items) { items_ = std::move(items); }
  void setDelegate(const std::shared_ptr<JSPopMenuDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<TableView> tableView() const { return table_; }

 private:
  class Source;
  std::vector<std::string> items_;
  std::weak_ptr<JSPopMenuDelegate> delegate_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<TableView> table_;
};

}  // namespace ui
