// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/StationDetailViewController.h"

#include "platform/DeviceProfile.h"
#include "store/MVDataManager.h"
#include "tv/screens/EpgCollectionViewCell.h"
#include "tv/screens/GuideGrid.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows one category's complete programme list as a grid and keys a tapped programme's channel on
// the remote. The caller hands over title and list through configWithTitle, normally before the
// view exists; Source then answers the grid from forecasts_. The list is not sorted again here, so
// it stays as given until the next configWithTitle.
constexpr double kToastSeconds = 2;

ui::Color background() { return ui::Color::fromRGB255(236, 240, 241); }

}  // namespace

class StationDetailViewController::Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  explicit Source(StationDetailViewController& owner) : owner_(owner) {}

  int numberOfItems(ui::CollectionView&, int) override { return static_cast<int>(owner_.forecasts_.size()); }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(EpgCollectionViewCell::kReuseIdentifier, ip);
    auto epg = std::dynamic_pointer_cast<EpgCollectionViewCell>(cell);
    const auto item = static_cast<size_t>(std::max(0, ip.item()));
    // Entries may be null, and selectItem makes the same test: such a tile stays as dequeued and a
    // tap on it does nothing.
    if (epg && item < owner_.forecasts_.size() && owner_.forecasts_[item]) epg->showForecast(*owner_.forecasts_[item]);
    return cell;
  }
  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override { return owner_.itemSize(); }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    view.deselectItem(ip, false);
    owner_.selectItem(ip.item());
  }

 private:
  // The controller owns this object, so a shared pointer back would form a cycle.
  StationDetailViewController& owner_;
};

StationDetailViewController::StationDetailViewController() { source_ = std::make_shared<Source>(*this); }

StationDetailViewController::~StationDetailViewController() = default;

void StationDetailViewController::configWithTitle(const std::string& title, StationForecasts::Forecasts forecasts,
                                                  std::weak_ptr<ui::ViewController> delegate) {
  setTitle(title);
  forecasts_ = std::move(forecasts);
  delegate_ = std::move(delegate);
  // Before loadView there is no grid and the list simply waits for the reload in viewDidLoad; on a
  // loaded page the new list shows at once.
  if (collectionView_) collectionView_->reloadData();
}

void StationDetailViewController::loadView() {
  auto root = ui::screenView(background());
  const ui::FlowLayout layout = guide_grid::layout(4);
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(background());
  root->addSubview(collectionView_);
  setView(root);
}

void StationDetailViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Needed before itemSize(), which computes the tile width from it; the height then follows from
  // the width.
  itemsPerLine_ = guide_grid::itemsPerLine();
  guide_grid::setItemSize(*collectionView_, itemSize());
  collectionView_->registerCell(EpgCollectionViewCell::kReuseIdentifier,
                                [] { return ui::make<EpgCollectionViewCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  // Comes last, when the cell is registered and the source set, and brings up a list given before
  // loading.
  collectionView_->reloadData();
}

void StationDetailViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Asked for at each appearance, so the title from configWithTitle can be seen.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void StationDetailViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (collectionView_ && isViewLoaded()) collectionView_->setFrame(view()->bounds());
}

ui::Size StationDetailViewController::itemSize() const {
  const double width = StationForecasts::gridItemWidth(platform::deviceProfile().width, itemsPerLine_);
  return {width, StationForecasts::coverHeight(width)};
}

void StationDetailViewController::selectItem(int item) {
  // The sign is tested before the cast, then the range, and the pointer last, as it can be read
  // only at a valid index.
  if (item < 0 || static_cast<size_t>(item) >= forecasts_.size() || !forecasts_[static_cast<size_t>(item)]) return;
  const auto& forecast = *forecasts_[static_cast<size_t>(item)];
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  const int64_t number = store->switchChannelByChannelID(forecast._channel_id);
  // Zero or more means the number was keyed and is announced. Any negative result ends here
  // without the prompt that the category grid shows for -1 and -2.
  if (number >= 0)
    guide_grid::sayChannelKeyedIn(*view(), forecast.multiLineName(), number, kToastSeconds);
}
