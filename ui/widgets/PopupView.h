// SPDX-License-Identifier: GPL-3.0-or-later
// A panel with a title over a grid of views the caller supplies, on a dimmed
// background in a host view (the key layout's number and extended keys).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/CollectionView.h"
#include "ui/kit/Label.h"
#include "ui/widgets/BKView.h"

namespace ui {

class PopupView {
 public:
  static constexpr double kTitleHeight = 40;

  PopupView();
  ~PopupView();

  // Builds a new background and panel at `frame` in `host`.
  void show(View* host, Rect frame, const std::string& title, std::vector<ViewPtr> content);
  void dismiss();

  std::shared_ptr<BKView> backgroundView() const { return background_; }
  ViewPtr panel() const { return panel_; }
  std::shared_ptr<Label> titleLabel() const { return title_; }
  std::shared_ptr<CollectionView> collectionView() const { return collection_; }
  const std::vector<ViewPtr>& content() const { return content_; }

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<BKView> background_;
  ViewPtr panel_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<CollectionView> collection_;
  std::vector<ViewPtr> content_;
};

}  // namespace ui
