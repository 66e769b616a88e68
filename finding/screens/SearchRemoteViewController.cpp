// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/SearchRemoteViewController.h"

#include <algorithm>
#include <cmath>

#include "account/MVUser.h"
#include "finding/FoundRemoteAdder.h"
#include "finding/MatchSession.h"
#include "finding/screens/ModelNameAlert.h"
#include "finding/screens/RemoteSearchCell.h"
#include "model/BrandKindName.h"
#include "model/MVBrand.h"
#include "model/MVMachine.h"
#include "net/MVWebService.h"
#include "platform/MVStringUtil.h"
#include "platform/PinyinWarmUp.h"
#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The message line: inset from the sides, a little below the bar.
constexpr double kMessageInset = 20;
constexpr double kMessageTop = 24;
constexpr double kMessageHeight = 60;

constexpr int64_t kSearchUserLibrary = 16;
constexpr int64_t kSearchOfficialLibrary = 17;
constexpr int64_t kDownloadUserRemote = 11;
constexpr int64_t kDownloadOfficialRemote = 12;

using Screen = SearchRemoteViewController;

std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

// The logged-in user when his id is valid.
std::shared_ptr<MVUser> validUser() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->getCurrentUser() : nullptr;
  return user && user->hasValidUserId() ? user : nullptr;
}

}  // namespace

// The table's rows, the drags past the end, the swipe-away, and the bar.
class SearchRemoteViewController::Source : public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::SearchBarDelegate {
 public:
  explicit Source(Screen& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.remoteArray_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    auto row = std::dynamic_pointer_cast<RemoteSearchCell>(cell);
    auto remote = remoteAt(ip);
    if (!row || !remote) return cell;
    auto machine = remote->machine();
    const std::string modelName = machine ? machine->getLocaleName(remote->_model_id) : std::string();
    // A row without a machine or brand shows nothing rather than a lone blank.
    row->nameLabel()->setText(
        mvstring::trim(mvnames::brandKindName(machine ? machine->brand() : nullptr, modelName)));
    row->subtitleLabel()->setText(machine ? machine->_serialnumber.value_or("") : std::string());
    auto store = MVDataManager::sharedManager();
    row->typeImageView()->setImage(machine && store ? ui::Image::named(store->getMachineImageByType(machine->_machineType))
                                                    : ui::Image());
    row->authorLabel()->setText(authorText(remote));
    row->setBackgroundColor(owner_.canDelete(remote) ? RemoteSearchCell::ownRemoteColor() : ui::Color::whiteColor());
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    if (auto remote = remoteAt(ip)) owner_.chooseRemote(remote);
  }

  bool canEditRow(ui::TableView&, ui::IndexPath ip) override { return owner_.canDelete(remoteAt(ip)); }
  std::string titleForDeleteConfirmationButton(ui::TableView&, ui::IndexPath) override {
    return platform::localized("Delete");
  }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override {
    if (style == ui::TableViewCellEditingStyle::Delete && remoteAt(ip)) owner_.deleteRemote(static_cast<size_t>(ip.row));
  }

  // Dragged past the last row. A sideways stroke is a row's swipe, not a
  // drag of the list.
  void scrollViewDidEndDragging(ui::ScrollView& scroll, bool) override {
    if (auto pan = scroll.panGestureRecognizer()) {
      const ui::Point t = pan->translationInView(&scroll);
      if (std::abs(t.x) > std::abs(t.y)) return;
    }
    if (scroll.contentOffset().y > scroll.contentSize().height - scroll.frame().height()) owner_.loadMore();
  }

  // Return hides the keyboard and asks; an answer arriving later leaves the
  // field alone, so typing that went on meanwhile is kept.
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override {
    bar.resignFirstResponder();
    owner_.newSearch();
  }
  void selectedScopeButtonIndexDidChange(ui::SearchBar&, int index) override {
    owner_.useUserLibrary_ = index == 1;
    owner_.newSearch();
  }
  // Cancel empties the field and hides the keyboard; the results stay.
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override {
    bar.setText("");
    bar.resignFirstResponder();
    owner_.refreshMessage();
  }
  // Typing asks nothing (Return does); a line saying that a keyword found
  // nothing is not shown under a keyword not yet searched.
  void searchBarTextDidChange(ui::SearchBar&, const std::string&) override { owner_.refreshMessage(); }

 private:
  std::shared_ptr<MVRemote> remoteAt(ui::IndexPath ip) const {
    const auto& rows = owner_.remoteArray_;
    return ip.row >= 0 && static_cast<size_t>(ip.row) < rows.size() ? rows[static_cast<size_t>(ip.row)] : nullptr;
  }

  std::string authorText(const std::shared_ptr<MVRemote>& remote) const {
    if (!owner_.useUserLibrary_) {
      // The official library's remotes come from their makers.
      auto machine = remote->machine();
      auto brand = machine ? machine->brand() : nullptr;
      const std::string maker = brand ? mvstring::trim(brand->localeName().value_or("")) : std::string();
      return maker.empty() ? platform::localized("Official library") : maker;
    }
    auto author = remote->author();
    if (author && author->_nickName && !author->_nickName->empty()) return *author->_nickName;
    return platform::localized("Anonymous");
  }

