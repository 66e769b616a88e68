// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/DeviceTypeViewController.h"

#include <algorithm>

#include "account/MVGeoLocationManager.h"
#include "finding/screens/DeviceTypeCell.h"
#include "finding/screens/OperatorViewController.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

constexpr const char* kUpdateRemoteList = "updateRemoteList";
// The other machine type that is located first (no entry of the grid has it).
constexpr int32_t kLocatedMachineType = 10;

// Gives null when the screen is gone, so a late button tap has nothing to act on.
std::shared_ptr<DeviceTypeViewController> lockGrid(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<DeviceTypeViewController>(weak.lock());
}

// Keeps the untranslated key next to the translated name, because chooseItem recognises entries by
// key and must work the same in every interface language.
std::vector<DeviceTypeViewController::Entry> shown(const std::vector<DeviceTypeEntry>& entries) {
  std::vector<DeviceTypeViewController::Entry> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back({platform::localized(e.nameKey), e.nameKey, e.imageName, e.machineType});
  return out;
}

int32_t dataLanguage() {
  auto store = MVDataManager::sharedManager();
  // Without a store the answer is -1, which differs from the 0 that chooseItem tests for before
  // locating.
  return store ? store->curLang() : -1;
}

}  // namespace

// The collection's data source and delegate and the search bar's delegate;
// it lives as long as the screen.
class DeviceTypeViewController::Source : public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegate,
                                         public ui::SearchBarDelegate {
 public:
  explicit Source(DeviceTypeViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::CollectionView&) override { return 2; }

  int numberOfItems(ui::CollectionView&, int section) override {
    const auto* list = entries(section);
    return list ? static_cast<int>(list->size()) : 0;
  }

  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(kCellIdentifier, ip);
    auto typeCell = std::dynamic_pointer_cast<DeviceTypeCell>(cell);
    const Entry* entry = entryAt(ip);
    // An index path outside the lists gives back the dequeued cell unfilled.
    if (!typeCell || !entry) return cell;
    typeCell->imageView()->setImage(ui::Image::named(entry->imageName));
    typeCell->nameLabel()->setText(entry->name);
    typeCell->setNeedsLayout();  // a longer name takes two lines
    // The badge goes by position: the first cell of the second section carries it when the data
    // language offers the socket. The order of that section therefore matters here.
    const bool socket = ip.section == 1 && ip.item() == 0 && DeviceTypeList::offersSocket(dataLanguage());
    // Cells are reused, so badge, rotation and border are set in both cases; otherwise an ordinary
    // type could inherit the ribbon of the socket entry.
    typeCell->badge()->setHidden(!socket);
    typeCell->badge()->setRotation(socket ? DeviceTypeCell::kBadgeAngle : 0);
    typeCell->setBorderWidth(0);
    return cell;
  }

  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath ip) override { return itemSize(ip.section); }

  void didHighlightItem(ui::CollectionView& view, ui::IndexPath ip) override { setBorder(view, ip, 1); }
  void didUnhighlightItem(ui::CollectionView& view, ui::IndexPath ip) override { setBorder(view, ip, 0); }

  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    // Deselected at once, since the border and not the selection marks the choice.
    view.deselectItem(ip, false);
    owner_.chooseItem(ip);
  }

  // The bar only leads to the search screen.
  bool searchBarShouldBeginEditing(ui::SearchBar&) override {
    owner_.push(ui::Storyboard::instantiate("remote", "search_remote"));
    return false;
  }

  const std::vector<Entry>* entries(int section) const {
    if (section == 0) return &owner_.typeArrayFirst_;
    if (section == 1) return &owner_.typeArraySecond_;
    return nullptr;
  }

  // Returns a pointer into the screen's own lists, or null for an unknown section or an item out
  // of range. The pointer must not be kept across a refill of those lists.
  const Entry* entryAt(ui::IndexPath ip) const {
    const auto* list = entries(ip.section);
    if (!list || ip.item() < 0 || static_cast<size_t>(ip.item()) >= list->size()) return nullptr;
    return &(*list)[static_cast<size_t>(ip.item())];
  }

  static void setBorder(ui::CollectionView& view, ui::IndexPath ip, double width) {
    // The collection may have no cell at this position, for instance when it is scrolled out of
    // view; then there is no border to change.
    if (auto cell = view.cellForItemAtIndexPath(ip)) cell->setBorderWidth(width);
  }

 private:
  DeviceTypeViewController& owner_;
};

