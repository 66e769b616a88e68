// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/PPPCollectionViewController.h"

#include <algorithm>
#include <charconv>

#include "app/PeerActions.h"
#include "finding/MVSearchPageInfo.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "tv/MVBoxService.h"
#include "tv/StationForecasts.h"
#include "tv/screens/GuideGrid.h"
#include "tv/screens/PPPDetailViewController.h"
#include "tv/screens/ProgramCell.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HMSegmentedControlViewController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Draws a grid of programmes grouped into the tags of one chosen category, and sets up the box
// they play on. Source is the grid's data source and delegate and reads the controller's state
// directly; categoryIndex_ decides the headers, sections_ the cells, so both have to describe the
// same category. viewDidLoad restores the saved category and starts the box check, while the
// programmes are first asked for by tabDidChanged. A load gathers its replies in arriving_ and
// moves them to sections_ in one step. The connect status that openBox leaves in MVBoxService
// later decides whether selectProgram may go on.
constexpr double kHeaderHeight = 32;
constexpr double kToastSeconds = 2;
constexpr double kMenuSide = 45;
constexpr double kMenuMargin = 20;
constexpr double kCategoryButtonWidth = 60;
constexpr double kCategoryButtonHeight = 30;
constexpr double kCategoryButtonPadding = 16;
constexpr double kMenuInsetFromRight = 50;
constexpr double kNavigationBarHeight = 44;
constexpr const char* kUpdateTitleNotification = "updateTitleNotification";

ui::Color background() { return ui::Color::fromRGB255(236, 240, 241); }

// Accepts a text only when the whole of it is a number: "2" gives 2, while "2a" stops before its
// end and gives nothing. "-1" does parse, so the caller still has to check the range.
std::optional<int64_t> positionOf(const std::string& text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// Holds its owner by plain reference, because the owner holds it by shared pointer and a second
// shared pointer back would keep both alive for good. It must therefore not be used after the
// controller is gone.
class PPPCollectionViewController::Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  explicit Source(PPPCollectionViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::CollectionView&) override { return static_cast<int>(owner_.sections_.size()); }
  int numberOfItems(ui::CollectionView&, int section) override {
    if (section < 0 || static_cast<size_t>(section) >= owner_.sections_.size()) return 0;
    // A section may hold more programmes than it shows: with 9 in the list the grid is told 6, and
    // the rest are reached through the header's button. programAt does not apply this cap, it
    // checks against the full list.
    return std::min(kSectionSize, static_cast<int>(owner_.sections_[static_cast<size_t>(section)].size()));
  }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(ProgramCell::kReuseIdentifier, ip);
    auto program = owner_.programAt(ip);
    // With no programme at this position the cell is returned as it was dequeued, since the grid
    // needs a cell in any case.
    if (auto pc = std::dynamic_pointer_cast<ProgramCell>(cell); pc && program) pc->showProgram(*program);
    return cell;
  }
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(ui::CollectionView& view,
                                                                          const std::string& kind,
                                                                          ui::IndexPath ip) override {
    auto header = view.dequeueReusableSupplementaryView(kind, kHeaderIdentifier, ip);
    auto ppp = std::dynamic_pointer_cast<GuideSectionHeaderView>(header);
    if (!ppp) return header;
    // The header carries its section number, and the button's handler reads it back when touched.
    // A header reused for another section thus opens the section it shows now, not the one it was
    // first made for.
    ppp->setTag(ip.section);
    auto category = owner_.chosenCategory();
    auto tag = category ? category->tagAt(ip.section) : nullptr;
    // The names of the category data are keys of the string tables.
    ppp->title()->setText(tag ? platform::localized(tag->_name.value_or(std::string())) : std::string());
    // Headers are reused, so the target of the earlier use has to go first; otherwise one touch
    // would push a detail screen for each time the header was set up.
    ppp->more()->removeAllTargets();
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    // The header is captured weakly because it owns the button and the button owns this handler; a
    // strong capture would close the circle and keep the header alive.
    std::weak_ptr<ui::View> weakHeader = header;
    ppp->more()->addTarget(ui::control_event::TouchDown, [weak, weakHeader](ui::Control&) {
      auto self = std::dynamic_pointer_cast<PPPCollectionViewController>(weak.lock());
      auto owner = weakHeader.lock();
      if (self && owner) self->detailAction(owner->tag());
    });
    return header;
  }
  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override { return owner_.itemSize(); }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    view.deselectItem(ip, false);
    owner_.selectProgram(ip);
  }

 private:
  PPPCollectionViewController& owner_;
};