  Screen& owner_;
};

SearchRemoteViewController::SearchRemoteViewController() { source_ = std::make_shared<Source>(*this); }

SearchRemoteViewController::~SearchRemoteViewController() = default;

void SearchRemoteViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  searchBar_ = ui::make<ui::SearchBar>();
  searchBar_->setShowsScopeBar(true);
  searchBar_->setShowsCancelButton(true);
  searchBar_->setIdentifier("remoteSearchBar");
  root->addSubview(searchBar_);
  tableView_ = ui::make<ui::TableView>();
  tableView_->setIdentifier("remoteSearchTable");
  root->addSubview(tableView_);
  messageLabel_ = ui::make<ui::Label>();
  messageLabel_->setIdentifier("remoteSearchMessage");
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setTextAlignment(ui::TextAlignment::Center);
  messageLabel_->setTextColor(ui::Color::grayColor());
  messageLabel_->setFont(ui::Font::system(15));
  messageLabel_->setHidden(true);
  root->addSubview(messageLabel_);
  setView(root);
}

void SearchRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  searchBar_->setScopeButtonTitles({platform::localized("Official library"), platform::localized("User library")});
  setTitle(platform::localized("Search Remote"));

  auto store = MVDataManager::sharedManager();
  searchPage_ = MVSearchPageInfo::objectWithDictionary(Json{{"keyword", ""},
                                                            {"page_size", 30},
                                                            {"langue", store ? store->curLang() : 0},
                                                            {"user_id", MatchSession::getCurrentUserId()},
                                                            {"page_index", 0}});
  if (searchStr_) {
    searchBar_->setText(*searchStr_);
    searchBar_->setSelectedScopeButtonIndex(1);
    useUserLibrary_ = true;
  }
  searchBar_->setDelegate(source_);
  // A keyword in Han characters is also searched by its pinyin: the
  // transliterator for it is made while the user types.
  mvstring::preparePinyin();

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::mainQueue().after(kFirstSearchDelayMs, [weak] {
    if (auto self = lockScreen(weak)) self->searchRemote();
  });

  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<RemoteSearchCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>());
}

// Focused as the screen starts to show, so keys typed while it slides in
// are not lost.
void SearchRemoteViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  focusOnFirstShowing(*searchBar_);
}

void SearchRemoteViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  const ui::Rect b = view()->bounds();
  const double barHeight = searchBar_->sizeThatFits(b.size).height;
  searchBar_->setFrame(ui::Rect(0, 0, b.width(), barHeight));
  tableView_->setFrame(ui::Rect(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight)));
  messageLabel_->setFrame(ui::Rect(kMessageInset, barHeight + kMessageTop, std::max(0.0, b.width() - 2 * kMessageInset),
                                   kMessageHeight));
}

void SearchRemoteViewController::showMessage(const std::string& textKey) {
  messageKey_ = textKey;
  messageKeyword_.reset();
  refreshMessage();
}

void SearchRemoteViewController::showNothingFound(const std::string& textKey) {
  messageKey_ = textKey;
  messageKeyword_ = askedKeyword_;
  refreshMessage();
}

void SearchRemoteViewController::refreshMessage() {
  if (!messageLabel_) return;
  const bool shown =
      !messageKey_.empty() && (!messageKeyword_ || *messageKeyword_ == mvstring::trim(searchBar_->text()));
  messageLabel_->setText(shown ? platform::localized(messageKey_) : std::string());
  messageLabel_->setHidden(!shown);
}

void SearchRemoteViewController::newSearch() {
  searchPage_->_page_index = 0;
  remoteArray_.clear();
  showMessage({});
  tableView_->reloadData();
  searchRemote();
}

// A question supersedes the one on its way: the answers carry the number of
// their question, and those of an older one are dropped.
void SearchRemoteViewController::searchRemote() {
  if (!searchPage_) return;
  askedKeyword_ = mvstring::trim(searchBar_->text());
  searchPage_->_keyword = askedKeyword_;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  searching_ = true;
  const uint64_t question = ++question_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto current = [weak, question]() -> std::shared_ptr<Screen> {
    auto self = lockScreen(weak);
    return self && self->question_ == question ? self : nullptr;
  };
  WebServiceAnswers answers;
  answers.searchRemoteFinished = [current](MVWebService&, const WebRecords<MVRemote>& remotes) {
    if (auto self = current()) self->searchRemoteFinished(remotes);
  };
  answers.requestFailed = [current](MVWebService&, int64_t, int64_t) {
    if (auto self = current()) self->searchFailed();
  };
  auto& service = MVWebService::sharedWebService();
  // A first page is a new question: the built-in database's pages that stand
  // in for an unreachable server start again from its first.
  if (searchPage_->_page_index == 0) service.setLocalSearchPageIndex(-1);
  if (useUserLibrary_) {
    service.searchRemote(searchPage_, std::move(answers));
  } else {
    service.searchOfficialRemote(searchPage_, std::move(answers));
  }
}

