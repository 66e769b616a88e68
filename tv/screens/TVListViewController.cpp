// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/TVListViewController.h"

#include <algorithm>
#include <cmath>

#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "tv/CataloguePaging.h"
#include "tv/MVBoxService.h"
#include "tv/MVPlayRequest.h"
#include "tv/StationForecasts.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/WebImageCache.h"

namespace {

// Shows one programme's details above two pages lying side by side, the description and the
// episode grid. viewDidLoad builds the widgets, fills them from program_ and asks for the first
// page of episodes; program_ is read there, so it has to be set beforehand. Each reply is appended
// to tvlist_, which the grid reads through Source. The grid's scrolling goes to the footer, whose
// callback requests the next page. A tapped episode is turned into a play request and passed to
// MVBoxService.
constexpr const char* kEpisodeCell = "Cell";

// An episode: its number centred, white, a light grey border.
class EpisodeCell : public ui::CollectionViewCell {
 public:
  explicit EpisodeCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {}
  // label_ is null until this has run, and layoutSubviews uses it unchecked, so a cell must have
  // gone through didMake before it is laid out.
  void didMake() override {
    ui::CollectionViewCell::didMake();
    setBackgroundColor(ui::Color::whiteColor());
    setBorderColor(ui::Color::lightGrayColor());
    setBorderWidth(0.25);
    label_ = std::make_shared<ui::Label>(ui::Rect{});
    label_->setTag(TVListViewController::kEpisodeLabelTag);
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setFont(ui::Font::system(14));
    contentView()->addSubview(label_);
  }
  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    label_->setFrame(contentView()->bounds());
  }
  std::shared_ptr<ui::Label> label() const { return label_; }

 private:
  std::shared_ptr<ui::Label> label_;
};

}  // namespace

// One object serves the grid as data source and delegate and the pager as scroll delegate, so a
// scroll callback may come from either view. It refers to its controller by plain reference and
// must not be called after the controller is gone.
class TVListViewController::Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  explicit Source(TVListViewController& owner) : owner_(owner) {}

  int numberOfItems(ui::CollectionView&, int) override { return static_cast<int>(owner_.tvlist_.size()); }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(kEpisodeCell, ip);
    const auto item = static_cast<size_t>(std::max(0, ip.row));
    // A cell of another type, or an item past the end of the list, is returned without setting a
    // number.
    if (auto episode = std::dynamic_pointer_cast<EpisodeCell>(cell); episode && item < owner_.tvlist_.size())
      episode->label()->setText(MVPlayRequest::entryText(owner_.tvlist_[item], "num"));
    return cell;
  }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    view.deselectItem(ip, false);
    owner_.selectEpisode(ip.row);
  }
  void scrollViewDidScroll(ui::ScrollView& scrollView) override {
    // Only the grid's own scrolling may reach the footer, since a sideways move of the pager says
    // nothing about the end of the list. footer_ is still null between initSegment and its
    // creation in viewDidLoad.
    if (&scrollView == owner_.episodes_.get() && owner_.footer_) owner_.footer_->scrollViewDidScroll(scrollView);
  }
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override {
    owner_.scrollViewDidEndDecelerating(scrollView);
  }

 private:
  TVListViewController& owner_;
};

TVListViewController::TVListViewController() { source_ = std::make_shared<Source>(*this); }

TVListViewController::~TVListViewController() = default;

void TVListViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  cover_ = std::make_shared<ui::ImageView>(ui::Rect{});
  cover_->setContentMode(ui::ContentMode::ScaleAspectFill);
  cover_->setClipsToBounds(true);
  root->addSubview(cover_);
  auto label = [&root](double size) {
    auto l = std::make_shared<ui::Label>(ui::Rect{});
    l->setFont(ui::Font::system(size));
    l->setTextColor(ui::Color::darkGrayColor());
    l->setNumberOfLines(2);
    root->addSubview(l);
    return l;
  };
  starring_ = label(14);
  director_ = label(14);
  state_ = label(14);
  // Left empty here. initSegment adds the segment and the pager to it, so it has to exist before
  // viewDidLoad runs.
  content_ = ui::make<ui::View>(ui::Rect{});
  root->addSubview(content_);
  setView(root);
}

void TVListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(program_ ? program_->_name.value_or(std::string()) : std::string());
  // Has to be set before initSegment, which works out the cell size from it, and before the page
  // size below.
  itemsPerLine_ = platform::deviceProfile().isPad() ? 6 : 4;
  initSegment();
  setup();
  searchPage_ = std::make_shared<MVSearchPageInfo>();
  // showTvList adds one before it asks, so starting from 0 makes the first request page 1.
  searchPage_->_page_index = 0;
  // Ten full lines of episodes a page: 60 on a pad, 40 otherwise.
  searchPage_->_page_size = itemsPerLine_ * 10;
  // The real count is known only from a reply. Until then 1 stands in, so that the check in
  // showTvList is made for page 1 of 1.
  pages_ = 1;
  // The controller owns the footer and the footer keeps the callback, so a strong pointer in it
  // would form a cycle and the controller would never be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Needs the grid, so it comes after initSegment, and it must come before showTvList, which uses
  // footer_ unchecked.
  footer_ = std::make_shared<ui::InfiniteScrollFooter>(episodes_, [weak] {
    if (auto self = std::dynamic_pointer_cast<TVListViewController>(weak.lock())) self->showTvList();
  });
  showTvList();
}

void TVListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void TVListViewController::initSegment() {
  segment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("剧情"), platform::localized("选集")});
  segment_->setSelectedSegmentIndex(0);
  segment_->setBackgroundColor(ui::Color::whiteColor());
  segment_->setVerticalDividerEnabled(true);
  segment_->setVerticalDividerColor(ui::Color::lightGrayColor());
  segment_->setVerticalDividerWidth(1);
  segment_->setSelectionIndicatorColor(ui::Color::fromRGB255(0, 122, 255));
  segment_->setSelectionIndicatorHeight(1);
  segment_->setSelectionStyle(1);
  segment_->setSelectionIndicatorLocation(1);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  segment_->setIndexChangeBlock([weak](int index) {
    auto self = std::dynamic_pointer_cast<TVListViewController>(weak.lock());
    if (!self) return;
    // Each page is as wide as the pager: with a width of 320, index 0 scrolls to x 0 and index 1
    // to x 320.
    self->pager_->setContentOffset(ui::Point{index * self->pager_->bounds().width(), 0}, true);
  });
  content_->addSubview(segment_);

  pager_ = ui::make<ui::ScrollView>(ui::Rect{});
  pager_->setPagingEnabled(true);
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setDelaysContentTouches(false);
  pager_->setBackgroundColor(ui::Color::rgba(0.7, 0.7, 0.7, 1));
  pager_->setScrollDelegate(source_);
  content_->addSubview(pager_);

  textView_ = ui::make<ui::TextView>(ui::Rect{});
  textView_->setEditable(false);
  pager_->addSubview(textView_);

  // The grid's own frame is still empty at this point, so the cells are sized from the device's
  // width.
  const double width = platform::deviceProfile().width;
  ui::FlowLayout layout;
  layout.itemSize = ui::Size(StationForecasts::episodeWidth(width, itemsPerLine_),
                             StationForecasts::episodeHeight(width, itemsPerLine_));
  // Without spacing the cells touch, and their thin borders together draw the lines of the grid.
  layout.minimumInteritemSpacing = 0;
  layout.minimumLineSpacing = 0;
  episodes_ = ui::make<ui::CollectionView>(ui::Rect{}, layout);
  episodes_->setBackgroundColor(ui::Color::whiteColor());
  episodes_->registerCell(kEpisodeCell, [] { return ui::make<EpisodeCell>(); });
  episodes_->setDataSource(source_);
  episodes_->setDelegate(source_);
  pager_->addSubview(episodes_);
}

