// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/ChannelConfigTableViewController.h"

#include <algorithm>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "tv/StationForecasts.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextField.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Lists channel numbers in an indexed table where they can be edited, tried and marked. loadList
// finds the configuration and, in a later main-queue turn, builds index_, which Source reads to
// answer the table. Typed numbers and toggled marks go straight into the entries that index_
// holds, so there is no separate edit state to merge. saveUserProviderConfig passes those same
// entries to the store and leaves the screen. Since loadList runs on each appearance, config_ and
// index_ are fetched anew every time the page is shown.
constexpr double kRowHeight = 56;
constexpr size_t kMaxDigits = 3;

// Empty text passes, and it has to: deleting characters arrives as an empty replacement. Digits of
// other scripts fail, because their UTF-8 bytes lie outside '0' to '9'.
bool digitsOnly(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The "channel_cell" prototype: logo, name, number box and test button.
class ChannelCell : public ui::TableViewCell {
 public:
  ChannelCell() : ui::TableViewCell(Style::Default, ChannelConfigTableViewController::kCellIdentifier) {}

  // The views are made once per cell with empty frames; layoutSubviews gives them their places and
  // cellForRow their content.
  void didMake() override {
    ui::TableViewCell::didMake();
    logo_ = std::make_shared<ui::ImageView>(ui::Rect{});
    logo_->setContentMode(ui::ContentMode::ScaleAspectFit);
    logo_->setTag(ChannelConfigTableViewController::kLogoTag);
    contentView()->addSubview(logo_);
    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setTag(ChannelConfigTableViewController::kNameTag);
    name_->setFont(ui::Font::system(15));
    contentView()->addSubview(name_);
    number_ = ui::make<ui::TextField>(ui::Rect{});
    number_->setTag(ChannelConfigTableViewController::kNumberTag);
    number_->setTextAlignment(ui::TextAlignment::Center);
    number_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
    number_->setReturnKeyType(ui::TextField::ReturnKey::Done);
    number_->setBorderWidth(1);
    number_->setBorderColor(ui::Color::fromRGB255(145, 211, 241));
    contentView()->addSubview(number_);
    test_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    test_->setTag(ChannelConfigTableViewController::kTestTag);
    test_->setTitle(platform::localized("测试"));
    test_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
    test_->titleLabel()->setFont(ui::Font::system(14));
    contentView()->addSubview(test_);
  }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    // Places the number box and the test button from the right edge and gives the name what is
    // left. At a width of 375 the name spans 66 to 251, the number box 259 to 315 and the button
    // 319 to 367. The max calls keep a very narrow cell from getting negative sizes.
    const double w = contentView()->bounds().width();
    const double h = contentView()->bounds().height();
    logo_->setFrame(ui::Rect(10, 8, 48, std::max(0.0, h - 16)));
    test_->setFrame(ui::Rect(std::max(0.0, w - 56), 0, 48, h));
    number_->setFrame(ui::Rect(std::max(0.0, w - 116), (h - 30) / 2, 56, 30));
    name_->setFrame(ui::Rect(66, 0, std::max(0.0, w - 190), h));
  }
  std::shared_ptr<ui::ImageView> logo() const { return logo_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::TextField> number() const { return number_; }
  std::shared_ptr<ui::Button> test() const { return test_; }
  // The row the cell shows now, renewed by cellForRow at every fill. The control handlers read it
  // when the event happens, so a reused cell acts on its present row and not on an earlier one.
  ui::IndexPath indexPath;

 private:
  std::shared_ptr<ui::ImageView> logo_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::TextField> number_;
  std::shared_ptr<ui::Button> test_;
};

// The cell holding a view: up to four enclosing views.
ChannelCell* findCell(ui::View* view) {
  for (int i = 0; view && i <= 4; ++i, view = view->superview()) {
    if (auto* cell = dynamic_cast<ChannelCell*>(view)) return cell;
  }
  return nullptr;
}

}  // namespace