void SearchRemoteViewController::loadMore() {
  if (searching_ || !searchPage_) return;
  searchPage_->_page_index += 1;
  searchRemote();
}

void SearchRemoteViewController::endRequest() {
  if (!isViewLoaded()) return;
  ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
}

void SearchRemoteViewController::searchRemoteFinished(const std::vector<std::shared_ptr<MVRemote>>& remotes) {
  searching_ = false;
  endRequest();
  if (remotes.empty()) {
    if (searchPage_->_page_index > 0) searchPage_->_page_index -= 1;
    if (remoteArray_.empty()) showNothingFound(useUserLibrary_ ? kNothingInUserLibrary : kNothingFound);
    return;
  }
  showMessage({});
  remoteArray_.insert(remoteArray_.end(), remotes.begin(), remotes.end());
  tableView_->setTableFooterView(nullptr);
  tableView_->reloadData();
}

void SearchRemoteViewController::searchFailed() {
  searching_ = false;
  endRequest();
  if (searchPage_->_page_index >= 1) searchPage_->_page_index -= 1;
  // A failure of the user library is not an empty library: an empty list
  // says why it is empty. The official library has the built-in set answer
  // for it: what it did not find is not there.
  if (remoteArray_.empty()) {
    if (useUserLibrary_) {
      showMessage(kUnreachable);
    } else {
      showNothingFound(kNothingFound);
    }
  }
}

void SearchRemoteViewController::chooseRemote(const std::shared_ptr<MVRemote>& remote) {
  if (FoundRemoteAdder::findInCurrentScene(remote->_id.value_or(""))) {
    ui::showToast(platform::localized("The remote had added to current scene"), view().get(), kToastSeconds);
    return;
  }
  auto alert = ui::AlertController::create(platform::localized("Download remote: ") + "\n" + remote->localeName(), "");
  alert->addAction(ui::AlertAction::create(platform::localized("Cancel"), ui::AlertAction::Style::Cancel));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  alert->addAction(
      ui::AlertAction::create(platform::localized("OK"), ui::AlertAction::Style::Default, [weak, remote](ui::AlertAction&) {
        if (auto self = lockScreen(weak)) self->addRemote(remote);
      }));
  alert->present(this, true);
}

void SearchRemoteViewController::addRemote(const std::shared_ptr<MVRemote>& remote) {
  // The web client drops a download without an id without a word, which
  // would leave the spinner waiting for good: nothing is asked.
  if (remote->_id.value_or("").empty()) {
    downloadFailed();
    return;
  }
  auto store = MVDataManager::sharedManager();
  if (auto stored = store ? store->getRemote(remote->_id) : nullptr) {
    if (!FoundRemoteAdder::link(stored)) {
      ui::showToast(store->lastWriteFaultText(), view().get(), kToastSeconds);
      return;
    }
    returnToRoot();
    return;
  }
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.downloadRemoteFinished = [weak](MVWebService&, std::shared_ptr<MVRemote> downloaded) {
    if (auto self = lockScreen(weak)) self->downloadRemoteFinished(downloaded);
  };
  answers.requestFailed = [weak](MVWebService&, int64_t type, int64_t) {
    auto self = lockScreen(weak);
    if (!self) return;
    self->endRequest();
    if (type == kDownloadUserRemote || type == kDownloadOfficialRemote) self->downloadFailed();
  };
  MVWebService::sharedWebService().downloadRemote(remote->_id, MatchSession::getCurrentUserId(), std::move(answers));
}

void SearchRemoteViewController::downloadRemoteFinished(const std::shared_ptr<MVRemote>& remote) {
  if (isViewLoaded()) ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
  if (!remote) return;
  if (!FoundRemoteAdder::storeAndLink(remote)) {
    // Nothing was stored: the list stays, with what stood in the way.
    ui::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), view().get(), kToastSeconds);
    return;
  }
  finding::nameThenReturnToRoot(this, remote);
}

void SearchRemoteViewController::downloadFailed() {
  ui::showToast(platform::localized("Download remote failed"), ui::stackHost(*this), kToastSeconds);
}

bool SearchRemoteViewController::canDelete(const std::shared_ptr<MVRemote>& remote) const {
  return remote && validUser() && remote->belongToCurrentUser();
}

// The row goes at once; the answer is not waited for, and the remote stays in
// the local store and the scenes.
void SearchRemoteViewController::deleteRemote(size_t row) {
  auto user = validUser();
  if (!user || row >= remoteArray_.size()) return;
  auto remote = remoteArray_[row];
  MVWebService::sharedWebService().deleteRemote(remote->_id, user->_id, WebServiceAnswers{});
  remoteArray_.erase(remoteArray_.begin() + static_cast<std::ptrdiff_t>(row));
  tableView_->deleteRows({ui::IndexPath::forRow(static_cast<int>(row), 0)}, ui::TableViewRowAnimation::Automatic);
}

void SearchRemoteViewController::returnToRoot() {
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}
