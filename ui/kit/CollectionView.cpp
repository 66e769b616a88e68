// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/CollectionView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/kit/DisabledLook.h"
#include "ui/kit/Misuse.h"

namespace ui {

// ------------------------------------------------------------ CollectionViewCell

CollectionViewCell::CollectionViewCell(Rect frame) : CollectionReusableView(frame) {
  // Holds what the cell shows, in front of both backgrounds, which are inserted below it.
  content_ = make<View>(Rect({0, 0}, frame.size));
  addSubview(content_);
}

void CollectionViewCell::setSelected(bool v) {
  selected_ = v;
  refreshBackground();
}

void CollectionViewCell::setHighlighted(bool v) {
  highlighted_ = v;
  refreshBackground();
}

void CollectionViewCell::setAvailable(bool available) {
  available_ = available;
  // Only the content is dimmed; the backgrounds keep their full strength. tapItem also refuses a
  // cell that is not available.
  content_->setAlpha(available ? 1.0 : kDisabledAlpha);
}

void CollectionViewCell::setBackgroundView(ViewPtr v) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(v);
  // Index 0 puts it at the very back and pushes a selected background already there up to index 1.
  if (background_) insertSubview(background_, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(ViewPtr v) {
  if (selectedBackground_) selectedBackground_->removeFromSuperview();
  selectedBackground_ = std::move(v);
  // Lies above the plain background and below the content: with a background the order is 0
  // background, 1 selected background, 2 content.
  if (selectedBackground_) insertSubview(selectedBackground_, background_ ? 1 : 0);
  refreshBackground();
  setNeedsLayout();
}

// The view may have been moved to another parent since it was set, so it counts as hosted only
// while it still sits in this cell's content.
ViewPtr CollectionViewCell::hostedView() const {
  return hosted_ && hosted_->superview() == content_.get() ? hosted_ : nullptr;
}

void CollectionViewCell::setHostedView(ViewPtr v) {
  if (v && v == hostedView()) return;
  // Going through hostedView() leaves an old view alone when another cell has taken it over in the
  // meantime.
  if (auto old = hostedView()) old->removeFromSuperview();
  hosted_ = std::move(v);
  if (!hosted_) return;
  hosted_->removeFromSuperview();
  content_->addSubview(hosted_);
}

void CollectionViewCell::refreshBackground() {
  if (selectedBackground_) selectedBackground_->setHidden(!(selected_ || highlighted_));
  update();
}

void CollectionViewCell::layoutSubviews() {
  content_->setFrame(bounds());
  if (background_) background_->setFrame(bounds());
  if (selectedBackground_) selectedBackground_->setFrame(bounds());
}

// ------------------------------------------------------------ CollectionView

CollectionView::CollectionView(Rect frame, FlowLayout layout) : ScrollView(frame), layout_(layout) {
  tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (!g.view()) return;
    // The point is taken in the collection's own coordinates, the ones the item frames use. A tap
    // between items finds no index path and does nothing.
    if (auto ip = indexPathForItemAtPoint(g.locationInView(this))) tapItem(*ip);
  });
  tap_->setCancelsTouchesInView(false);
  addGestureRecognizer(tap_);
}

void CollectionView::setLayout(const FlowLayout& layout) {
  layout_ = layout;
  reloadData();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds) {
  dataSource_ = ds;
  reloadData();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
  delegate_ = d;
  setScrollDelegate(d);
  // Sizes can come from the delegate, so the frames are worked out again on the next layout pass.
  // Cells already shown are kept, unlike in setDataSource, which reloads at once.
  layoutValid_ = false;
  setNeedsLayout();
}

void CollectionView::registerCell(const std::string& reuseId, CellFactory factory) {
  cellFactories_[reuseId] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& reuseId, ViewFactory factory) {
  viewFactories_[{kind, reuseId}] = std::move(factory);
}

// A cell is handed out at its item's size and laid out to it, so what the
// data source puts in it (and what it made for itself) fits the item.
void CollectionView::fitToItem(View& view, const Rect& frame) {
  // An index path outside the layout has an empty frame; the view then keeps the size it has.
  if (frame.isEmpty()) return;
  view.setFrame(frame);
  view.layoutIfNeeded();
}

