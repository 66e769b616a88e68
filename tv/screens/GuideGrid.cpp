// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/GuideGrid.h"

#include <algorithm>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "remote/screens/LayoutViewController.h"
#include "store/MVDataManager.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace guide_grid {

// Supplies what the guide's grids have in common: the flow layout, the look of a card, the note
// for an empty grid, the toast after a channel was keyed in, and the section header. The functions
// keep no state of their own: they change the view they are given, and the note is found again by
// its identifier. The header makes its views in didMake and places them in layoutSubviews.
ui::FlowLayout layout(double spacing) {
  ui::FlowLayout layout;
  layout.minimumInteritemSpacing = spacing;
  layout.minimumLineSpacing = spacing;
  layout.sectionInset = ui::EdgeInsets{8, 8, 8, 8};
  return layout;
}

int itemsPerLine() { return platform::deviceProfile().isPad() ? 4 : 3; }

// Copies the present layout, changes the item size and sets it back, so the spacing and insets
// given earlier are kept.
void setItemSize(ui::CollectionView& view, ui::Size size) {
  ui::FlowLayout layout = view.layout();
  layout.itemSize = size;
  view.setLayout(layout);
}

// The cover comes back with an empty frame; the caller has to keep it and size it when the cell is
// laid out.
std::shared_ptr<ui::ImageView> makeCardWithCover(ui::CollectionViewCell& cell) {
  cell.setBackgroundColor(ui::Color::whiteColor());
  cell.setBorderColor(ui::Color::whiteColor());
  cell.setBorderWidth(1);
  cell.setClipsToBounds(true);
  auto cover = std::make_shared<ui::ImageView>(ui::Rect{});
  cover->setContentMode(ui::ContentMode::ScaleAspectFill);
  cover->setClipsToBounds(true);
  cell.contentView()->addSubview(cover);
  return cover;
}

// May be called after every load: a note already there is neither doubled nor moved, and one no
// longer needed is removed.
void showEmptyNote(ui::CollectionView& view, bool empty) {
  auto* shown = view.viewWithIdentifier("emptyNote");
  if (!empty) {
    if (shown) shown->removeFromSuperview();
    return;
  }
  if (shown) return;
  // Below whatever the grid still shows (the section titles of an empty
  // category), never over it.
  const double top = std::max(kEmptyNoteTop, view.contentSize().height + kEmptyNoteGap);
  auto note = ui::make<ui::Label>(ui::Rect(20, top, std::max(0.0, view.bounds().width() - 40), 30));
  note->setIdentifier("emptyNote");
  note->setText(platform::localized(kEmptyNote));
  note->setTextAlignment(ui::TextAlignment::Center);
  note->setTextColor(ui::Color::grayColor());
  // Lets touches on the note go to the grid beneath it.
  note->setUserInteractionEnabled(false);
  view.addSubview(note);
}

// Only reports and sends nothing itself. Without a store or a connection it says so instead of
// naming a channel; otherwise the station and its number appear with an empty line between them.
void sayChannelKeyedIn(ui::View& view, const std::string& station, int64_t number, double seconds) {
  auto store = MVDataManager::sharedManager();
  if (!store || !store->isConnected()) {
    ui::showToast(platform::localized(remote::LayoutViewController::kNoEmitterToast), &view, seconds);
    return;
  }
  ui::showToast(station + "\n\n" + std::to_string(number), &view, seconds);
}

}  // namespace guide_grid

void GuideSectionHeaderView::didMake() {
  ui::CollectionReusableView::didMake();
  setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  title_ = std::make_shared<ui::Label>(ui::Rect{});
  title_->setTag(kTitleTag);
  title_->setFont(ui::Font::boldSystem(15));
  title_->setTextColor(ui::Color::darkGrayColor());
  addSubview(title_);
  more_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  more_->setTag(kButtonTag);
  more_->setTitle(platform::localized("更多 ›"));
  more_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
  more_->titleLabel()->setFont(ui::Font::system(13));
  addSubview(more_);
}

void GuideSectionHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  // At a width of 320 the title spans 10 to 240 and the button 250 to 314, so a long title ends
  // before the button.
  const double w = bounds().width();
  const double h = bounds().height();
  title_->setFrame(ui::Rect(10, 0, std::max(0.0, w - 90), h));
  more_->setFrame(ui::Rect(std::max(0.0, w - 70), 0, 64, h));
}
