// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/FavoriatesCollectionviewController.h"

#include <algorithm>
#include <any>
#include <map>
#include <string>

#include "app/SharedHelpers.h"
#include "model/MVRemoteUtil.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteImageNames.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Grid = FavoriatesCollectionviewController;

constexpr double kGridNoEmitterToastSeconds = 1.5;

ui::Color highlightBlue() { return ui::Color::blueColor(); }

// The "favoriates_cell" prototype: picture (901), a small line (902), the
// name (903) and the delete mark (904) in the top-right corner.
class FavoriteCell : public ui::CollectionViewCell {
 public:
  explicit FavoriteCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    contentView()->setBackgroundColor(ui::Color::whiteColor());
    setBorderColor(ui::Color::lightGrayColor());
    setBorderWidth(1);
    setCornerRadius(4);

    image_ = std::make_shared<ui::ImageView>(ui::Rect{});
    image_->setContentMode(ui::ContentMode::ScaleAspectFit);
    image_->setTag(Grid::kImageTag);
    contentView()->addSubview(image_);

    top_ = std::make_shared<ui::Label>(ui::Rect{});
    top_->setTag(Grid::kTopLabelTag);
    top_->setFont(ui::Font::system(12));
    top_->setTextColor(ui::Color::grayColor());
    top_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(top_);

    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setTag(Grid::kNameLabelTag);
    name_->setFont(ui::Font::system(kNamePoints));
    name_->setTextColor(ui::Color::darkGrayColor());
    name_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(name_);

    deleteMark_ = std::make_shared<ui::Label>(ui::Rect{});
    deleteMark_->setTag(Grid::kDeleteMarkTag);
    deleteMark_->setText("\u00d7");
    deleteMark_->setFont(ui::Font::boldSystem(16));
    deleteMark_->setTextColor(ui::Color::whiteColor());
    deleteMark_->setTextAlignment(ui::TextAlignment::Center);
    deleteMark_->setBackgroundColor(ui::Color::fromRGB255(231, 76, 60));
    // Half of the 22 by 22 frame set in layoutSubviews, so the mark is drawn as a full circle;
    // change the two together.
    deleteMark_->setCornerRadius(11);
    deleteMark_->setHidden(true);
    contentView()->addSubview(deleteMark_);
  }

  std::shared_ptr<ui::ImageView> image() const { return image_; }
  std::shared_ptr<ui::Label> top() const { return top_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  // Fits the name as soon as the text changes, since a new text alone need not lead to another
  // layout pass. Names go through here rather than straight to the label, or the size fitted for
  // the previous name would stay.
  void setName(const std::string& name) {
    name_->setText(name);
    fitName();
  }
  std::shared_ptr<ui::Label> deleteMark() const { return deleteMark_; }

  void prepareForReuse() override {
    image_->setImage(ui::Image());
    top_->setText("");
    setName("");
    deleteMark_->setHidden(true);
  }

  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // The picture takes 45% of the tile's height, at most 60 points, and leaves 8 points free on
    // either side. A tile 97.3 wide and 136.3 high would give 61.3, so it is held at 60. The outer
    // max keeps a tile narrower than 16 points from getting a negative side.
    const double side = std::min(60.0, std::max(0.0, std::min(w - 16, h * 0.45)));
    const double imageTop = h * 0.18;
    image_->setFrame(ui::Rect((w - side) / 2, imageTop, side, side));
    top_->setFrame(ui::Rect(4, imageTop + side + 4, std::max(0.0, w - 8), 16));
    // The name sits 34 points above the tile's bottom unless that would cover the small line,
    // which ends 20 points below the picture. In a 136.3 high tile the picture ends at 84.5, so
    // the name starts at 104.5 rather than 102.3.
    name_->setFrame(ui::Rect(4, std::max(imageTop + side + 20, h - 34), std::max(0.0, w - 8), 22));
    deleteMark_->setFrame(ui::Rect(w - 26, 4, 22, 22));
    // Comes after the frames, because the fit measures the name's own bounds.
    fitName();
  }

 private:
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> top_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> deleteMark_;

  // The name shrinks on its line down to the smallest readable size, then
  // takes the tile's two lines (cut at the second one's tail where even
  // they do not hold it); a word wider than a line is broken by the kit's
  // one rule, as in every label (a hyphen between two letters).
  void fitName() {
    const ui::Rect room = name_->bounds();
    // Before the first layout the label has no size and nothing can be fitted; layoutSubviews
    // calls again once it has one.
    if (name_->text().empty() || room.width() <= 0 || room.height() <= 0) return;
    // Each fit starts from the full size, not from the label's present font, so a short name in a
    // reused tile does not inherit the size a long one was shrunk to.
    const ui::Font font = ui::Font::system(kNamePoints);
    if (!ui::fitWordsInLines(*name_, font, ui::Label::kReadableSmallest, room.width(), room.height(), 1))
      ui::fitWordsInLines(*name_, font, ui::Label::kReadableSmallest, room.width(), room.height(), 2);
  }
  static constexpr double kNamePoints = 14;
};

}  // namespace