// Takes a pooled cell first and calls the registered factory only when the pool is empty. The
// answer is null when no factory is registered or the factory fails, so data sources must check
// it.
CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& reuseId, IndexPath ip) {
  auto& pool = cellPool_[reuseId];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Comes before prepareForReuse, so a cell's own override starts from the available state.
    // Selection and highlight were already cleared when the cell went into the pool.
    cell->setAvailable(true);
    cell->prepareForReuse();
    fitToItem(*cell, frameForItem(ip));
    return cell;
  }
  auto it = cellFactories_.find(reuseId);
  if (it == cellFactories_.end() || !it->second) {
    reportMisuse("collection: no cell registered for reuse identifier \"" + reuseId + "\"");
    return nullptr;
  }
  CollectionViewCellPtr cell;
  try {
    cell = it->second();
  } catch (...) {
  }
  if (cell) {
    cell->setReuseIdentifier(reuseId);
    fitToItem(*cell, frameForItem(ip));
  }
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                         const std::string& reuseId,
                                                                                         IndexPath ip) {
  // Only section headers have a place in the layout; a view of another kind gets an empty frame,
  // and fitToItem leaves its size alone.
  const Rect place = kind == kCollectionElementKindSectionHeader ? frameForHeader(ip.section) : Rect{};
  auto& pool = viewPool_[kind + "\n" + reuseId];
  if (!pool.empty()) {
    auto v = pool.back();
    pool.pop_back();
    v->prepareForReuse();
    fitToItem(*v, place);
    return v;
  }
  auto it = viewFactories_.find({kind, reuseId});
  if (it == viewFactories_.end() || !it->second) {
    reportMisuse("collection: no " + kind + " view registered for reuse identifier \"" + reuseId + "\"");
    return nullptr;
  }
  std::shared_ptr<CollectionReusableView> v;
  try {
    v = it->second();
  } catch (...) {
  }
  if (v) {
    // Must be the same joined key as the pool lookup above, because views are later returned to
    // the pool under their reuse identifier.
    v->setReuseIdentifier(kind + "\n" + reuseId);
    fitToItem(*v, place);
  }
  return v;
}

void CollectionView::recycleAll() {
  for (auto& [ip, cell] : visible_) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    // A cell without a reuse identifier could not be asked for again, so it is let go instead of
    // pooled.
    if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  for (auto& [s, v] : headers_) {
    v->removeFromSuperview();
    if (!v->reuseIdentifier().empty()) viewPool_[v->reuseIdentifier()].push_back(v);
  }
  headers_.clear();
}

// The order matters: the old views go back to the pools first, then the new counts are read, and
// only then can selections that no longer exist be dropped. The delegate is not told about those.
// Selections are kept by position, not by item.
void CollectionView::reloadData() {
  recycleAll();
  layoutValid_ = false;
  computeLayout();
  for (auto it = selected_.begin(); it != selected_.end();) {
    if (it->section >= numberOfSections() || it->row >= numberOfItemsInSection(it->section))
      it = selected_.erase(it);
    else
      ++it;
  }
  setNeedsLayout();
  layoutIfNeeded();
}

// The data source must already have lost the items, because the reload asks it for the new counts.
// List each path once, as the shift counts entries. With rows 1, 3 and 5 selected and rows 1 and 2
// deleted, row 1 is dropped, 3 becomes 1 and 5 becomes 3.
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
  // Selections after a deleted item move up with it.
  std::set<IndexPath> moved;
  for (const auto& s : selected_) {
    if (std::find(ips.begin(), ips.end(), s) != ips.end()) continue;
    int shift = 0;
    for (const auto& d : ips)
      if (d.section == s.section && d.row < s.row) ++shift;
    moved.insert({s.section, s.row - shift});
  }
  selected_ = std::move(moved);
  reloadData();
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }

// Counts the items of the last computed layout and does not ask the data source, so the answer
// changes only when the layout is computed again.
int CollectionView::numberOfItemsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(items_[static_cast<size_t>(section)].size());
}

