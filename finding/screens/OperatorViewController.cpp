// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/OperatorViewController.h"

#include "finding/FoundRemoteAdder.h"
#include "finding/MatchSession.h"
#include "finding/screens/ModelNameAlert.h"
#include "model/MVRemoteUtil.h"
#include "net/MVWebService.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "tv/MVCity.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = OperatorViewController;

// Lists the TV providers of a city and turns the chosen one into a stored remote through a chain
// of web requests. viewDidLoad fills the list, Source feeds it to the table and hands taps back,
// and chooseProvider starts the chain: recommended remotes, download of the first valid one, then
// storing and linking. providerConfig_ carries the provider's id along until the remote's id joins
// it. Callbacks that touch the screen hold it weakly and go through lockScreen. When no valid
// remote is recommended, the brand list takes over.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

// The city of the programme-guide database that the location's city text names.
std::shared_ptr<MVCity> cityOf(const std::shared_ptr<MVLocationInfo>& location) {
  auto store = MVDataManager::sharedManager();
  // Null without a store or a location; callers then use city id 0 or an empty provider list.
  return store && location ? store->getCityByName(location->_city) : nullptr;
}

// Answers that save the operator's channel numbers whenever they arrive; they
// keep the configuration, not the screen, so the screen may have gone.
WebServiceAnswers providerConfigSaver(std::shared_ptr<MVRoomConfig> config) {
  WebServiceAnswers answers;
  answers.fetchProviderConfigFinished = [config](const WebRecords<MVChannelNum>& numbers) {
    auto store = MVDataManager::sharedManager();
    // Said over whatever screen is in front by then.
    if (store && !store->saveUserProviderConfig(config, numbers))
      MVDataManager::showToast(store->lastWriteFaultText(), nullptr);
  };
  return answers;
}

}  // namespace

// The providers, then the two rows of the brand road when `showDefault` is set.
class OperatorViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(Screen& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override {
    return static_cast<int>(owner_.providerList_.size()) + (owner_.showDefault_ ? 2 : 0);
  }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    const auto providers = owner_.providerList_.size();
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    // Rows past the providers are told apart by position. With 3 providers and showDefault_ set
    // there are 5 rows: 0 to 2 are providers, 3 is kBrandCell and 4 is kCityBrandCell.
    const char* identifier = row < providers ? kProviderCell : row == providers ? kBrandCell : kCityBrandCell;
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) return cell;
    // The two brand rows keep the text given at registration. A provider without a name writes an
    // empty text, so a reused cell does not go on showing the previous provider.
    if (row < providers) cell->textLabel()->setText(owner_.providerList_[row]->_name.value_or(std::string()));
    return cell;
  }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, false);
    owner_.didSelectRow(ip.row);
  }

 private:
  // A plain reference, because the screen owns this object through source_; a shared pointer back
  // would keep both alive.
  Screen& owner_;
};

OperatorViewController::OperatorViewController() { source_ = std::make_shared<Source>(*this); }

OperatorViewController::~OperatorViewController() = default;

void OperatorViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("operatorTable");
  root->addSubview(tableView_);
  setView(root);
}

void OperatorViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = lockScreen(weak)) self->btnCancelAction();
      }));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  setTitle(platform::localized("Operator"));
  auto store = MVDataManager::sharedManager();
  auto city = cityOf(location_);
  // Without a known city the list is empty, and with showDefault_ the two brand rows then become
  // rows 0 and 1.
  providerList_ = city && store ? store->getCityProvider(city->_city_id) : std::vector<std::shared_ptr<MVTvProvider>>();

  // The rows' texts of the brand road are fixed; every row is plain, with a
  // disclosure indicator and no highlight.
  auto cellOf = [](const char* identifier, const std::string& text) {
    // Captured by value, since the builder is used after cellOf has returned and its parameters
    // are gone.
    return [identifier, text] {
      auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, identifier);
      cell->setBackgroundColor(ui::Color::clearColor());
      cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
      cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
      cell->textLabel()->setText(text);
      return cell;
    };
  };
  tableView_->registerCell(kProviderCell, cellOf(kProviderCell, ""));
  tableView_->registerCell(kBrandCell, cellOf(kBrandCell, platform::localized("Find by brand")));
  tableView_->registerCell(kCityBrandCell, cellOf(kCityBrandCell, platform::localized("Other brands of this city")));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>());
}

void OperatorViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (isViewLoaded()) tableView_->setFrame(view()->bounds());
}

void OperatorViewController::btnCancelAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void OperatorViewController::didSelectRow(int row) {
  // A negative row would become a huge index in the cast below and be taken for the city brand
  // row.
  if (row < 0) return;
  const auto providers = providerList_.size();
  const auto index = static_cast<size_t>(row);
  // The order of these branches must match the one in cellForRow, or a tap would do something
  // other than its row says.
  if (index < providers) {
    chooseProvider(index);
  } else if (index == providers) {
    pushBrandList();
  } else {
    chooseCityBrand();
  }
}

