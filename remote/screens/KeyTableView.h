// SPDX-License-Identifier: GPL-3.0-or-later
// A list of keys to choose one from: one row per key (its image, scaled to
// the row's height, and its name), a check mark on the row touched last, and
// a weak delegate told of every touch. With `highlightKeyWithId` set, rows
// of keys that have an id get the remote screens' background tint.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyNames.h"
#include "model/MVIrKey.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

class KeyTableViewDelegate {
 public:
  virtual ~KeyTableViewDelegate() = default;
  virtual void keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& /*key*/, ui::IndexPath /*indexPath*/) {}
};

class KeyTableView : public ui::View {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;
  static constexpr const char* kReuseIdentifier = "cell";

  explicit KeyTableView(ui::Rect frame = {});
  ~KeyTableView() override;
  void didMake() override;

  const KeyList& keyList() const { return keyList_; }
  // Keeps the list, forgets the touched row and reloads.
  void setKeyList(KeyList keys);
  bool highlightKeyWithId() const { return highlightKeyWithId_; }
  void setHighlightKeyWithId(bool highlight);
  std::shared_ptr<KeyTableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<KeyTableViewDelegate>& delegate) { delegate_ = delegate; }

  // The inner table, pinned to this view's edges.
  const ui::TableViewPtr& tableView() const { return table_; }
  // The row touched last since the last setKeyList, if any.
  const std::optional<ui::IndexPath>& lastIndexPath() const { return lastIndexPath_; }

  // The key of a row; null for no index path or a row outside the list.
  std::shared_ptr<MVIrKey> keyForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const;
  // The inner table's (visible) cell of a row; null for no index path.
  ui::TableViewCellPtr cellForRowAtIndexPath(const std::optional<ui::IndexPath>& indexPath) const;
  std::shared_ptr<MVIrKey> selectedKey() const { return keyForRowAtIndexPath(lastIndexPath_); }
  ui::TableViewCellPtr selectedCell() const { return cellForRowAtIndexPath(lastIndexPath_); }

  void layoutSubviews() override;

 private:
  class Source;
  friend class Source;
  ui::TableViewCellPtr makeCell(ui::TableView& table, ui::IndexPath indexPath);
  void didSelect(ui::IndexPath indexPath);

  KeyList keyList_;
  // The rows' names, read together as the remote's sheet reads them; made
  // by the first row shown.
  mvkeynames::RemoteKeyNames keyNames_;
  bool highlightKeyWithId_ = false;
  std::weak_ptr<KeyTableViewDelegate> delegate_;
  std::optional<ui::IndexPath> lastIndexPath_;
  std::shared_ptr<Source> source_;
  ui::TableViewPtr table_;
};

using KeyTableViewPtr = std::shared_ptr<KeyTableView>;
