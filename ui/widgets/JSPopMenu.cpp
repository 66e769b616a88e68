// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/JSPopMenu.h"

#include "ui/kit/Label.h"

namespace ui {

// Feeds a table with the menu's strings and turns a tapped row into a delegate call, after which
// the menu hides. config() sizes the frame from the current items and builds the table, so
// setItems belongs before it and show() after it.
class JSPopMenu::Source : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Source(JSPopMenu& menu) : menu_(menu) {}
  int numberOfRows(TableView&, int) override { return static_cast<int>(menu_.items_.size()); }
  TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("menu_cell");
    // Colours and alpha are set once per new cell; a reused one only gets its text replaced.
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "menu_cell");
      cell->setBackgroundColor(Color::blackColor());
      cell->textLabel()->setTextColor(Color::whiteColor());
      cell->setAlpha(0.5);
    }
    if (ip.row >= 0 && ip.row < static_cast<int>(menu_.items_.size()))
      cell->textLabel()->setText(menu_.items_[static_cast<size_t>(ip.row)]);
    return cell;
  }
  // Rows are 30 points whatever height the menu was configured with.
  double heightForRow(TableView&, IndexPath) override { return kRowHeight; }
  void didSelectRow(TableView&, IndexPath ip) override {
    // The delegate is told before the menu hides, and the menu hides even if the delegate is gone.
    if (auto delegate = menu_.delegate_.lock()) delegate->didSelectMenuItemAtIndexPath(ip);
    menu_.dismiss();
  }

 private:
  JSPopMenu& menu_;
};

JSPopMenu::JSPopMenu() : View(Rect{}), source_(std::make_shared<Source>(*this)) { setHidden(true); }

JSPopMenu::~JSPopMenu() = default;

void JSPopMenu::config(Point origin, double width, double height) {
  // Passing 30 makes the frame fit the rows exactly: four items give 120.
  const double h = static_cast<double>(items_.size()) * height;
  setFrame(Rect(origin.x, origin.y, width, h));
  setHidden(true);
  // Removes the table of an earlier config() so that tables don't pile up.
  if (table_) table_->removeFromSuperview();
  table_ = std::make_shared<TableView>(Rect(0, 0, width, h), TableView::Style::Plain);
  table_->setBackgroundColor(Color::redColor());
  table_->setDataSource(source_);
  table_->setDelegate(source_);
  addSubview(table_);
  table_->reloadData();
}

}  // namespace ui