DeviceTypeViewController::DeviceTypeViewController() { source_ = std::make_shared<Source>(*this); }

DeviceTypeViewController::~DeviceTypeViewController() = default;

// On a screen 320 wide, a cell of the first section is (320 - 30) / 2 = 145 wide and 101.5 high,
// and one of the second is (320 - 41) / 3 = 93 wide and 74.4 high. The amounts subtracted cover
// the side insets of 10 each and the gaps between cells, so they have to change together with the
// insets in loadView.
ui::Size DeviceTypeViewController::itemSize(int section) {
  const double w = platform::deviceProfile().width;
  if (section == 0) {
    const double width = (w - 30) * 0.5;
    return {width, width * 0.7};
  }
  const double width = (w - 41) / 3;
  return {width, width * 0.8};
}

void DeviceTypeViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  searchBar_ = ui::make<ui::SearchBar>();
  searchBar_->setIdentifier("deviceTypeSearchBar");
  root->addSubview(searchBar_);

  searchButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::System);
  searchButton_->setIdentifier("deviceTypeSearchButton");
  // The button belongs to the screen's view, so its action holds the screen weakly to avoid a
  // cycle.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  searchButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockGrid(weak)) self->btnSearchAction();
  });
  root->addSubview(searchButton_);

  ui::FlowLayout layout;
  layout.sectionInset = {10, 10, 0, 10};
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(ui::Color::fromWhite(0.95));
  collectionView_->setIdentifier("deviceTypeCollection");
  root->addSubview(collectionView_);
  setView(root);
}

void DeviceTypeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Appliance Type"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // Both lists are filled before the collection gets its data source, which reads them directly.
  // The second depends on the data language at this moment and is not rebuilt later.
  typeArrayFirst_ = shown(DeviceTypeList::firstSection());
  typeArraySecond_ = shown(DeviceTypeList::secondSection(dataLanguage()));

  searchBar_->setPlaceholder(platform::localized("Search Remote"));
  searchBar_->setDelegate(source_);
  searchButton_->setTitle(platform::localized("Search"));
  collectionView_->registerCell(kCellIdentifier, [] { return std::make_shared<DeviceTypeCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  collectionView_->reloadData();
}

void DeviceTypeViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  const double barHeight = ui::SearchBar::kFieldRowHeight;
  // The search button as wide as its word in a language that writes it
  // longer (up to a third of the bar); the search bar yields.
  const double title = searchButton_->sizeThatFits({}).width;
  // On a bar 320 wide, a title of 50 gets the standard 60, a title of 90 gets 98, and a title of
  // 150 is held to a third, about 106.7. The inner maximum keeps that limit from falling below 60
  // on a narrow bar.
  const double buttonWidth =
      title <= kSearchButtonWidth ? kSearchButtonWidth : std::min(title + 8, std::max(kSearchButtonWidth, b.width() / 3));
  searchBar_->setFrame(ui::Rect(0, 0, std::max(0.0, b.width() - buttonWidth), barHeight));
  searchButton_->setFrame(ui::Rect(std::max(0.0, b.width() - buttonWidth), 0, buttonWidth, barHeight));
  // Read before the new frame is set; afterwards the comparison below would find no change of
  // width.
  const double oldWidth = collectionView_->bounds().width();
  collectionView_->setFrame(ui::Rect(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight)));
  // The flow lines follow the width.
  if (oldWidth != b.width()) collectionView_->reloadData();
}

std::string DeviceTypeViewController::storyboard() const {
  return storyboardName().empty() ? std::string("remote") : storyboardName();
}

