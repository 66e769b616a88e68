// SPDX-License-Identifier: GPL-3.0-or-later
// What the guide's grids of cards (the stations' forecasts, the programme
// catalogue, a tag's programmes, the video search) have in common: their
// flow layout, the look of a card with its cover, and the section header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace guide_grid {

// `spacing` between the cards and between the lines, 8 points around each
// section.
ui::FlowLayout layout(double spacing);
// The number of cards on a line: 4 on a pad, else 3.
int itemsPerLine();
// Gives the cards of `view` the size `size`.
void setItemSize(ui::CollectionView& view, ui::Size size);
// Gives `cell` the card look (white, a white one-point border, clipped) and
// adds its cover (aspect fill, clipped) to its content view.
std::shared_ptr<ui::ImageView> makeCardWithCover(ui::CollectionViewCell& cell);
// The note a grid with nothing in it shows near its top, under any section
// titles it still has (identifier "emptyNote"): shown when `empty`, else
// taken away.
inline constexpr const char* kEmptyNote = "这里还没有内容";
// The note stands this far down an empty grid, or this far below what the
// grid still shows.
inline constexpr double kEmptyNoteTop = 60;
inline constexpr double kEmptyNoteGap = 20;
void showEmptyNote(ui::CollectionView& view, bool empty);

// After a card's channel `number` was keyed in: the card's station and the
// number when an emitter sent them, else what a remote's key says when no
// emitter is connected (nothing was sent).
void sayChannelKeyedIn(ui::View& view, const std::string& station, int64_t number, double seconds);

}  // namespace guide_grid

// The section header: the section's title at the left (tag 101, bold 15,
// dark grey) and a blue "更多 ›" button at the right (tag 102), on the
// guide's light grey.
class GuideSectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr int kTitleTag = 101;
  static constexpr int kButtonTag = 102;

  void didMake() override;
  void layoutSubviews() override;
  std::shared_ptr<ui::Label> title() const { return title_; }
  std::shared_ptr<ui::Button> more() const { return more_; }

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Button> more_;
};
