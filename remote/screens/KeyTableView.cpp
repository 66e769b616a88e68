// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/KeyTableView.h"

class KeyTableView::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(KeyTableView& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.keyList_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
    return owner_.makeCell(table, indexPath);
  }
  void didSelectRow(ui::TableView&, ui::IndexPath indexPath) override { owner_.didSelect(indexPath); }

 private:
  KeyTableView& owner_;
};

KeyTableView::KeyTableView(ui::Rect frame) : View(frame), source_(std::make_shared<Source>(*this)) {}

KeyTableView::~KeyTableView() = default;

void KeyTableView::didMake() {
  table_ = ui::make<ui::TableView>(bounds(), ui::TableView::Style::Plain);
  table_->setDataSource(source_);
  table_->setDelegate(source_);
  addSubview(table_);
}

void KeyTableView::setKeyList(KeyList keys) {
  keyList_ = std::move(keys);
  lastIndexPath_.reset();
  table_->reloadData();
}

void KeyTableView::setHighlightKeyWithId(bool highlight) { highlightKeyWithId_ = highlight; }

std::shared_ptr<MVIrKey> KeyTableView::keyForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const {
  if (!indexPath || indexPath->row < 0 || indexPath->row >= static_cast<int>(keyList_.size())) return nullptr;
  return keyList_[static_cast<size_t>(indexPath->row)];
}

ui::TableViewCellPtr KeyTableView::cellForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const {
  return indexPath ? table_->cellForRowAtIndexPath(*indexPath) : nullptr;
}

void KeyTableView::layoutSubviews() { table_->setFrame(bounds()); }

ui::TableViewCellPtr KeyTableView::makeCell(ui::TableView& table, ui::IndexPath) {
  auto cell = table.dequeueReusableCell(kReuseIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kReuseIdentifier);
  return cell;
}

void KeyTableView::didSelect(ui::IndexPath indexPath) { lastIndexPath_ = indexPath; }