// Answers the table and the number boxes from the controller's index_. It holds a plain reference
// to the controller that made it, so it must not be called once that controller is gone.
class ChannelConfigTableViewController::Source : public ui::TableViewDataSource,
                                                 public ui::TableViewDelegate,
                                                 public ui::TextFieldDelegate {
 public:
  explicit Source(ChannelConfigTableViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::TableView&) override { return static_cast<int>(owner_.index_.keys.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    // A negative section is caught before the cast, since -1 as size_t would become a huge
    // position.
    return section < 0 ? 0 : static_cast<int>(owner_.index_.rowsIn(static_cast<size_t>(section)));
  }
  std::string titleForHeader(ui::TableView&, int section) override {
    if (section < 0 || static_cast<size_t>(section) >= owner_.index_.keys.size()) return {};
    return owner_.index_.keys[static_cast<size_t>(section)];
  }
  std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return owner_.index_.keys; }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<ChannelCell>(table.dequeueReusableCell(kCellIdentifier));
    // Covers a table that has no cell to hand out, or one of another type, so the code below can
    // rely on a ChannelCell.
    if (!cell) cell = ui::make<ChannelCell>();
    cell->indexPath = ip;
    auto entry = owner_.entryAt(ip);
    auto store = MVDataManager::sharedManager();
    // Either the entry or the store's channel may be missing. Each line below then writes an empty
    // value instead of skipping, as a reused cell would otherwise keep the logo, name or number of
    // its former row.
    auto channel = entry && store ? store->getChannel(entry->_channel_id) : nullptr;
    ui::WebImageCache::shared().setImage(cell->logo(), channel && channel->_logo_url ? *channel->_logo_url : "",
                                         ui::Image::named("back.png"));
    cell->name()->setText(channel ? channel->localeName() : std::string());
    cell->number()->setText(entry ? std::to_string(entry->_num) : std::string());
    cell->number()->setDelegate(owner_.source_);
    // A reused cell still carries the handlers of its last fill. Without clearing them each reuse
    // would add another, and one tap on the test button would run the test several times.
    cell->number()->removeAllTargets();
    cell->test()->removeAllTargets();
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    // Runs at each change of the text, so the entry already holds the typed number before the
    // keyboard closes; a test or a save needs no extra step to collect it.
    cell->number()->addTarget(ui::control_event::EditingChanged, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<ChannelConfigTableViewController>(weak.lock());
      auto* field = dynamic_cast<ui::TextField*>(&control);
      // If the cast gave null, findCell's loop does not run and returns null too, so the single
      // check below covers both.
      auto* at = findCell(field);
      if (!self || !field || !at) return;
      if (auto row = self->entryAt(at->indexPath)) row->_num = StationForecasts::numberOfText(field->text());
    });
    cell->test()->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<ChannelConfigTableViewController>(weak.lock());
      if (auto* at = findCell(&control); self && at) self->btnTestHander(at->indexPath);
    });
    cell->setAccessoryType(entry && entry->_enable ? ui::TableViewCell::Accessory::Checkmark
                                                   : ui::TableViewCell::Accessory::None);
    return cell;
  }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, false);
    // The first tap while a number is being edited only closes the keyboard.
    if (auto* editing = ui::TextField::currentFirstResponder()) {
      editing->resignFirstResponder();
      return;
    }
    // The mark is flipped in the entry alone; the reload then makes cellForRow draw the checkmark
    // from it.
    if (auto entry = owner_.entryAt(ip)) entry->_enable = !entry->_enable;
    table.reloadData();
  }

  // Works out the length the text would have after the change. With "12", replacing one character
  // by "34" gives 2 + 2 - 1 = 3 and is allowed; adding "4" to "123" gives 4 and is refused. The
  // min keeps a range longer than the text from taking the unsigned sum below zero.
  bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& replacement) override {
    if (!digitsOnly(replacement)) return false;
    const size_t length =
        field.text().size() + replacement.size() - std::min(field.text().size(), static_cast<size_t>(range.length));
    return length <= kMaxDigits;
  }
  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }

 private:
  ChannelConfigTableViewController& owner_;
};

ChannelConfigTableViewController::ChannelConfigTableViewController() { source_ = std::make_shared<Source>(*this); }

ChannelConfigTableViewController::~ChannelConfigTableViewController() = default;

void ChannelConfigTableViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("channelConfigTable");
  root->addSubview(tableView_);
  // Added after the table so that it lies above it, and hidden at first, because whether the list
  // is empty is known only when loadList has finished.
  emptyLabel_ = ui::make<ui::Label>(ui::Rect(20, 0, std::max(0.0, root->bounds().width() - 40), 120));
  emptyLabel_->setIdentifier("channelConfigEmpty");
  emptyLabel_->setText(platform::localized("还没有保存任何频道号"));
  emptyLabel_->setNumberOfLines(0);
  emptyLabel_->setTextAlignment(ui::TextAlignment::Center);
  emptyLabel_->setTextColor(ui::Color::grayColor());
  emptyLabel_->setHidden(true);
  root->addSubview(emptyLabel_);
  setView(root);
}

void ChannelConfigTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The button belongs to this controller's navigation item, so a strong reference in its handler
  // would make the controller keep itself alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<ChannelConfigTableViewController>(weak.lock()))
          self->saveUserProviderConfig();
      }));
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->registerCell(kCellIdentifier, [] { return ui::make<ChannelCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  setTitle(platform::localized("Select channels"));
}

void ChannelConfigTableViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The bar has to be visible here, as it holds the Done button, the only control on this page
  // that saves.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  loadList();
}

void ChannelConfigTableViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_ && isViewLoaded()) tableView_->setFrame(view()->bounds());
  if (emptyLabel_ && isViewLoaded())
    emptyLabel_->setFrame(ui::Rect(20, 0, std::max(0.0, view()->bounds().width() - 40), 120));
}

// Runs in two steps: the progress indicator and the choice of configuration come at once, the
// entries and their index in a later turn of the main queue. The second step hides the indicator
// again.
void ChannelConfigTableViewController::loadList() {
  auto* navigation = navigationController();
  ui::View* host = navigation ? navigation->view().get() : view().get();
  ui::ProgressHUD::showHUDAddedTo(host, true);
  auto store = MVDataManager::sharedManager();
  auto remote = store ? store->curRemote() : nullptr;
  config_ = store ? store->getUserProviderConfigByRemoteId(remote ? remote->getId() : std::nullopt) : nullptr;
  // Without a configuration the entries stored under id 0 are listed, the same ones
  // saveUserProviderConfig later writes back with a null config_.
  const int64_t configId = config_ ? config_->_id : 0;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::mainQueue().async([store, configId, weak] {
    auto self = std::dynamic_pointer_cast<ChannelConfigTableViewController>(weak.lock());
    if (!self) return;
    std::vector<std::shared_ptr<MVChannelNum>> entries;
    if (store) entries = store->getChannelNums(configId);
    // index_ is replaced as a whole and the table reloaded in the same turn, so the row counts the
    // table holds and the entries Source hands out stay in step.
    self->index_ = ChannelIndex::createIndex(
        std::move(entries), [store](int32_t id) { return store ? store->getChannel(id) : nullptr; });
    self->tableView_->reloadData();
    // Without an operator's numbers (or any typed by hand) the page says so.
    self->emptyLabel_->setHidden(!self->index_.entries.empty());
    auto* nav = self->navigationController();
    ui::ProgressHUD::hideAllHUDsForView(nav ? nav->view().get() : self->view().get(), true);
  });
}

std::shared_ptr<MVChannelNum> ChannelConfigTableViewController::entryAt(ui::IndexPath indexPath) const {
  // Negative positions are turned away before the casts, which would make them huge; positions
  // past the end are left to index_ to judge.
  if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
  return index_.entryAt(static_cast<size_t>(indexPath.section), static_cast<size_t>(indexPath.row));
}

// Sends the number as it stands in the entry, including one typed but not yet saved. A row without
// an entry, or a missing store, ends it silently.
void ChannelConfigTableViewController::btnTestHander(ui::IndexPath indexPath) {
  auto entry = entryAt(indexPath);
  auto store = MVDataManager::sharedManager();
  if (!entry || !store) return;
  // An empty box (or 0) names no channel: nothing is sent, the number is asked for.
  if (entry->_num <= 0) {
    ui::showToast(platform::localized("Enter the channel number"), view().get(), 2.0);
    return;
  }
  store->switchChannelByChannelNum(entry->_num);
}

void ChannelConfigTableViewController::saveUserProviderConfig() {
  // Closes the keyboard before the screen is left.
  if (auto* editing = ui::TextField::currentFirstResponder()) editing->resignFirstResponder();
  auto* navigation = navigationController();
  ui::View* host = navigation ? navigation->view().get() : view().get();
  ui::ProgressHUD::showHUDAddedTo(host, true);
  auto store = MVDataManager::sharedManager();
  // Stays true when there is no store, so the fault message below, which calls the store, is
  // reached only when one exists.
  bool stored = true;
  if (store) {
    // Without a configuration the listed entries are those stored under 0.
    stored = store->updateChannelConfig(config_, index_.entries);
    // The configuration becomes the selected one only if its numbers were written; after a refused
    // write the earlier selection stays. resetProviderConfig runs in both cases.
    if (stored) store->setSelectedUserProviderConfig(config_);
    store->resetProviderConfig();
  }
  ui::ProgressHUD::hideAllHUDsForView(host, true);
  // Said over the screen this one returns to, which shows what is stored.
  if (!stored) ui::showToast(store->lastWriteFaultText(), host, kFaultToastSeconds);
  // The screen is left even after a refused write, with only the toast to tell of it. Without a
  // navigation controller it stays where it is.
  if (navigation) navigation->pop(true);
}