void OperatorViewController::chooseProvider(size_t index) {
  auto city = cityOf(location_);
  const auto& provider = providerList_[index];
  // A new object for each choice: a saver still waiting for an earlier provider's numbers keeps
  // its own configuration, which this choice must not change.
  providerConfig_ = std::make_shared<MVRoomConfig>();
  providerConfig_->_provider_id = provider->_id;
  // The spinner stays up across both requests; recommendedRemotesArrived takes it down when
  // nothing fits, otherwise remoteArrived or requestFailed does.
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.fetchRecommendRemotesFinished = [weak](const WebRecords<MVCityProviderRemote>& remotes) {
    if (auto self = lockScreen(weak)) self->recommendedRemotesArrived(remotes);
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockScreen(weak)) self->requestFailed();
  };
  MVWebService::sharedWebService().fetchRecommendRemotes(city ? city->_city_id : 0, provider->_id, std::move(answers));
}

void OperatorViewController::chooseCityBrand() {
  auto store = MVDataManager::sharedManager();
  auto brand = store && location_ ? store->getBrandByCityName(location_->_city) : nullptr;
  // Matching needs a brand number, so a city without a brand, or a brand whose number is absent or
  // empty, leads to the full brand list instead.
  if (!brand || !brand->_brand_number || brand->_brand_number->empty()) {
    pushBrandList();
    return;
  }
  // The choice goes into the shared store before the push, because the next screen is made by name
  // and is handed no arguments here.
  store->brandName = brand->localeName();
  store->brandNumbers = {*brand->_brand_number};
  store->brandMatchType = 1;
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("remote", "Match"), true);
}

void OperatorViewController::pushBrandList() {
  if (auto* navigation = navigationController())
    navigation->push(ui::Storyboard::instantiate("remote", "BrandTableList"), true);
}

void OperatorViewController::recommendedRemotesArrived(const std::vector<std::shared_ptr<MVCityProviderRemote>>& remotes) {
  std::shared_ptr<MVCityProviderRemote> chosen;
  // The first valid entry wins, in the order of the answer: for null, invalid, valid A, valid B it
  // is A.
  for (const auto& remote : remotes) {
    if (remote && remote->_valid) {
      chosen = remote;
      break;
    }
  }
  if (!chosen) {
    // Taken down before leaving, or the spinner would still cover this screen when the user comes
    // back from the brand list.
    ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
    pushBrandList();
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.downloadRemoteFinished = [weak](MVWebService&, std::shared_ptr<MVRemote> remote) {
    if (auto self = lockScreen(weak)) self->remoteArrived(remote);
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockScreen(weak)) self->requestFailed();
  };
  MVWebService::sharedWebService().downloadRemote(chosen->_id, MatchSession::getCurrentUserId(), std::move(answers));
}

void OperatorViewController::remoteArrived(const std::shared_ptr<MVRemote>& remote) {
  // A finished download may still carry no remote; going through requestFailed also takes the
  // spinner down.
  if (!remote || !providerConfig_) {
    requestFailed();
    return;
  }
  // Set before the request below, because the saver keeps this same object and stores it together
  // with the channel numbers.
  providerConfig_->_remote_id = remote->_id;
  auto store = MVDataManager::sharedManager();
  auto city = cityOf(location_);
  auto provider = store->getProvider(providerConfig_->_provider_id);
  // Asked for before the remote is stored, so the request does not depend on storeAndLink
  // succeeding or on the user answering the name question.
  MVWebService::sharedWebService().fetchProviderConfig(city ? city->_city_id : 0, provider,
                                                       providerConfigSaver(providerConfig_));

  const std::string id = remote->_id.value_or(std::string());
  for (const auto& item : store->remoteList()) {
    auto listed = std::dynamic_pointer_cast<MVRemote>(item);
    // The list may hold items of other types; those, and remotes without an id, are passed over.
    // Ids that differ just in letter case count as the same remote.
    if (listed && listed->_id && MVRemoteUtil::equalsIgnoringCase(*listed->_id, id))
      ui::showToast(platform::localized("The remote had added to current scene"), ui::stackHost(*this), kToastSeconds);
  }
  // Taken down ahead of the storing, so that neither the refusal nor the name question has to
  // share the screen with the spinner.
  ui::ProgressHUD::hideAllHUDsForView(view().get(), false);
  // On a refusal the screen stays where it is and shows the store's reason; the return to the root
  // happens after a successful link.
  if (!FoundRemoteAdder::storeAndLink(remote, false)) {
    ui::showToast(store->lastWriteFaultText(), ui::stackHost(*this), kToastSeconds);
    return;
  }
  finding::nameThenReturnToRoot(this, remote);
}

void OperatorViewController::requestFailed() {
  // Without a loaded view there is neither a spinner to hide nor a place for the toast.
  if (!isViewLoaded()) return;
  ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
  ui::showToast(platform::localized("请求失败"), view().get(), kToastSeconds);
}
