// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/KeyTableView.h"

#include "model/KeyNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/Color.h"
#include "ui/kit/Image.h"
#include "ui/widgets/Scale.h"

namespace {

// The background of the remote screens.
const ui::Color kHighlightColor = ui::Color::rgba(236 / 255.0, 240 / 255.0, 241 / 255.0, 1);

}  // namespace

// Hands the table's questions on to the owner's private members, which it can reach as a friend.
class KeyTableView::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(KeyTableView& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.keyList_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
    return owner_.makeCell(table, indexPath);
  }
  void didSelectRow(ui::TableView&, ui::IndexPath indexPath) override { owner_.didSelect(indexPath); }

 private:
  // A plain reference, so a Source must not be called once its view is gone.
  KeyTableView& owner_;
};

// The Source only stores the reference here; `table_` stays null until `didMake` has run.
KeyTableView::KeyTableView(ui::Rect frame) : View(frame), source_(std::make_shared<Source>(*this)) {}

KeyTableView::~KeyTableView() = default;

// Must run before `setKeyList` or a layout pass, since both use `table_` without a null check.
void KeyTableView::didMake() {
  table_ = ui::make<ui::TableView>(bounds(), ui::TableView::Style::Plain);
  table_->setDataSource(source_);
  table_->setDelegate(source_);
  addSubview(table_);
}

void KeyTableView::setKeyList(KeyList keys) {
  keyList_ = std::move(keys);
  // The names and the touched row belong to the old list, so both are dropped before the reload
  // asks for new cells.
  keyNames_ = {};
  lastIndexPath_.reset();
  table_->reloadData();
}

// Does not reload: a row already made keeps its tint until its cell is made again.
void KeyTableView::setHighlightKeyWithId(bool highlight) { highlightKeyWithId_ = highlight; }

std::shared_ptr<MVIrKey> KeyTableView::keyForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const {
  // With 3 keys, rows 0 to 2 pass and row 3 gives null; the section is not looked at.
  if (!indexPath || indexPath->row < 0 || indexPath->row >= static_cast<int>(keyList_.size())) return nullptr;
  return keyList_[static_cast<size_t>(indexPath->row)];
}

ui::TableViewCellPtr KeyTableView::cellForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const {
  return indexPath ? table_->cellForRowAtIndexPath(*indexPath) : nullptr;
}

void KeyTableView::layoutSubviews() { table_->setFrame(bounds()); }

ui::TableViewCellPtr KeyTableView::makeCell(ui::TableView& table, ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kReuseIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kReuseIdentifier);
  auto key = keyForRowAtIndexPath(indexPath);
  auto store = MVDataManager::sharedManager();
  // Read when first shown, from the store the rows' key types are named in.
  if (!keyNames_.holds(keyList_)) keyNames_ = mvkeynames::RemoteKeyNames(keyList_);
  ui::Image image;
  if (key) {
    const auto named = store ? ui::Image::named(store->getKeyImage(key->_keyType)) : ui::Image();
    // The image becomes a square of the cell's height: a cell 44 high gets 44 by 44.
    const double side = cell->frame().height();
    if (!named.isNull()) image = Scale::scaleToSize(named, ui::Size(side, side));
  }
  // Set even when empty, or a reused cell would keep the image of its former row.
  cell->imageView()->setImage(image);
  cell->textLabel()->setText(keyNames_.nameOf(key));
  cell->setAccessoryType(ui::TableViewCell::Accessory::None);
  const bool tinted = highlightKeyWithId_ && key && key->_id;
  // Untinted, the content lets the cell's own background (and its separator
  // and selection) show through.
  cell->contentView()->setBackgroundColor(tinted ? kHighlightColor : ui::Color::clearColor());
  cell->setNeedsLayout();
  return cell;
}

void KeyTableView::didSelect(ui::IndexPath indexPath) {
  // The old mark goes before the new one is set, so touching the same row twice leaves it checked.
  if (auto previous = cellForRowAtIndexPath(lastIndexPath_)) {
    previous->setAccessoryType(ui::TableViewCell::Accessory::None);
  }
  if (auto touched = cellForRowAtIndexPath(indexPath)) touched->setAccessoryType(ui::TableViewCell::Accessory::Checkmark);
  // Stored before the delegate is told, so `selectedKey()` already gives the new key inside the
  // callback.
  lastIndexPath_ = indexPath;
  if (auto delegate = delegate_.lock()) delegate->keyTableViewDidSelectKey(keyForRowAtIndexPath(indexPath), indexPath);
}
