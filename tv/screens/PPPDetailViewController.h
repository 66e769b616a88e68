// SPDX-License-Identifier: GPL-3.0-or-later
// The whole list of one catalogue tag ("stationDetail" of the storyboard
// "TV"), in pages of 30 loaded as the list is scrolled to its end until the
// service's announced page count is passed. Choosing a programme acts as in
// the catalogue grid: one episode plays (after the box checks), more open
// the episode list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "finding/MVSearchPageInfo.h"
#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/InfiniteScrollFooter.h"

class PPPDetailViewController : public ui::ViewController {
 public:
  static constexpr int kPageSize = 30;

  PPPDetailViewController();
  ~PPPDetailViewController() override;

  void setCategory(int64_t category) { category_ = category; }
  void setTag(int64_t tag) { tag_ = tag; }
  void setTagName(std::string name) { tagName_ = std::move(name); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Asks for the next page, unless the announced pages are passed.
  void showProgram();
  void btnCancelAction();
  void selectProgram(int item);

  int64_t category() const { return category_; }
  int64_t tag() const { return tag_; }
  const std::string& tagName() const { return tagName_; }
  const std::vector<std::shared_ptr<MVPPProgram>>& searchResult() const { return searchResult_; }
  int64_t pages() const { return pages_; }
  std::shared_ptr<MVSearchPageInfo> page() const { return page_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<ui::InfiniteScrollFooter> footer() const { return footer_; }
  ui::Size itemSize() const;

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::InfiniteScrollFooter> footer_;
  std::shared_ptr<MVSearchPageInfo> page_;
  std::vector<std::shared_ptr<MVPPProgram>> searchResult_;
  int64_t category_ = 0;
  int64_t tag_ = 0;
  std::string tagName_;
  int64_t pages_ = 1;
  int itemsPerLine_ = 3;
};