// The grid's data source and delegate; it lives as long as the screen.
class FavoriatesCollectionviewController::Source : public ui::CollectionViewDataSource,
                                                   public ui::CollectionViewDelegate {
 public:
  explicit Source(FavoriatesCollectionviewController& owner) : owner_(owner) {}

  int numberOfItems(ui::CollectionView&, int) override {
    // One more than the favourites, for the add tile: an empty list gives one item, three
    // favourites give four. The item whose index equals the count is the add tile, a convention
    // that cellForItem and the screen's didSelectItem share.
    return static_cast<int>(owner_.macroKeys_ ? owner_.macroKeys_->size() : 0) + 1;
  }

  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(kCellIdentifier, ip);
    auto tile = std::dynamic_pointer_cast<FavoriteCell>(cell);
    if (!tile) return cell;
    const auto count = owner_.macroKeys_ ? owner_.macroKeys_->size() : 0;
    const auto item = static_cast<size_t>(std::max(0, ip.item()));
    tile->top()->setText("");
    if (item >= count) {
      tile->image()->setImage(ui::Image::named(remote::images::kFavoriteAddTile));
      tile->setName(platform::localized("Add favourites"));
      tile->deleteMark()->setHidden(true);
      // Favourites are added out of the edit mode only.
      tile->setAvailable(!owner_.canEdit_);
    } else {
      const auto& key = (*owner_.macroKeys_)[item];
      tile->image()->setImage(ui::Image::named(remote::images::kFavoriteTile));
      // The names are read for the whole list at once and kept. They are built again only when the
      // kept set no longer matches the list, so drawing the other tiles costs no further reading.
      if (!owner_.keyNames_.holds(*owner_.macroKeys_)) owner_.keyNames_ = mvkeynames::RemoteKeyNames(*owner_.macroKeys_);
      tile->setName(owner_.keyNames_.nameOf(key));
      tile->deleteMark()->setHidden(!owner_.canEdit_);
    }
    // Undoes a highlight: a cell reused while its border was still blue would otherwise carry the
    // colour to another item, as prepareForReuse leaves the border alone.
    tile->setBorderColor(ui::Color::lightGrayColor());
    return cell;
  }

  ui::Size sizeForItem(ui::CollectionView& view, ui::IndexPath) override {
    // Computed from the view's present width by the same function that makes the layout, so item
    // sizes and spacing agree after a resize.
    return flowLayout(view.bounds().width()).itemSize;
  }

  void didHighlightItem(ui::CollectionView& view, ui::IndexPath ip) override {
    if (auto cell = view.cellForItemAtIndexPath(ip)) {
      cell->setBorderWidth(1);
      cell->setBorderColor(highlightBlue());
    }
  }

  void didUnhighlightItem(ui::CollectionView& view, ui::IndexPath ip) override {
    // Held weakly because the tile may be gone, or never have been on screen, by the time the
    // delayed block runs; the lock then fails and nothing is recoloured.
    std::weak_ptr<ui::CollectionViewCell> weakCell = view.cellForItemAtIndexPath(ip);
    platform::mainQueue().after(kUnhighlightDelayMs, [weakCell] {
      if (auto cell = weakCell.lock()) {
        cell->setBorderWidth(1);
        cell->setBorderColor(ui::Color::lightGrayColor());
      }
    });
  }

  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    // Deselected before the screen acts: in edit mode the action removes the item, and the same
    // index path would then mean the tile after it.
    view.deselectItem(ip, false);
    owner_.didSelectItem(ip.item());
  }

 private:
  // A plain reference, as the screen owns this object through source_; an owning pointer back
  // would make a cycle that keeps both alive.
  FavoriatesCollectionviewController& owner_;
};

