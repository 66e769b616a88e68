// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/SearchViewController.h"

#include <algorithm>

#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "tv/CataloguePaging.h"
#include "tv/StationForecasts.h"
#include "tv/screens/GuideGrid.h"
#include "tv/screens/ProgramCell.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/DropDownList.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Runs a paged keyword search and remembers the keywords used. Typed text, a picked suggestion and
// a picked record all end in searchBarSearchButtonClicked, which resets the paging, raises
// question_ and calls searchAction; the scroll footer calls searchAction again for later pages.
// Replies append to searchResults_, which Source shows in the grid, unless question_ has moved on
// since. Records and suggestions share one drop-down over the grid, and showSuggest_ keeps a late
// suggestion from reopening it. readRecords keeps the stored order, skips entries that are not
// strings and returns an empty list when no array is stored.
std::vector<std::string> readRecords() {
  std::vector<std::string> out;
  const auto value = platform::UserDefaults::standard().objectForKey(SearchViewController::kRecordsKey);
  if (!value || !value->is_array()) return out;
  for (const auto& item : *value)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

}  // namespace

// One object serves both the search bar and the grid. The callbacks given to the base class
// capture the controller by reference, as owner_ does, so it must not be called after the
// controller is gone.
class SearchViewController::Source : public ui::SearchBarDelegate, public ProgramGridSource {
 public:
  explicit Source(SearchViewController& owner)
      : ProgramGridSource(
            owner.searchResults_, owner.footer_, [&owner] { return owner.itemSize(); },
            [&owner](int row) { owner.selectItem(row); }),
        owner_(owner) {}

  // The drop-down is opened from this question, before editing starts; true lets the editing go
  // ahead.
  bool searchBarShouldBeginEditing(ui::SearchBar&) override {
    owner_.searchBarTextDidBeginEditing();
    return true;
  }
  void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { owner_.searchBarTextDidChange(text); }
  void searchBarSearchButtonClicked(ui::SearchBar&) override { owner_.searchBarSearchButtonClicked(); }

 private:
  SearchViewController& owner_;
};

SearchViewController::SearchViewController() { source_ = std::make_shared<Source>(*this); }

SearchViewController::~SearchViewController() = default;

void SearchViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  searchBar_ = ui::make<ui::SearchBar>(ui::Rect(0, 0, profile.width, kBarHeight));
  root->addSubview(searchBar_);
  const double spacing = StationForecasts::listSpacing(profile.width);
  const ui::FlowLayout layout = guide_grid::layout(spacing);
  collectionView_ =
      ui::make<ui::CollectionView>(ui::Rect(0, kBarHeight, profile.width, profile.height - kBarHeight), layout);
  collectionView_->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  // Hidden until the first search, so no empty grid shows behind the drop-down.
  collectionView_->setHidden(true);
  root->addSubview(collectionView_);
  setView(root);
}

void SearchViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("搜索视频"));
  // Must be set before itemSize is called, which works out the cell width from it.
  itemsPerLine_ = guide_grid::itemsPerLine();
  guide_grid::setItemSize(*collectionView_, itemSize());
  collectionView_->registerCell(ProgramCell::kReuseIdentifier, [] { return ui::make<ProgramCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  searchBar_->setDelegate(source_);
  searchPage_ = std::make_shared<MVSearchPageInfo>();
  searchPage_->_page_size = kPageSize;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Reaching the end of the grid asks for the next page through the same searchAction that fetched
  // the first. The weak pointer keeps the footer, a member of the controller, from holding the
  // controller alive.
  footer_ = std::make_shared<ui::InfiniteScrollFooter>(collectionView_, [weak] {
    if (auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock())) self->searchAction();
  });
}

void SearchViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  showSearchRecord();
  // The field takes typing at once, the first time the page shows, also
  // while it slides in. The remembered keywords stay in the list below it.
  focusing_ = true;
  // Taking the focus leads to searchBarTextDidBeginEditing, which would replace the records just
  // shown with the suggestions; focusing_ holds it back for this one call.
  focusOnFirstShowing(*searchBar_);
  focusing_ = false;
}

