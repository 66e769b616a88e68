// SPDX-License-Identifier: GPL-3.0-or-later
// A grid of texts over a transparent background that reports the chosen
// item (-1 for a tap outside the grid). One shared instance serves every call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/CollectionView.h"
#include "ui/kit/View.h"

namespace ui {

class ModalCollectionView {
 public:
  using Block = std::function<void(long index)>;
  static constexpr int kLabelTag = 888;
  static constexpr double kGridHeight = 210;

  static std::shared_ptr<ModalCollectionView> sharedCollectionView();
  static void showInView(View* host, Point position, std::vector<std::string> titles, Block block);

  // Shown again while up, the earlier background and grid go first.
  void show(View* host, Point position, std::vector<std::string> titles, Block block);
  // A tap on the background: closes and reports -1.
  void tapAction();

  ViewPtr bgView() const { return background_; }
  std::shared_ptr<CollectionView> collectionView() const { return collection_; }
  const std::vector<std::string>& titles() const { return titles_; }

  ModalCollectionView();
  ~ModalCollectionView();

 private:
  class Source;
  void close(long index);

  Block block_;
  std::vector<std::string> titles_;
  std::shared_ptr<Source> source_;
  ViewPtr background_;
  std::shared_ptr<CollectionView> collection_;
};

}  // namespace ui