void TVListViewController::setup() {
  if (!program_) return;
  ui::WebImageCache::shared().setImage(cover_, program_->_cover.value_or(std::string()),
                                       ui::Image::named("img_tvshow_default"));
  starring_->setText(platform::format(platform::localized("主演：%@"), {program_->_starring.value_or(std::string())}));
  director_->setText(platform::format(platform::localized("导演：%@"), {program_->_director.value_or(std::string())}));
  textView_->setText(program_->_desc.value_or(std::string()));
  // Only the exact text "1" counts as completed. A missing or different value shows the line with
  // the latest episode number, which is blank when that number is missing.
  state_->setText(program_->_isend == std::optional<std::string>("1")
                      ? platform::localized("已完结")
                      : platform::format(platform::localized("更新至%@集"), {program_->_unum.value_or(std::string())}));
}

void TVListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded() || !pager_) return;
  const ui::Rect bounds = view()->bounds();
  const double w = bounds.width();
  // Keeps the cover at 95 to 133. With a header of 150 the height is 134 and the width about 95.7,
  // so the texts start at about 111.7.
  const double coverWidth = (kHeaderHeight - 16) * 95 / 133;
  cover_->setFrame(ui::Rect(8, 8, coverWidth, kHeaderHeight - 16));
  const double textLeft = 16 + coverWidth;
  const double textWidth = std::max(0.0, w - textLeft - 8);
  starring_->setFrame(ui::Rect(textLeft, 12, textWidth, 40));
  director_->setFrame(ui::Rect(textLeft, 56, textWidth, 40));
  state_->setFrame(ui::Rect(textLeft, 100, textWidth, 24));
  content_->setFrame(ui::Rect(0, kHeaderHeight, w, std::max(0.0, bounds.height() - kHeaderHeight)));
  segment_->setFrame(ui::Rect(0, 0, w, kSegmentHeight));
  const double pagerHeight = std::max(0.0, content_->bounds().height() - kSegmentHeight);
  pager_->setFrame(ui::Rect(0, kSegmentHeight, w, pagerHeight));
  // Two pages wide and one page high, so the pager moves only sideways: the description lies at x
  // 0, the grid at x w.
  pager_->setContentSize(ui::Size(2 * w, pagerHeight));
  textView_->setFrame(ui::Rect(0, 0, w, pagerHeight));
  episodes_->setFrame(ui::Rect(w, 0, w, pagerHeight));
}

void TVListViewController::showTvList() {
  // The counter moves on before the check, so it also grows on calls that send no request.
  // searchPage_ and footer_ are used unchecked, which means viewDidLoad must have made them.
  searchPage_->_page_index += 1;
  if (!catalogue::hasPage(pages_, searchPage_->_page_index)) {
    footer_->stopAnimating();
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVWebService::sharedWebService().fetchTVListByVid(
      program_ ? program_->_vid : std::nullopt, searchPage_, [weak](const std::optional<Json>& data, int) {
        // The reply may arrive after the screen has gone; it is then dropped.
        auto self = std::dynamic_pointer_cast<TVListViewController>(weak.lock());
        if (!self) return;
        // Every reply replaces the page count, and one without data sets it to 0. The next call of
        // showTvList checks against this new value.
        self->pages_ = data ? catalogue::replyNumber(*data, "pages") : 0;
        // A reply that is not an object, or has no "list" array, adds no episodes. The grid is
        // still reloaded and the footer still stopped.
        if (data && data->is_object()) {
          auto list = data->find("list");
          if (list != data->end() && list->is_array())
            for (const auto& entry : *list) self->tvlist_.push_back(entry);
        }
        self->episodes_->reloadData();
        self->footer_->stopAnimating();
      });
}

void TVListViewController::selectEpisode(int item) {
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (!program_ || item < 0 || static_cast<size_t>(item) >= tvlist_.size()) return;
  const Json request = MVPlayRequest::episode(*program_, tvlist_[static_cast<size_t>(item)]);
  MVBoxService::sharedInstance()->playVoveVideo(MVPlayRequest::text(request), nullptr);
}

void TVListViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  // Before the first layout the width is 0, and the division below needs a positive one.
  if (width <= 0) return;
  // Rounds down, so at a width of 320 an offset of 319 is still page 0 and 320 is page 1. An
  // overscroll to -5 gives -1, which the clamp turns into 0.
  const int page = static_cast<int>(std::floor(scrollView.contentOffset().x / width));
  segment_->setSelectedSegmentIndex(std::clamp(page, 0, 1), true);
}