// Walks down the sections with y as the running position: header, top inset, lines of items,
// bottom inset. Sizes are asked for all items, not just the visible ones, since each line's place
// depends on the lines before it.
void CollectionView::computeLayout() {
  items_.clear();
  headerFrames_.clear();
  auto ds = dataSource();
  auto d = delegate();
  // Lines are as wide as the collection less its content inset.
  const double width = std::max(0.0, bounds().width() - contentInset().left - contentInset().right);
  double y = 0;
  const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    // A negative width means that no size was given, and the layout's own value is used; the same
    // holds for items below.
    Size header = d ? d->referenceSizeForHeader(*this, s) : Size{-1, -1};
    if (header.width < 0) header = layout_.headerReferenceSize;
    // Stored even when its height is 0, so that the index into headerFrames_ stays the section
    // number.
    headerFrames_.push_back(Rect(0, y, width, header.height));
    y += header.height;
    const EdgeInsets in = layout_.sectionInset;
    y += in.top;
    const double available = width - in.left - in.right;
    const int count = std::max(0, ds->numberOfItems(*this, s));
    std::vector<Size> sizes;
    for (int i = 0; i < count; ++i) {
      Size sz = d ? d->sizeForItem(*this, {s, i}) : Size{-1, -1};
      if (sz.width < 0) sz = layout_.itemSize;
      sizes.push_back(sz);
    }
    std::vector<Rect> frames(static_cast<size_t>(count));
    int i = 0;
    bool firstLine = true;
    while (i < count) {
      // Take as many items as fit with the minimum spacing (at least one).
      int n = 1;
      double used = sizes[static_cast<size_t>(i)].width;
      // The small tolerance keeps rounding from pushing out an item that fits exactly. With 320
      // available, spacing 10 and items 100 wide, the line grows 100, 210, 320 and holds three.
      while (i + n < count && used + layout_.minimumInteritemSpacing + sizes[static_cast<size_t>(i + n)].width <= available + 1e-9) {
        used += layout_.minimumInteritemSpacing + sizes[static_cast<size_t>(i + n)].width;
        ++n;
      }
      double lineHeight = 0;
      double itemsWidth = 0;
      for (int k = 0; k < n; ++k) {
        lineHeight = std::max(lineHeight, sizes[static_cast<size_t>(i + k)].height);
        itemsWidth += sizes[static_cast<size_t>(i + k)].width;
      }
      if (!firstLine) y += layout_.minimumLineSpacing;
      firstLine = false;
      if (n == 1) {
        const Size sz = sizes[static_cast<size_t>(i)];
        // An item alone on its line is centred: 100 wide in 320 available, it starts 110 after the
        // left inset.
        frames[static_cast<size_t>(i)] = Rect(in.left + (available - sz.width) / 2, y + (lineHeight - sz.height) / 2, sz.width, sz.height);
      } else {
        // All free space goes between the items, so the outer ones touch the insets. Three items
        // of 100 in 340 get gaps of (340 - 300) / 2 = 20, and two items on a last line stand at
        // opposite edges.
        const double gap = (available - itemsWidth) / (n - 1);
        double x = in.left;
        for (int k = 0; k < n; ++k) {
          const Size sz = sizes[static_cast<size_t>(i + k)];
          // Items lower than the line are centred in it: one 40 high in a line of 60 starts 10
          // below the line's top.
          frames[static_cast<size_t>(i + k)] = Rect(x, y + (lineHeight - sz.height) / 2, sz.width, sz.height);
          x += sz.width + gap;
        }
      }
      y += lineHeight;
      i += n;
    }
    y += in.bottom;
    items_.push_back(std::move(frames));
  }
  layoutValid_ = true;
  // Keeps the full width, not the one less the insets, because layoutSubviews compares it with the
  // full width.
  laidOutWidth_ = bounds().width();
  setContentSize({width, y});
}

// Answers an empty frame for a path outside the layout; callers use isEmpty() to tell that there
// is no such item.
Rect CollectionView::frameForItem(IndexPath ip) const {
  if (ip.section < 0 || ip.section >= numberOfSections()) return {};
  const auto& s = items_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= static_cast<int>(s.size())) return {};
  return s[static_cast<size_t>(ip.row)];
}

Rect CollectionView::frameForHeader(int section) const {
  if (section < 0 || section >= static_cast<int>(headerFrames_.size())) return {};
  return headerFrames_[static_cast<size_t>(section)];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
  for (size_t s = 0; s < items_.size(); ++s)
    for (size_t i = 0; i < items_[s].size(); ++i)
      if (items_[s][i].contains(p)) return IndexPath{static_cast<int>(s), static_cast<int>(i)};
  return std::nullopt;
}