PPPCollectionViewController::PPPCollectionViewController() { source_ = std::make_shared<Source>(*this); }

PPPCollectionViewController::~PPPCollectionViewController() = default;

void PPPCollectionViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(background());
  ui::FlowLayout layout = guide_grid::layout(4);
  layout.headerReferenceSize = ui::Size(profile.width, kHeaderHeight);
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(background());
  collectionView_->setIdentifier("pppCollection");
  root->addSubview(collectionView_);
  setView(root);
}

void PPPCollectionViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto store = MVDataManager::sharedManager();
  // The box is set up only when the store's current remote is an MVOttRemote; with another kind of
  // remote, or none, the screen loads without touching the box service.
  if (auto box = std::dynamic_pointer_cast<MVOttRemote>(store ? store->curRemote() : nullptr)) openBox(box);

  if (auto selected = platform::UserDefaults::standard().dictionaryForKey(kSelectedCategoryKey);
      selected && !selected->empty()) {
    // The saved dictionary has one entry, as changeCategoryAction writes it: the category's index
    // as text for the key and its unlocalised name for the value, such as {"2": name}. The first
    // entry is therefore the whole choice.
    const auto entry = selected->begin();
    const auto position = positionOf(entry.key());
    // A saved index may no longer fit the bundled list. With 5 categories "4" is taken, while "5"
    // or a key that is no number leaves categoryIndex_ at 0, the first category.
    if (position && *position >= 0 && static_cast<size_t>(*position) < categorys().size()) {
      categoryIndex_ = *position;
      titleTab(entry.value().is_string() ? platform::localized(entry.value().get<std::string>()) : std::string());
    }
  }
  // Has to come before setItemSize, because itemSize() divides the screen's width by this member.
  itemsPerLine_ = guide_grid::itemsPerLine();
  guide_grid::setItemSize(*collectionView_, itemSize());
  collectionView_->registerCell(ProgramCell::kReuseIdentifier, [] { return ui::make<ProgramCell>(); });
  collectionView_->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, kHeaderIdentifier,
                                             [] { return ui::make<GuideSectionHeaderView>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  // Comes last so that the menu button is added to the view after the grid and lies above it.
  createCategoryButtonArray();
}

void PPPCollectionViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  // The menu's place is worked out from the bounds on each layout, so it follows a change of size.
  // In bounds of 375 by 667 its frame starts at 375 - 20 - 45 = 310 across and 667 - 20 - 45 = 602
  // down.
  const ui::Rect bounds = view()->bounds();
  collectionView_->setFrame(bounds);
  if (menuButton_) {
    menuButton_->setHomeFrame(ui::Rect(bounds.width() - kMenuMargin - kMenuSide,
                                       bounds.height() - kMenuMargin - kMenuSide, kMenuSide, kMenuSide));
    // The grid fills the whole view, so the button must be in front of it to be seen and touched.
    view()->bringSubviewToFront(menuButton_.get());
  }
}

void PPPCollectionViewController::didMoveToParentViewController(ui::ViewController* parent) {
  ui::ViewController::didMoveToParentViewController(parent);
  if (parent && pendingTabTitle_) titleTab(*pendingTabTitle_);
}

void PPPCollectionViewController::titleTab(const std::string& title) {
  auto* container = dynamic_cast<ui::HMSegmentedControlViewController*>(parentViewController().get());
  if (!container) {
    // Without a segmented container as parent there is no tab to name. That is the case when
    // viewDidLoad runs before the controller has been given its parent, so the title is kept here.
    pendingTabTitle_ = title;
    return;
  }
  pendingTabTitle_.reset();
  container->setTitle(title, 1);
}

// The view that carries the box check's spinner and toasts: the parent's once it is loaded, so
// that they lie over the whole container, else this controller's own. The pointer is not owning,
// so ask again instead of keeping it across a reply.
ui::View* PPPCollectionViewController::parentView() {
  auto parent = parentViewController();
  return parent && parent->isViewLoaded() ? parent->view().get() : view().get();
}

