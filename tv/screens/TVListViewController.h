// SPDX-License-Identifier: GPL-3.0-or-later
// One programme of several episodes ("tvlist" of the storyboard "TV"): its
// cover, cast, director and completion state above two pages switched by a
// two-segment control or by swiping: the description, and the grid of its
// episodes loaded page by page as the grid is scrolled to its end.
// Choosing an episode plays it on the box.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "finding/MVSearchPageInfo.h"
#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/InfiniteScrollFooter.h"

class TVListViewController : public ui::ViewController {
 public:
  static constexpr double kSegmentHeight = 32;
  static constexpr double kHeaderHeight = 150;
  static constexpr int kEpisodeLabelTag = 101;

  TVListViewController();
  ~TVListViewController() override;

  void setProgram(std::shared_ptr<MVPPProgram> program) { program_ = std::move(program); }
  std::shared_ptr<MVPPProgram> program() const { return program_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Asks for the next page of episodes, unless the announced pages are passed.
  void showTvList();
  void selectEpisode(int item);
  // A scroll view reporting here came to rest: the segment follows its
  // horizontal page.
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView);

  const std::vector<Json>& tvlist() const { return tvlist_; }
  int64_t pages() const { return pages_; }
  int itemsPerLine() const { return itemsPerLine_; }
  std::shared_ptr<MVSearchPageInfo> searchPage() const { return searchPage_; }
  std::shared_ptr<ui::SegmentedControl> segment() const { return segment_; }
  std::shared_ptr<ui::ScrollView> pager() const { return pager_; }
  std::shared_ptr<ui::TextView> textView() const { return textView_; }
  std::shared_ptr<ui::CollectionView> episodes() const { return episodes_; }
  std::shared_ptr<ui::InfiniteScrollFooter> footer() const { return footer_; }
  std::shared_ptr<ui::ImageView> coverView() const { return cover_; }
  std::shared_ptr<ui::Label> starringLabel() const { return starring_; }
  std::shared_ptr<ui::Label> directorLabel() const { return director_; }
  std::shared_ptr<ui::Label> stateLabel() const { return state_; }

 private:
  class Source;
  void initSegment();
  void setup();

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVPPProgram> program_;
  std::vector<Json> tvlist_;
  std::shared_ptr<MVSearchPageInfo> searchPage_;
  int64_t pages_ = 1;
  int itemsPerLine_ = 4;
  std::shared_ptr<ui::View> content_;
  std::shared_ptr<ui::SegmentedControl> segment_;
  std::shared_ptr<ui::ScrollView> pager_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::CollectionView> episodes_;
  std::shared_ptr<ui::InfiniteScrollFooter> footer_;
  std::shared_ptr<ui::ImageView> cover_;
  std::shared_ptr<ui::Label> starring_;
  std::shared_ptr<ui::Label> director_;
  std::shared_ptr<ui::Label> state_;
};
