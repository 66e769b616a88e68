// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's programme cell ("Cell": the cover in its view of tag 100,
// the name in its label of tag 102, a white border) and what choosing a
// programme does, shared by the catalogue grid, the tag list and the video
// search.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/widgets/InfiniteScrollFooter.h"

namespace ui {
class NavigationController;
}

class ProgramCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Cell";
  static constexpr int kCoverTag = 100;
  static constexpr int kNameTag = 102;

  explicit ProgramCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {}
  void didMake() override;
  void showProgram(const MVPPProgram& program);
  std::shared_ptr<ui::ImageView> cover() const { return cover_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> cover_;
  std::shared_ptr<ui::Label> name_;
};

// The data source and delegate of a grid of programme cells (the tag list
// and the video search): one cell per programme of `programs`, all of the
// size `itemSize` gives; a touch deselects the cell and hands its row to
// `select`; scrolling drives `footer` when there is one. `programs` and
// `footer` are the owning screen's, which outlives its source.
class ProgramGridSource : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  ProgramGridSource(const std::vector<std::shared_ptr<MVPPProgram>>& programs,
                    const std::shared_ptr<ui::InfiniteScrollFooter>& footer, std::function<ui::Size()> itemSize,
                    std::function<void(int)> select)
      : programs_(programs), footer_(footer), itemSize_(std::move(itemSize)), select_(std::move(select)) {}

  int numberOfItems(ui::CollectionView&, int) override { return static_cast<int>(programs_.size()); }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override;
  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override { return itemSize_(); }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  const std::vector<std::shared_ptr<MVPPProgram>>& programs_;
  const std::shared_ptr<ui::InfiniteScrollFooter>& footer_;
  std::function<ui::Size()> itemSize_;
  std::function<void(int)> select_;
};

namespace catalogue {

// The box state alerts: status 3 "Vantelo尚未打开，请打开应用", status 2
// "盒子未连接"; true when one was shown.
bool alertForBoxStatus();
// A programme of fewer than two episodes plays on the box (the whole
// programme, or the video search's form); one with more opens its episodes
// ("tvlist" of the storyboard "TV").
enum class PlayForm { WholeProgramme, SearchResult };
void playOrOpen(const std::shared_ptr<MVPPProgram>& program, ui::NavigationController* navigation, PlayForm form);
// The integer value of `unum` (0 when absent or not a number).
int64_t episodeCount(const MVPPProgram& program);

}  // namespace catalogue