void DeviceTypeViewController::push(const ui::ViewControllerPtr& next) {
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void DeviceTypeViewController::btnSearchAction() { push(ui::Storyboard::instantiate(storyboard(), "search_remote")); }

// Turns a tap into the next screen. The entries known by key are dealt with first and leave early,
// without touching the stored machine type. For the rest the type is written to the store before
// anything is pushed, because the following screens read it there.
void DeviceTypeViewController::chooseItem(ui::IndexPath indexPath) {
  const Entry* entry = source_->entryAt(indexPath);
  auto store = MVDataManager::sharedManager();
  // An unknown position or a missing store ends the tap without any effect.
  if (!entry || !store) return;
  // The two entries without a machine type go by their keys.
  if (indexPath.section == 1 && entry->key == DeviceTypeList::kDiyKey) {
    push(ui::Storyboard::instantiate(storyboard(), "diy"));
    return;
  }
  if (indexPath.section == 1 && entry->key == DeviceTypeList::kSocketKey) {
    chooseSocket();
    return;
  }
  if (entry->machineType) store->setMachineType(*entry->machineType);

  if (auto cell = collectionView_->cellForItemAtIndexPath(indexPath)) {
    cell->setBorderWidth(1);
    // The delayed action holds the cell weakly, so it does not keep a cell alive that the
    // collection has dropped in the meantime.
    std::weak_ptr<ui::View> weakCell = cell;
    platform::mainQueue().after(kChoiceBorderMs, [weakCell] {
      if (auto c = weakCell.lock()) c->setBorderWidth(0);
    });
  }

  // Read back from the store, so an entry without a machine type of its own goes on with the type
  // stored before.
  const int32_t type = store->machineType;
  // Both conditions must hold: a set-top box in a data language other than 0 goes straight to the
  // brand list.
  if ((type == DeviceTypeList::kSetTopBox || type == kLocatedMachineType) && store->curLang() == 0) {
    startLocation();
    return;
  }
  push(ui::Storyboard::instantiate(storyboard(), "BrandTableList"));
}

// Called from chooseItem after its check for a store, and uses the store here without checking
// again.
void DeviceTypeViewController::chooseSocket() {
  auto store = MVDataManager::sharedManager();
  // One known socket on the local network is enough to open the configuration screen; the
  // demonstration below is for an empty list.
  if (!store->getLocalWiFiSocketList().empty()) {
    push(ui::Storyboard::make("SocketConfigViewController"));
    return;
  }
  platform::analytics()->event("体验点击", "选择电器类型页面的“插座体验”", "demo_click_selectremotetype_socket");
  // Held as the base type, so the value posted under "showRemote" is a pointer to MVBaseRemote. It
  // is posted before the stack is popped to its root.
  std::shared_ptr<MVBaseRemote> demo = std::make_shared<MVWiFiSocketOutlet>();
  platform::NotificationCenter::defaultCenter().post(kUpdateRemoteList, {}, {{"showRemote", demo}});
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}

// Shows a progress display over the navigation view and asks for one location fix. Either answer
// first removes the display and then pushes a screen, so a failed fix still leads the user onward.
void DeviceTypeViewController::startLocation() {
  auto navigation = navigationControllerPtr();
  // Without a navigation controller neither answer could push a screen, so no fix is started.
  if (!navigation) return;
  // A second start removes the display of the first, which would otherwise stay on screen until
  // its own answer came.
  if (locatingHud_) locatingHud_->hide(false);
  locatingHud_ = ui::ProgressHUD::showHUDAddedTo(navigation->view().get(), true);
  // The answer holds the screen until it comes (30 s at the latest).
  auto self = std::dynamic_pointer_cast<DeviceTypeViewController>(shared_from_this());
  auto hud = locatingHud_;
  auto finish = [self, hud] {
    hud->hide(true);
    // The member is cleared only if it still holds this request's display. When an earlier answer
    // arrives after a second start, it hides its own display and leaves the newer one in place.
    if (self->locatingHud_ == hud) self->locatingHud_.reset();
  };
  MVGeoLocationManager::defaultManager()->start(
      kLocationTimeoutSeconds,
      [self, finish](const std::shared_ptr<MVLocationInfo>& place) {
        finish();
        auto next = ui::Storyboard::instantiate(self->storyboard(), "operator_list");
        // The place and the default setting are handed over before the push, so the operator list
        // has them when it appears. If the storyboard gives another kind of screen, that screen is
        // pushed without them.
        if (auto operators = std::dynamic_pointer_cast<OperatorViewController>(next)) {
          operators->setLocation(place);
          operators->setShowDefault(true);
        }
        self->push(next);
      },
      [self, finish](const std::optional<MVError>&) {
        finish();
        // The error itself is not used: any failure ends in the brand list, as for a type that
        // needs no location.
        self->push(ui::Storyboard::instantiate(self->storyboard(), "BrandTableList"));
      });
}
