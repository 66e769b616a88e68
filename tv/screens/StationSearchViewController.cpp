// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/StationSearchViewController.h"

#include "platform/Clock.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "tv/screens/StationDetailViewController.h"
#include "ui/kit/NavigationController.h"

namespace {

// Searches guide programmes by keyword, from a search bar placed above a table. One Source object
// receives the bar's button events and hands them to the controller. A search trims the text,
// filters the list that forecasts() supplies by end time and name, and pushes a detail screen
// loaded with the matches. Cancel pops this screen instead.
constexpr double kBarTop = 20;
constexpr double kBarHeight = 44;

}  // namespace

// Holds a plain reference to its controller, which creates it and keeps it in source_. Nothing may
// call a Source once that controller is gone.
class StationSearchViewController::Source : public ui::SearchBarDelegate,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
 public:
  explicit Source(StationSearchViewController& owner) : owner_(owner) {}

  void searchBarSearchButtonClicked(ui::SearchBar&) override { owner_.searchBarSearchButtonClicked(); }
  void searchBarCancelButtonClicked(ui::SearchBar&) override { owner_.searchBarCancelButtonClicked(); }

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.filterForecasts_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
    // A negative row counts as row 0, so the cast to size_t cannot wrap. The size and null checks
    // below then skip setting the text when there is no programme to name.
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    if (row < owner_.filterForecasts_.size() && owner_.filterForecasts_[row])
      cell->textLabel()->setText(owner_.filterForecasts_[row]->_pn.value_or(std::string()));
    return cell;
  }

 private:
  StationSearchViewController& owner_;
};

StationSearchViewController::StationSearchViewController() { source_ = std::make_shared<Source>(*this); }

StationSearchViewController::~StationSearchViewController() = default;

void StationSearchViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void StationSearchViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  configureUI();
}

void StationSearchViewController::configureUI() {
  // Hidden at once on loading. viewWillAppear hides it again on each return, because other screens
  // of the same navigation controller may have shown it.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
  const double width = view()->bounds().width();
  searchBar_ = ui::make<ui::SearchBar>(ui::Rect(0, kBarTop, width, kBarHeight));
  searchBar_->setShowsCancelButton(true);
  searchBar_->setDelegate(source_);
  view()->addSubview(searchBar_);
  tableView_ = ui::make<ui::TableView>(
      ui::Rect(0, kBarTop + kBarHeight, width, std::max(0.0, view()->bounds().height() - kBarTop - kBarHeight)));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  // No separators below the results (none at all while there are none).
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  view()->addSubview(tableView_);
  searchBar_->becomeFirstResponder();
}

void StationSearchViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void StationSearchViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // Layout can run before configureUI has made the two views. The frames below follow the same
  // formulas as configureUI, so change both places together.
  if (!searchBar_ || !tableView_) return;
  const ui::Rect bounds = view()->bounds();
  searchBar_->setFrame(ui::Rect(0, kBarTop, bounds.width(), kBarHeight));
  tableView_->setFrame(
      ui::Rect(0, kBarTop + kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarTop - kBarHeight)));
}

StationForecasts::Forecasts StationSearchViewController::forecasts() const {
  // A list that was set wins even when it is empty. With none set, each call reads the cache
  // again, and a cache that gives nothing counts as an empty list.
  if (forecasts_) return *forecasts_;
  return StationForecasts::readCache().value_or(StationForecasts::Forecasts{});
}

std::optional<StationForecasts::Forecasts> StationSearchViewController::filterForecastsWithKeyword(
    const std::string& keyword) const {
  if (keyword.empty()) return std::nullopt;
  // Taken once, so that all programmes are measured against the same moment.
  const Date now = platform::currentClock()->now();
  StationForecasts::Forecasts out;
  for (const auto& forecast : forecasts()) {
    // Entries without an end time or a name cannot match. The end must lie strictly after now: at
    // 20:00 a programme ending at 20:00 is left out, one ending at 20:01 is kept.
    if (!forecast || !forecast->_et || !(*forecast->_et > now) || !forecast->_pn) continue;
    if (forecast->_pn->find(keyword) != std::string::npos) out.push_back(forecast);
  }
  return out;
}

void StationSearchViewController::searchBarSearchButtonClicked() {
  const std::string keyword = mvstring::trim(searchBar_ ? searchBar_->text() : std::string());
  // A keyword of blanks trims to empty and gives nullopt. That becomes an empty list below, so the
  // detail screen opens all the same, with no programmes.
  auto result = filterForecastsWithKeyword(keyword);
  auto detail = ui::make<StationDetailViewController>();
  detail->configWithTitle(platform::localized("Search"), result.value_or(StationForecasts::Forecasts{}), {});
  if (searchBar_) searchBar_->resignFirstResponder();
  if (auto* navigation = navigationController()) navigation->push(detail, true);
}

void StationSearchViewController::searchBarCancelButtonClicked() {
  if (searchBar_) searchBar_->resignFirstResponder();
  if (auto* navigation = navigationController()) navigation->pop(true);
}
