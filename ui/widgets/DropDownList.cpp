// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/DropDownList.h"

#include "ui/kit/Label.h"

namespace ui {

// Feeds a table from the strings of a list and hands the chosen row to the caller's block. The
// static calls forward to the one shared list, where show swaps in the block, data and header,
// builds the table on first use and reuses it later. Source reads data_ through a plain reference
// to the list that owns it, so nothing is copied and no ownership cycle arises, and new data needs
// the reloadData at the end of show.
class DropDownList::Source : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Source(DropDownList& list) : list_(list) {}
  int numberOfSections(TableView&) override { return list_.data_.empty() ? 0 : 1; }
  int numberOfRows(TableView&, int) override { return static_cast<int>(list_.data_.size()); }
  TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("cell_id");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "cell_id");
    if (ip.row >= 0 && ip.row < static_cast<int>(list_.data_.size()))
      cell->textLabel()->setText(list_.data_[static_cast<size_t>(ip.row)]);
    cell->textLabel()->setTextColor(Color::blackColor());
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override {
    // Without a block a tap does nothing and the list stays open.
    if (!list_.block_) return;
    // Leaving the superview may drop the last other reference to the list; this one keeps it, and
    // this Source, alive until the block returns.
    auto keep = list_.shared_from_this();
    list_.removeFromSuperview();
    // A copy is run because the block may call show, which replaces block_.
    SelectedBlock block = list_.block_;
    block(ip.row);
  }

 private:
  DropDownList& list_;
};

DropDownList::DropDownList() : View(Rect{}), source_(std::make_shared<Source>(*this)) {}

DropDownList::~DropDownList() = default;

std::shared_ptr<DropDownList> DropDownList::sharedDropDown() {
  // Made once and kept for the life of the process.
  static const auto* shared = new std::shared_ptr<DropDownList>(std::make_shared<DropDownList>());
  return *shared;
}

void DropDownList::showInView(View* host, Rect frame, std::vector<std::string> data, ViewPtr header,
                              SelectedBlock block) {
  sharedDropDown()->show(host, frame, std::move(data), std::move(header), std::move(block));
}

void DropDownList::hideInView(View*) { sharedDropDown()->hide(); }

void DropDownList::show(View* host, Rect frame, std::vector<std::string> data, ViewPtr header, SelectedBlock block) {
  block_ = std::move(block);
  data_ = std::move(data);
  // Comes before the table is built or resized, as both take their size from bounds().
  setFrame(frame);
  if (!table_) {
    setBackgroundColor(Color::redColor());
    table_ = std::make_shared<TableView>(bounds(), TableView::Style::Plain);
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    // No separators below the last row (none at all under an empty list).
    table_->setTableFooterView(std::make_shared<View>(Rect{}));
    addSubview(table_);
  } else {
    table_->setFrame(bounds());
  }
  // The same host keeps the list attached as it is; a null host changes only the contents and
  // frame.
  if (host && superview() != host) {
    removeFromSuperview();
    host->addSubview(shared_from_this());
  }
  table_->setTableHeaderView(header);
  table_->reloadData();
}

void DropDownList::hide() { removeFromSuperview(); }

}  // namespace ui
