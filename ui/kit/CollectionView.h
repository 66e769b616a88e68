// SPDX-License-Identifier: GPL-3.0-or-later
// Collections: items in sections laid out by a vertical flow layout, only the
// visible ones made into cells, cells and headers reused by identifier.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/ScrollView.h"

namespace ui {

class CollectionView;

class CollectionReusableView : public View {
 public:
  explicit CollectionReusableView(Rect frame = {}) : View(frame) {}
  const std::string& reuseIdentifier() const { return reuseId_; }
  void setReuseIdentifier(std::string id) { reuseId_ = std::move(id); }
  virtual void prepareForReuse() {}

 private:
  std::string reuseId_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  explicit CollectionViewCell(Rect frame = {});
  std::shared_ptr<View> contentView() const { return content_; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool v);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool v);
  // Whether a tap on the item acts. An item that does nothing in the
  // present mode is drawn unavailable (dimmed) and a tap on it is nothing:
  // it is neither highlighted nor selected. A cell taken for reuse is
  // available again.
  bool isAvailable() const { return available_; }
  void setAvailable(bool available);
  ViewPtr backgroundView() const { return background_; }
  void setBackgroundView(ViewPtr v);
  ViewPtr selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(ViewPtr v);
  // A view made by the caller for one item, shown in the content view in
  // place of the one the cell showed before: a cell taken from the reuse
  // pool for another item shows that item's view alone. A view hosted by
  // another cell moves here. Null while the cell hosts none (or its view
  // has moved on to another cell).
  ViewPtr hostedView() const;
  void setHostedView(ViewPtr v);
  void layoutSubviews() override;

 private:
  void refreshBackground();
  std::shared_ptr<View> content_;
  ViewPtr hosted_;
  ViewPtr background_, selectedBackground_;
  bool selected_ = false, highlighted_ = false;
  bool available_ = true;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

inline const std::string kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

// The vertical flow: a line takes as many items as fit with the minimum
// spacing; its leftover width is shared evenly between its gaps, and a line
// with one item centres it.
struct FlowLayout {
  Size itemSize{50, 50};
  double minimumInteritemSpacing = 10;
  double minimumLineSpacing = 10;
  EdgeInsets sectionInset;
  Size headerReferenceSize;
  Size footerReferenceSize;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSections(CollectionView&) { return 1; }
  virtual int numberOfItems(CollectionView&, int section) = 0;
  virtual CollectionViewCellPtr cellForItem(CollectionView&, IndexPath ip) = 0;
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView&, const std::string& /*kind*/,
                                                                            IndexPath) {
    return nullptr;
  }
};

// Sizes with a negative width mean "the layout's".
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual Size sizeForItem(CollectionView&, IndexPath) { return {-1, -1}; }
  virtual Size referenceSizeForHeader(CollectionView&, int /*section*/) { return {-1, -1}; }
  virtual bool shouldHighlightItem(CollectionView&, IndexPath) { return true; }
  virtual void didHighlightItem(CollectionView&, IndexPath) {}
  virtual void didUnhighlightItem(CollectionView&, IndexPath) {}
  virtual bool shouldSelectItem(CollectionView&, IndexPath) { return true; }
  virtual void didSelectItem(CollectionView&, IndexPath) {}
  virtual void didDeselectItem(CollectionView&, IndexPath) {}
};

class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<CollectionViewCellPtr()>;
  using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

  CollectionView(Rect frame, FlowLayout layout);

  const FlowLayout& layout() const { return layout_; }
  void setLayout(const FlowLayout& layout);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CollectionViewDelegate>& d);

  void registerCell(const std::string& reuseId, CellFactory factory);
  // A cell (or header) is handed out at the size of the item (or header) of
  // `ip` and laid out to it.
  void registerSupplementaryView(const std::string& kind, const std::string& reuseId, ViewFactory factory);
  CollectionViewCellPtr dequeueReusableCell(const std::string& reuseId, IndexPath ip);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& reuseId, IndexPath ip);

  void reloadData();
  void deleteItemsAtIndexPaths(const std::vector<IndexPath>& ips);
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& ips);
  int numberOfSections() const { return static_cast<int>(items_.size()); }
  int numberOfItemsInSection(int section) const;
  std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;
  CollectionViewCellPtr cellForItemAtIndexPath(IndexPath ip) const;  // visible only
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
  std::vector<CollectionViewCellPtr> visibleCells() const;
  Rect frameForItem(IndexPath ip) const;
  Rect frameForHeader(int section) const;
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  void selectItem(IndexPath ip, bool animated);
  void deselectItem(IndexPath ip, bool animated);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool v) { multiple_ = v; }
  // What a tap on the item does: highlight, unhighlight, select, in the
  // phone's order of delegate calls.
  void tapItem(IndexPath ip);

  void layoutSubviews() override;

 private:
  static void fitToItem(View& view, const Rect& frame);
  void computeLayout();
  void layoutVisible();
  void recycleAll();

  FlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::pair<std::string, std::string>, ViewFactory> viewFactories_;
  std::map<std::string, std::vector<CollectionViewCellPtr>> cellPool_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> viewPool_;
  std::map<IndexPath, CollectionViewCellPtr> visible_;
  std::map<int, std::shared_ptr<CollectionReusableView>> headers_;
  std::vector<std::vector<Rect>> items_;
  std::vector<Rect> headerFrames_;
  std::set<IndexPath> selected_;
  bool layoutValid_ = false;
  double laidOutWidth_ = -1;
  bool allowsSelection_ = true;
  bool multiple_ = false;
  std::shared_ptr<TapGestureRecognizer> tap_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