const std::vector<std::shared_ptr<MVCategory>>& PPPCollectionViewController::categorys() {
  // Loaded on first use and then kept. The optional tells "not loaded yet" from "loaded and
  // empty", so an empty list is not loaded again on each call.
  if (!categorys_) categorys_ = MVCategory::loadBundled();
  return *categorys_;
}

// Gives null when the index lies outside the list, which happens at index 0 if the bundled list is
// empty. Callers treat null as a category without tags.
std::shared_ptr<MVCategory> PPPCollectionViewController::chosenCategory() {
  const auto& all = categorys();
  if (categoryIndex_ < 0 || static_cast<size_t>(categoryIndex_) >= all.size()) return nullptr;
  return all[static_cast<size_t>(categoryIndex_)];
}

ui::Size PPPCollectionViewController::itemSize() const {
  const double width = StationForecasts::gridItemWidth(platform::deviceProfile().width, itemsPerLine_);
  return {width, StationForecasts::coverHeight(width)};
}

// Null for a position outside sections_. The grid's positions can be older than the data, since
// sections_ is cleared and refilled by loads, so callers must check the result.
std::shared_ptr<MVPPProgram> PPPCollectionViewController::programAt(ui::IndexPath indexPath) const {
  if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= sections_.size()) return nullptr;
  const auto& list = sections_[static_cast<size_t>(indexPath.section)];
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return nullptr;
  return list[static_cast<size_t>(indexPath.row)];
}

void PPPCollectionViewController::createCategoryButtonArray() {
  auto home = std::make_shared<ui::ImageView>(ui::Image::named("img_choose_category.png"));
  home->setContentMode(ui::ContentMode::ScaleAspectFit);
  const ui::Rect bounds = view()->bounds();
  menuButton_ =
      ui::make<ui::BubbleMenuButton>(ui::Rect(bounds.width() - kMenuMargin - kMenuSide,
                                              bounds.height() - kMenuMargin - kMenuSide, kMenuSide, kMenuSide),
                                     home);
  menuButton_->setDirection(ui::BubbleMenuButton::Direction::Up);
  menuButton_->setButtonSpacing(0.5);
  std::vector<std::shared_ptr<ui::Button>> buttons;
  // The controller owns the menu, the menu its buttons and the buttons their handlers, so the
  // handlers hold the controller weakly.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const ui::Font font = ui::Font::system(14);
  for (size_t i = 0; i < categorys().size(); ++i) {
    const std::string title = platform::localized(categorys()[i]->_name.value_or(std::string()));
    // As wide as its title needs ("TV series"), the menu growing to the left.
    const double width = std::max(kCategoryButtonWidth, ui::textWidth(title, font) + kCategoryButtonPadding);
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, kCategoryButtonHeight), ui::Button::Type::Custom);
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->titleLabel()->setFont(font);
    button->setBackgroundColor(ui::Color::fromWhite(0, 0.7));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
    // The tag is the category's index in categorys(), which the handler hands to
    // changeCategoryAction; buttons and categories must keep the same order.
    button->setTag(static_cast<int>(i));
    button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      if (auto self = std::dynamic_pointer_cast<PPPCollectionViewController>(weak.lock()))
        self->changeCategoryAction(control.tag());
    });
    buttons.push_back(button);
  }
  menuButton_->addButtons(buttons);
  view()->addSubview(menuButton_);
}