// Source is built before the other members have values, which is fine because its constructor only
// stores the reference. The list starts empty rather than null.
FavoriatesCollectionviewController::FavoriatesCollectionviewController()
    : source_(std::make_shared<Source>(*this)), macroKeys_(std::make_shared<KeyList>()) {}

FavoriatesCollectionviewController::~FavoriatesCollectionviewController() = default;

// The list is shared, not copied, so later additions and deletions reach whoever else holds it.
// Null becomes a fresh empty list, which lets the other methods use macroKeys_ without a check.
void FavoriatesCollectionviewController::setMacroKeys(std::shared_ptr<KeyList> macroKeys) {
  macroKeys_ = macroKeys ? std::move(macroKeys) : std::make_shared<KeyList>();
  if (collectionView_) collectionView_->reloadData();
}

void FavoriatesCollectionviewController::setRemote(std::shared_ptr<MVRemote> remote) { remote_ = std::move(remote); }

ui::FlowLayout FavoriatesCollectionviewController::flowLayout(double width) {
  const double gap = width * 4 / 320;
  const int columns = app::isPad() ? 4 : 3;
  // One gap per column is taken off although only columns − 1 lie between the items, which leaves
  // slack against rounding pushing the last one to the next row. At 320 points with 3 columns the
  // gap is 4 and an item (320 − 16 − 12) / 3 = 97.3 wide; the row uses 300 of the 304 points
  // between the insets.
  const double itemWidth = std::max(0.0, (width - 16 - columns * gap) / columns);
  ui::FlowLayout layout;
  layout.itemSize = {itemWidth, itemWidth * 133 / 95};
  layout.minimumInteritemSpacing = gap;
  layout.minimumLineSpacing = gap;
  layout.sectionInset = ui::EdgeInsets{8, 8, 8, 8};
  return layout;
}

void FavoriatesCollectionviewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), flowLayout(profile.width));
  collectionView_->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  collectionView_->setIdentifier("favoriatesCollection");
  root->addSubview(collectionView_);
  setView(root);
}

void FavoriatesCollectionviewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navigationItem().setRightBarButtonItem(editButtonItem());
  // The button belongs to this screen's navigation item, so a strong pointer in its handler would
  // keep the screen alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withTitle(platform::localized("Return"), [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(weak.lock()))
          self->btnCancelAction();
      }));
  // Must come before the reload, since the data source dequeues cells by this identifier.
  collectionView_->registerCell(kCellIdentifier, [] { return std::make_shared<FavoriteCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  collectionView_->reloadData();
}

void FavoriatesCollectionviewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void FavoriatesCollectionviewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // The list is shared and may have changed while another screen was on top, so the grid is read
  // again on each return.
  if (collectionView_) collectionView_->reloadData();
}

void FavoriatesCollectionviewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!collectionView_ || !isViewLoaded()) return;
  collectionView_->setFrame(view()->bounds());
  collectionView_->setLayout(flowLayout(view()->bounds().width()));
}