// Finds only cells now on screen; an item scrolled out of view answers null even though it exists.
CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() const {
  std::vector<CollectionViewCellPtr> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// Changes the selection without telling the delegate; tapItem does the telling. A path without a
// frame is ignored.
void CollectionView::selectItem(IndexPath ip, bool) {
  if (frameForItem(ip).isEmpty()) return;
  if (!multiple_) {
    // Loops over a copy, because deselectItem erases from selected_ itself.
    for (auto& s : std::set<IndexPath>(selected_))
      if (s != ip) deselectItem(s, false);
  }
  selected_.insert(ip);
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(true);
}

void CollectionView::deselectItem(IndexPath ip, bool) {
  selected_.erase(ip);
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(false);
}

void CollectionView::tapItem(IndexPath ip) {
  // Keeps the collection alive to the end of the tap, even if a delegate call releases its last
  // other owner.
  auto keep = weak_from_this().lock();
  auto d = delegate();
  // An unavailable cell ends the tap before the delegate hears of it.
  if (auto c = cellForItemAtIndexPath(ip); c && !c->isAvailable()) return;
  if (d && !d->shouldHighlightItem(*this, ip)) return;
  if (auto c = cellForItemAtIndexPath(ip)) c->setHighlighted(true);
  if (d) d->didHighlightItem(*this, ip);
  // The cell is looked up again because the delegate may have reloaded the collection in between,
  // leaving another cell or none at this path.
  if (auto c = cellForItemAtIndexPath(ip)) c->setHighlighted(false);
  if (d) d->didUnhighlightItem(*this, ip);
  if (!allowsSelection_) return;
  if (d && !d->shouldSelectItem(*this, ip)) return;
  // With single selection the others are deselected and reported before the new item is selected.
  // Tapping the selected item again leaves it selected and reports it once more.
  if (!multiple_) {
    for (auto& s : std::set<IndexPath>(selected_))
      if (s != ip) {
        deselectItem(s, false);
        if (d) d->didDeselectItem(*this, s);
      }
  } else if (selected_.count(ip)) {
    // With multiple selection a second tap takes the item out again and ends here.
    deselectItem(ip, false);
    if (d) d->didDeselectItem(*this, ip);
    return;
  }
  selectItem(ip, false);
  if (d) d->didSelectItem(*this, ip);
}

// Cells that have left the visible part are pooled before new ones are asked for, so a single pass
// can reuse them.
void CollectionView::layoutVisible() {
  const Rect visible = bounds();
  auto ds = dataSource();
  for (auto it = visible_.begin(); it != visible_.end();) {
    const Rect r = frameForItem(it->first);
    if (r.isEmpty() || !r.intersects(visible)) {
      auto cell = it->second;
      cell->removeFromSuperview();
      cell->setSelected(false);
      cell->setHighlighted(false);
      if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // Without a data source no new views can be made; cells still in view stay as they are.
  if (!ds) return;
  for (size_t s = 0; s < items_.size(); ++s) {
    const int section = static_cast<int>(s);
    const Rect hf = frameForHeader(section);
    if (hf.height() > 0 && hf.intersects(visible)) {
      if (!headers_.count(section)) {
        std::shared_ptr<CollectionReusableView> hv;
        try {
          hv = ds->viewForSupplementaryElement(*this, kCollectionElementKindSectionHeader, {section, 0});
        } catch (...) {
        }
        if (hv) {
          // A header is kept only when one was made. After a null answer or an exception its place
          // stays empty, and the next pass asks again.
          headers_[section] = hv;
          addSubview(hv);
        }
      }
      if (auto it = headers_.find(section); it != headers_.end()) it->second->setFrame(hf);
    } else if (auto it = headers_.find(section); it != headers_.end()) {
      it->second->removeFromSuperview();
      if (!it->second->reuseIdentifier().empty()) viewPool_[it->second->reuseIdentifier()].push_back(it->second);
      headers_.erase(it);
    }
    for (size_t i = 0; i < items_[s].size(); ++i) {
      const IndexPath ip{section, static_cast<int>(i)};
      const Rect f = items_[s][i];
      if (!f.intersects(visible)) continue;
      auto it = visible_.find(ip);
      if (it == visible_.end()) {
        CollectionViewCellPtr cell;
        try {
          cell = ds->cellForItem(*this, ip);
        } catch (...) {
        }
        if (!cell) continue;
        cell->setFrame(f);
        // The cell's state is set from selected_, which is how a selection survives its cell being
        // scrolled away and reused.
        cell->setSelected(selected_.count(ip) > 0);
        addSubview(cell);
        visible_[ip] = cell;
        // Lays the cell out at its final frame at once, which also covers a cell that the data
        // source made without dequeuing.
        cell->layoutIfNeeded();
      } else {
        // A newly computed layout may have moved an item whose cell is still shown.
        it->second->setFrame(f);
      }
    }
  }
}

void CollectionView::layoutSubviews() {
  // Lines follow the collection's width: one made at one width and shown at
  // another lays its items out again.
  if (!layoutValid_ || laidOutWidth_ != bounds().width()) computeLayout();
  // Runs even when the frames are still valid, since the visible part may have moved over them.
  layoutVisible();
}

}  // namespace ui