// Points the shared box service at this remote and asks for its version. The reply settles the
// connect status: 1 for the required version, 2 for a box that answers with another one, 3 for no
// answer. catalogue::alertForBoxStatus holds playing back on 2 and 3.
void PPPCollectionViewController::openBox(const std::shared_ptr<MVOttRemote>& remote) {
  if (!remote) return;
  ui::ProgressHUD::showHUDAddedTo(parentView(), true);
  auto service = MVBoxService::sharedInstance();
  auto server = std::make_shared<MVBoxServer>();
  server->address = remote->_mac.value_or(std::string());
  server->name = remote->_name.value_or(std::string());
  service->setServer(server);
  // Copied for the failure notice, so that the reply does not depend on the remote still being
  // there.
  const std::string name = remote->_name.value_or(std::string());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::weak_ptr<MVBoxService> weakService = service;
  service->fetchServerVersionWithBlock([weak, weakService, name](const MVBoxResult& object, bool reachable) {
    auto self = std::dynamic_pointer_cast<PPPCollectionViewController>(weak.lock());
    auto box = weakService.lock();
    // Looked up when the reply comes, as a raw view pointer kept since the request could point to
    // a destroyed view. If the controller is gone, host is null and the spinner and toast are
    // skipped, but the service's status is still updated.
    ui::View* host = self ? self->parentView() : nullptr;
    if (host) ui::ProgressHUD::hideAllHUDsForView(host, true);
    if (!box) return;
    if (reachable) {
      // Set before the version is looked at and replaced by 1 only in the matching branch, so a
      // box with another version stays at 2 although it answered.
      box->setBoxConnectStatus(2);
      // A result that holds no string counts as an empty version, which can't equal the required
      // one, so the status stays at 2.
      const auto* text = std::get_if<std::string>(&object);
      const std::string version = text ? *text : std::string();
      std::string message;
      if (version < kRequiredVersion) {
        message = platform::localized("请升级盒子服务器端");
      } else if (version > kRequiredVersion) {
        message = platform::localized("请升级客户端");
      } else {
        message = peer_actions::said(peer_actions::PeerAction::BoxSetUp, peer_actions::Said::Succeeded);
        box->setBoxConnectStatus(1);
      }
      if (host) ui::showToast(message, host, kToastSeconds);
      return;
    }
    // The box answers on the set-up's own connection, closed by now: no
    // answer comes later, and the failure stands until the box is opened again.
    box->setServer(nullptr);
    if (host)
      ui::showToast(peer_actions::said(peer_actions::PeerAction::BoxSetUp, peer_actions::Said::Failed), host,
                    kToastSeconds);
    platform::NotificationCenter::defaultCenter().post(
        kUpdateTitleNotification, {},
        {{"type", std::string("openBoxFail")},
         {"title", platform::format(platform::localized("%@(盒子初始化失败)"), {name})}});
    box->setBoxConnectStatus(3);
  });
}

void PPPCollectionViewController::tabDidChanged() {
  // Called for its effect of loading the view. This handler can come before the screen was shown,
  // and collectionView_ exists only once loadView has run.
  view();
  // A finished load leaves one entry per tag, even for tags without programmes, so coming back to
  // the tab does not ask again. While a load is still running sections_ is empty, and a second
  // call starts a new load that replaces it.
  if (sections_.empty()) showPPPForecast();
}

void PPPCollectionViewController::hideSpinner() {
  // Checks first, because asking for view() just to hide a spinner would load a view that never
  // had one.
  if (isViewLoaded()) ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
}

