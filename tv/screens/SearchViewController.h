// SPDX-License-Identifier: GPL-3.0-or-later
// The video search ("search" of the storyboard "TV"): suggestions from the
// catalogue while typing, the remembered keywords whenever the screen is
// shown, results in pages of 50 loaded as the grid is scrolled to its end.
// A video of fewer than two episodes plays on the box; a series opens its
// episodes.
//
// Only the latest search's pages count, and only the suggestions for what
// the field reads: an answer that arrives after another keyword was asked
// for is dropped, so the grid never lists another keyword's videos.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "finding/MVSearchPageInfo.h"
#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/InfiniteScrollFooter.h"

class SearchViewController : public ui::ViewController {
 public:
  static constexpr int kPageSize = 50;
  static constexpr const char* kRecordsKey = "searchRecords";
  static constexpr double kBarHeight = 44;

  SearchViewController();
  ~SearchViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The search bar's delegate calls.
  void searchBarTextDidChange(const std::string& text);
  void searchBarTextDidBeginEditing();
  void searchBarSearchButtonClicked();
  // Loads the next page of the current search.
  void searchAction();
  void addSearchRecordAction();
  void deleteSearchRecordAction();
  void showSearchRecord();
  void selectItem(int item);

  std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<ui::InfiniteScrollFooter> footer() const { return footer_; }
  const std::vector<std::shared_ptr<MVPPProgram>>& searchResults() const { return searchResults_; }
  const std::vector<std::string>& searchSuggests() const { return searchSuggests_; }
  std::shared_ptr<MVSearchPageInfo> searchPage() const { return searchPage_; }
  int64_t pages() const { return pages_; }
  bool showSuggest() const { return showSuggest_; }
  ui::Size itemSize() const;

 private:
  class Source;
  ui::Rect dropDownFrame();
  // The remembered keywords' header: its caption and "删除记录", drawn
  // disabled while `anyRecord` is false.
  ui::ViewPtr headerView(bool anyRecord);
  void showList(const std::vector<std::string>& items, bool withHeader);

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::InfiniteScrollFooter> footer_;
  std::shared_ptr<MVSearchPageInfo> searchPage_;
  std::vector<std::shared_ptr<MVPPProgram>> searchResults_;
  std::vector<std::string> searchSuggests_;
  int64_t pages_ = 0;
  // Numbers the searches; a page answers the search it was asked for.
  uint64_t question_ = 0;
  bool showSuggest_ = false;
  bool focusing_ = false;  // the page focuses its field itself
  int itemsPerLine_ = 3;
};
