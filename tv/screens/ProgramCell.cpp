// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/ProgramCell.h"

#include <algorithm>

#include "platform/Strings.h"
#include "tv/MVBoxService.h"
#include "tv/MVPlayRequest.h"
#include "tv/StationForecasts.h"
#include "tv/screens/GuideGrid.h"
#include "tv/screens/TVListViewController.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/WebImageCache.h"

// Draws a programme as a cover with its name below, feeds such cells to a grid from a list of
// programmes, and decides what choosing a programme does. A cell is built once in didMake, then
// filled by showProgram each time it is used. The catalogue functions are shared by the screens:
// alertForBoxStatus reads the status kept in MVBoxService and playOrOpen sends the play request or
// opens the episode list. playOrOpen does not look at the box status itself, so callers ask first.
void ProgramCell::didMake() {
  ui::CollectionViewCell::didMake();
  cover_ = guide_grid::makeCardWithCover(*this);
  cover_->setTag(kCoverTag);
  name_ = std::make_shared<ui::Label>(ui::Rect{});
  name_->setTag(kNameTag);
  name_->setFont(ui::Font::system(12));
  name_->setTextColor(ui::Color::darkGrayColor());
  name_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(name_);
}

// Cells are reused, so cover and name are both set on each call; a missing name clears the one
// shown before.
void ProgramCell::showProgram(const MVPPProgram& program) {
  ui::WebImageCache::shared().setImage(cover_, program._cover.value_or(std::string()),
                                       ui::Image::named("img_tvshow_default"));
  name_->setText(program._name.value_or(std::string()));
}

void ProgramCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  constexpr double kNameHeight = 20;
  // The name takes the lowest 20 points and the cover the rest: in a cell of 100 by 140 the cover
  // is 120 high and the name starts at 120, 96 wide. The lower limit of 0 keeps sizes from going
  // negative in a cell not laid out yet.
  cover_->setFrame(ui::Rect(0, 0, w, std::max(0.0, h - kNameHeight)));
  name_->setFrame(ui::Rect(2, std::max(0.0, h - kNameHeight), std::max(0.0, w - 4), kNameHeight));
}

ui::CollectionViewCellPtr ProgramGridSource::cellForItem(ui::CollectionView& view, ui::IndexPath ip) {
  auto cell = view.dequeueReusableCell(ProgramCell::kReuseIdentifier, ip);
  const auto item = static_cast<size_t>(std::max(0, ip.row));
  // A row past the end of the list leaves the cell as dequeued instead of reading outside the
  // list.
  if (auto pc = std::dynamic_pointer_cast<ProgramCell>(cell); pc && item < programs_.size())
    pc->showProgram(*programs_[item]);
  return cell;
}

void ProgramGridSource::didSelectItem(ui::CollectionView& view, ui::IndexPath ip) {
  view.deselectItem(ip, false);
  select_(ip.row);
}

void ProgramGridSource::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The footer may be null; the grid then scrolls without loading more.
  if (footer_) footer_->scrollViewDidScroll(scrollView);
}

namespace catalogue {

bool alertForBoxStatus() {
  const int64_t status = MVBoxService::sharedInstance()->boxConnectStatus();
  // Any status other than 2 and 3 lets the caller go on without a message. True means the alert
  // was shown and the caller should stop.
  if (status != 3 && status != 2) return false;
  const std::string message =
      status == 3 ? platform::localized("Vantelo尚未打开，请打开应用") : platform::localized("盒子未连接");
  ui::AlertView::create(platform::localized("提示"), message, nullptr, platform::localized("确定"), {})->show();
  return true;
}

int64_t episodeCount(const MVPPProgram& program) {
  return program._unum ? StationForecasts::numberOfText(*program._unum) : 0;
}

void playOrOpen(const std::shared_ptr<MVPPProgram>& program, ui::NavigationController* navigation, PlayForm form) {
  if (!program) return;
  // One episode, or no number given, plays at once and needs no navigation controller. From 2 on
  // the episode list opens, and form has no effect.
  if (episodeCount(*program) < 2) {
    const Json request = form == PlayForm::SearchResult ? MVPlayRequest::searchResult(*program)
                                                        : MVPlayRequest::wholeProgramme(*program);
    MVBoxService::sharedInstance()->playVoveVideo(MVPlayRequest::text(request), nullptr);
    return;
  }
  auto list = std::dynamic_pointer_cast<TVListViewController>(ui::Storyboard::instantiate("TV", "tvlist"));
  if (!list || !navigation) return;
  // Set before the push, so the list screen has its programme when it comes up.
  list->setProgram(program);
  navigation->push(list, true);
}

}  // namespace catalogue