void PPPCollectionViewController::showPPPForecast() {
  view();
  // Numbers this load. Each reply compares its captured number with loadSerial_, so raising it
  // here cuts off the replies of the loads before, also when the new category has no tags and
  // sends nothing.
  const uint64_t serial = ++loadSerial_;
  auto page = std::make_shared<MVSearchPageInfo>();
  page->_page_size = kSectionSize;
  page->_page_index = 0;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto category = chosenCategory();
  const size_t tags = category ? category->tagCount() : 0;
  // One slot per tag, with nothing in it until that tag answers. Slots and count are set before
  // the first request goes out, so a reply finds them ready however early it comes.
  arriving_.assign(tags, std::nullopt);
  awaited_ = tags;
  // With no tags no reply would ever come to end the load, so it is finished here: grid emptied,
  // spinner hidden, note shown.
  if (tags == 0) {
    sections_.clear();
    collectionView_->reloadData();
    hideSpinner();
    guide_grid::showEmptyNote(*collectionView_, true);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  for (size_t i = 0; i < tags; ++i) {
    auto tag = category->tagAt(static_cast<int64_t>(i));
    MVWebService::sharedWebService().fetchProgramListByCategory(
        category->_category, tag ? tag->_tag : 0, page,
        [weak, serial, i](const WebRecords<MVPPProgram>& programs, int) {
          auto self = std::dynamic_pointer_cast<PPPCollectionViewController>(weak.lock());
          // The last test drops a second reply for the same tag. Counting it would bring awaited_
          // to 0 while another tag is still open, and a further one would wrap the unsigned count.
          if (!self || serial != self->loadSerial_ || i >= self->arriving_.size() || self->arriving_[i]) return;
          self->arriving_[i] = programs;
          // With 3 tags answering in the order 2, 0, 1 the count goes 2, 1, 0, and only the third
          // reply goes on. By then the slots are filled by tag index, so the sections come out in
          // tag order whatever the order of arrival. An empty list counts as an answer too.
          if (--self->awaited_ > 0) return;
          self->sections_.clear();
          for (auto& list : self->arriving_) self->sections_.push_back(list.value_or(Programs{}));
          self->collectionView_->reloadData();
          self->hideSpinner();
          // The note is for a grid with no programme at all; one programme in one section is
          // enough to keep it away.
          const bool empty = std::all_of(self->sections_.begin(), self->sections_.end(),
                                         [](const Programs& list) { return list.empty(); });
          guide_grid::showEmptyNote(*self->collectionView_, empty);
        });
  }
}

void PPPCollectionViewController::changeCategoryAction(int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= categorys().size()) return;
  // Must be taken before categoryIndex_ is overwritten, or each choice would look like the same
  // one.
  const bool same = index == categoryIndex_;
  categoryIndex_ = index;
  const std::string name = categorys()[static_cast<size_t>(index)]->_name.value_or(std::string());
  auto& defaults = platform::UserDefaults::standard();
  // Stores the name as it stands in the category data, not its translation; viewDidLoad translates
  // it when reading, so the title follows the language in use then.
  if (!defaults.setObject(kSelectedCategoryKey, Json{{std::to_string(index), name}})) {
    // Silence is right: the category last looked at, a view's memory; the next
    // start shows the first one, and the window's notice says the data folder.
  }
  titleTab(platform::localized(name));
  // The category shown (the first one before any choice) is named and kept,
  // and not asked for again.
  if (same) return;
  // The headers already take their titles from the new category, so the old programmes must leave
  // the grid at once instead of standing under them until the replies come. The note goes as well,
  // since the grid is now loading and not known to be empty.
  sections_.clear();
  collectionView_->reloadData();
  guide_grid::showEmptyNote(*collectionView_, false);
  showPPPForecast();
}

// The section number is also the tag's index in the category. Category, tag and name are set
// before the push because the detail screen reads them in its viewDidLoad, where it sends its
// first request. The name is passed untranslated, as that screen translates it.
void PPPCollectionViewController::detailAction(int section) {
  auto category = chosenCategory();
  auto tag = category ? category->tagAt(section) : nullptr;
  auto detail = std::dynamic_pointer_cast<PPPDetailViewController>(ui::Storyboard::instantiate("TV", "stationDetail"));
  if (!detail || !category) return;
  detail->setCategory(category->_category);
  detail->setTag(tag ? tag->_tag : 0);
  detail->setTagName(tag ? tag->_name.value_or(std::string()) : std::string());
  if (auto* navigation = navigationController()) navigation->push(detail, true);
}

void PPPCollectionViewController::searchAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("TV", "search"), true);
}

void PPPCollectionViewController::selectProgram(ui::IndexPath indexPath) {
  auto program = programAt(indexPath);
  if (!program) return;
  // Asked before the number of episodes is looked at, so a box that is not ready holds back the
  // episode list here too. PPPDetailViewController asks only for programmes that would play
  // directly.
  if (catalogue::alertForBoxStatus()) return;
  catalogue::playOrOpen(program, navigationController(), catalogue::PlayForm::WholeProgramme);
}

void PPPCollectionViewController::showMenuHandler() {
  auto* navigation = navigationController();
  // The menu is placed in the navigation controller's view when there is one, so its rectangle
  // counts from the top of that view: 44 points down, and 50 from the right edge, which is 325
  // across on a width of 375.
  ui::View* host = navigation ? navigation->view().get() : view().get();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto menu = ui::PopupMenu::create(
      {{platform::localized("搜索视频"), "search"}}, [weak](ui::PopupMenu&, const ui::PopupMenuItem&, int) {
        if (auto self = std::dynamic_pointer_cast<PPPCollectionViewController>(weak.lock())) self->searchAction();
      });
  menu->showFromRect(ui::Rect(platform::deviceProfile().width - kMenuInsetFromRight, kNavigationBarHeight, 40, 20),
                     host);
}