void FavoriatesCollectionviewController::setEditing(bool editing, bool /*animated*/) {
  ui::ViewController::setEditing(editing, true);
  // Set before the reload, because cellForItem reads it to show the delete marks and to switch the
  // add tile off.
  canEdit_ = editing;
  if (collectionView_) collectionView_->reloadData();
}

// Changes only the lists in memory. The remote hands out its keys as an optional, where none
// counts as empty, so they are extended in a copy and set back whole. A null key is ignored.
void FavoriatesCollectionviewController::appendFavorite(const std::shared_ptr<MVIrKey>& key) {
  if (!key) return;
  macroKeys_->push_back(key);
  if (remote_) {
    auto keys = remote_->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    keys.push_back(key);
    remote_->setKeys(std::move(keys));
  }
  if (collectionView_) collectionView_->reloadData();
}

// With two favourites, items 0 and 1 are the favourites, 2 is the add tile, and 3 or a negative
// index is ignored. The add tile does nothing in edit mode.
void FavoriatesCollectionviewController::didSelectItem(int item) {
  const int count = static_cast<int>(macroKeys_->size());
  if (item < 0 || item > count) return;
  if (item == count) {
    if (!canEdit_) openAddScreen();
    return;
  }
  if (canEdit_) {
    deleteFavorite(item);
    return;
  }
  const auto& key = (*macroKeys_)[static_cast<size_t>(item)];
  if (!key) return;
  auto manager = MVDataManager::sharedManager();
  // Without a connection nothing is sent: the help callback is shown if one was set, otherwise the
  // toast.
  if (!manager->isConnected()) {
    if (noEmitterHelp_) {
      noEmitterHelp_(view().get());
    } else {
      ui::showToast(platform::localized(remote::LayoutViewController::kNoEmitterToast), view().get(),
                    kGridNoEmitterToastSeconds);
    }
    return;
  }
  manager->sendSignals(MVRemoteUtil::getRemoteHelper()->fetchFavoriteInfrared(remote_, key));
}

void FavoriatesCollectionviewController::deleteFavorite(int item) {
  // A copy of the pointer, not a reference: the erase below removes the list's own element while
  // the key is still needed to find it in the remote. The caller has already checked that item is
  // in range.
  const auto key = (*macroKeys_)[static_cast<size_t>(item)];
  auto store = MVDataManager::sharedManager();
  // The store goes first, so a failed write leaves the list, the remote and the grid as they were.
  // A null entry has no stored row to remove and just leaves the list.
  if (key && !store->removeMacroKey(key->_id)) {
    // Not stored: the favourite stays, and why is said.
    MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
    return;
  }
  macroKeys_->erase(macroKeys_->begin() + item);
  if (remote_ && key) {
    auto keys = remote_->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    // Matches by pointer, so only entries that share this very key object leave the remote's keys.
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    remote_->setKeys(std::move(keys));
  }
  // Must follow the erase: the data source has to report one item fewer by now, for example 3
  // instead of 4 when one of three favourites goes.
  if (collectionView_) collectionView_->deleteItemsAtIndexPaths({ui::IndexPath::forItem(item, 0)});
}

void FavoriatesCollectionviewController::openAddScreen() {
  // A screen that was not made from a storyboard has no name to go by and falls back to the board
  // "remote".
  const std::string board = storyboardName().empty() ? "remote" : storyboardName();
  auto next = ui::Storyboard::instantiate(board, "add_favoriate");
  if (auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(next)) {
    add->setRemote(remote_);
    add->setParent(std::dynamic_pointer_cast<FavoriatesCollectionviewController>(shared_from_this()));
  }
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void FavoriatesCollectionviewController::btnCancelAction() {
  if (remoteRefreshed_) {
    std::map<std::string, std::any> info;
    // The entry is left out when there is no remote, so a receiver has to look for it before use.
    if (remote_) info["remote"] = remote_;
    platform::NotificationCenter::defaultCenter().post(kShowRemoteNotification, {}, std::move(info));
  }
  if (auto* navigation = navigationController()) navigation->pop(true);
}