// Counterpart of viewWillAppear, which opens the list each time the page is shown.
void SearchViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  ui::DropDownList::hideInView(view().get());
}

void SearchViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  const ui::Rect bounds = view()->bounds();
  searchBar_->setFrame(ui::Rect(0, 0, bounds.width(), kBarHeight));
  collectionView_->setFrame(ui::Rect(0, kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarHeight)));
}

// Measured from the device's width, not the view's; the height follows from the width, so the
// cells keep the shape of the covers.
ui::Size SearchViewController::itemSize() const {
  const double width = StationForecasts::listItemWidth(platform::deviceProfile().width, itemsPerLine_);
  return {width, StationForecasts::coverHeight(width)};
}

// The same area the grid takes, so an open list covers the results until it is hidden.
ui::Rect SearchViewController::dropDownFrame() {
  // Under the search bar, to the bottom of the screen.
  const ui::Rect bounds = view()->bounds();
  return ui::Rect(0, kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarHeight));
}

ui::ViewPtr SearchViewController::headerView(bool anyRecord) {
  const double width = searchBar_->frame().width();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, width, 44));
  header->setBackgroundColor(ui::Color::whiteColor());
  // The delete button is 100 points wide, or as wide as its title in a
  // language that writes it longer (up to half the header); the caption
  // takes the room up to it.
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 100, 44), ui::Button::Type::Custom);
  button->setTitle(platform::localized("删除记录"));
  const double titleWidth = button->sizeThatFits(ui::Size()).width;
  // In a header 320 wide, a title of 60 gives the usual 100, one of 120 gives 136, and one of 200
  // would need 216 but is held to 160. With a button of 136 the caption is 174 wide and ends at
  // 184, where the button begins.
  const double buttonWidth = titleWidth <= 100 ? 100.0 : std::min(titleWidth + 16, std::max(100.0, width / 2));
  button->setFrame(ui::Rect(width - buttonWidth, 0, buttonWidth, 44));
  auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, std::max(100.0, width - buttonWidth - 10), 44));
  label->setText(platform::localized("搜索记录"));
  label->setTextColor(ui::Color::darkGrayColor());
  header->addSubview(label);
  button->setTitleColor(ui::Color::blackColor());
  button->setTitleColor(ui::Color::lightGrayColor(), ui::control_state::Disabled);
  button->setIdentifier("clearHistory");
  // With no keyword remembered there is nothing to clear: drawn disabled.
  button->setEnabled(anyRecord);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock())) self->deleteSearchRecordAction();
  });
  header->addSubview(button);
  return header;
}

// The callback keeps its own copy of `items`, so a picked row means the text that was on show even
// if searchSuggests_ has been replaced since. The text goes into the search bar before the search
// starts, because the search reads its keyword from there.
void SearchViewController::showList(const std::vector<std::string>& items, bool withHeader) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::DropDownList::showInView(view().get(), dropDownFrame(), items, withHeader ? headerView(!items.empty()) : nullptr,
                               [weak, items](long row) {
                                 auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock());
                                 if (!self || row < 0 || static_cast<size_t>(row) >= items.size()) return;
                                 self->searchBar_->setText(items[static_cast<size_t>(row)]);
                                 self->searchBarSearchButtonClicked();
                               });
}

void SearchViewController::showSearchRecord() { showList(readRecords(), true); }

void SearchViewController::deleteSearchRecordAction() {
  // Not kept: the records take back what is stored, shown with the reason.
  auto store = MVDataManager::sharedManager();
  // Null is stored in place of the array, and readRecords takes anything but an array as no
  // records.
  if (!store->storeSetting(kRecordsKey, nullptr) && isViewLoaded())
    MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
  showSearchRecord();
}

void SearchViewController::addSearchRecordAction() {
  std::vector<std::string> records = readRecords();
  const std::string text = searchBar_->text();
  // A keyword already present keeps its place: with records a, b, searching a again leaves a, b,
  // while c gives a, b, c. The comparison is exact, so letter case and spaces count.
  if (std::find(records.begin(), records.end(), text) == records.end()) records.push_back(text);
  Json list = Json::array();
  for (const auto& record : records) list.push_back(record);
  if (!MVDataManager::sharedManager()->storeSetting(kRecordsKey, list)) {
    // Silence is right: the search itself goes on, and its record, which
    // takes back what is stored, is the application's note of it; the
    // window's notice says the data folder.
  }
}

void SearchViewController::searchBarTextDidChange(const std::string& text) {
  showSuggest_ = true;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVWebService::sharedWebService().fetchsearchSuggestListByKey(
      text, [weak, text](const std::optional<std::vector<std::string>>& names, int) {
        auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock());
        // A failed or empty reply leaves the list as it is, and one that arrives after a search
        // has started must not cover the results.
        if (!self || !names || names->empty() || !self->showSuggest_) return;
        // Replies may come out of order: once "ab" is typed, the answer for "a" is dropped here.
        if (!self->searchBar_ || self->searchBar_->text() != text) return;  // typed on since
        // Kept so that searchBarTextDidBeginEditing can show the last suggestions again without a
        // request.
        self->searchSuggests_ = *names;
        self->showList(self->searchSuggests_, false);
      });
}

void SearchViewController::searchBarTextDidBeginEditing() {
  if (!focusing_) showList(searchSuggests_, false);
}

void SearchViewController::searchBarSearchButtonClicked() {
  // Cleared first, so that a suggestion reply still on its way is ignored from here on.
  showSuggest_ = false;
  addSearchRecordAction();
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  collectionView_->setHidden(false);
  searchBar_->resignFirstResponder();
  ui::DropDownList::hideInView(view().get());
  // searchAction adds one before it compares, so 0 with pages_ at 1 lets exactly the first page
  // through; the true page count comes with the reply.
  searchPage_->_page_index = 0;
  pages_ = 1;
  // Raised before searchAction takes its copy, which makes replies to the previous search
  // recognisable as out of date.
  ++question_;
  searchResults_.clear();
  collectionView_->reloadData();
  // The note stays off while the answer is awaited; the reply decides whether it is shown.
  guide_grid::showEmptyNote(*collectionView_, false);
  searchAction();
}

void SearchViewController::searchAction() {
  // With pages_ at 3, the calls for pages 1 to 3 send a request; the next one reaches 4 and only
  // stops the footer's spinner.
  searchPage_->_page_index += 1;
  if (searchPage_->_page_index > pages_) {
    footer_->stopAnimating();
    return;
  }
  searchPage_->_keyword = searchBar_->text();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const uint64_t question = question_;
  MVWebService::sharedWebService().fetchProgramByPage(searchPage_, [weak, question](const std::optional<Json>& data,
                                                                                   int) {
    auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock());
    // A dropped reply also leaves the progress display alone, since the newer search is still
    // waiting and takes it down with its own reply.
    if (!self || self->question_ != question) return;  // another keyword was asked for since
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (data && data->is_object()) {
      // The page count is taken anew from each accepted reply, so it follows a total that changes
      // between pages.
      self->pages_ = catalogue::searchPageCount(catalogue::replyNumber(*data, "total"), kPageSize);
      // A reply whose "list" is missing or not an array adds no programmes, and those of earlier
      // pages stay.
      auto list = data->find("list");
      if (list != data->end() && list->is_array())
        for (auto& program : MVPPProgram::objectsWithDictionaryArray(*list)) self->searchResults_.push_back(program);
      self->collectionView_->reloadData();
    }
    // Runs for failed replies too, or the footer would go on spinning. The note depends on all
    // results so far, so an empty later page does not bring it up.
    self->footer_->stopAnimating();
    guide_grid::showEmptyNote(*self->collectionView_, self->searchResults_.empty());
  });
}

// The index is checked against the present results, which a new search empties before its reply
// arrives.
void SearchViewController::selectItem(int item) {
  if (item < 0 || static_cast<size_t>(item) >= searchResults_.size()) return;
  catalogue::playOrOpen(searchResults_[static_cast<size_t>(item)], navigationController(),
                        catalogue::PlayForm::SearchResult);
}
