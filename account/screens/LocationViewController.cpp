// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/LocationViewController.h"

#include <string>

#include "account/screens/AccountImageNames.h"
#include "platform/ProjectConstants.h"
#include "platform/Strings.h"
#include "ui/kit/ImageView.h"

namespace {

// Shows a map that follows the user and turns position reports into numbered searches for nearby
// places. viewWillAppear starts the reports and viewDidDisappear stops them; in between,
// didUpdateUserLocation sends a search and searchDone stores the places, reloads the table and
// lays it out. Source reads those places for the rows and passes taps to selectRow, which informs
// the delegate. Service callbacks hold the screen weakly and go through lockScreen, so an answer
// that outlives the screen does nothing.
std::shared_ptr<LocationViewController> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<LocationViewController>(weak.lock());
}

ui::Image radioImage(bool checked) {
  return ui::Image::named(checked ? account::images::kRadioChecked : account::images::kRadioNormal);
}

}  // namespace

// Serves the table as both data source and delegate. It keeps a plain reference to the screen, not
// a share in it, so it must not be called once the screen is destroyed.
class LocationViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(LocationViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.mapPOIList_.size()); }

  // The place's name with an unchecked radio image at the right.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) return cell;
    const auto row = static_cast<size_t>(ip.row);
    // A negative row would turn into a huge size_t, so its sign is tested separately. A row
    // outside the list gets an empty text instead of reading past the end.
    const bool inList = ip.row >= 0 && row < owner_.mapPOIList_.size();
    cell->textLabel()->setText(inList ? owner_.mapPOIList_[row].name.value_or(std::string()) : std::string());
    // A reused cell already carries its radio view; one is made only when the accessory is missing
    // or of another type.
    auto radio = std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView());
    if (!radio) {
      radio = ui::make<ui::ImageView>(ui::Rect(0, 0, kRadioSide, kRadioSide));
      cell->setAccessoryView(radio);
    }
    // selectRow may have left the checked image on a reused cell, so each drawing resets it.
    radio->setImage(radioImage(false));
    return cell;
  }

  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.selectRow(ip.row); }

 private:
  LocationViewController& owner_;
};

LocationViewController::LocationViewController() : source_(std::make_shared<Source>(*this)) {}

LocationViewController::~LocationViewController() = default;

void LocationViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void LocationViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized(kTitle));
  auto service = platform::mapService();
  service->registerApiKey(platform::MapComponent::Map, std::string(project::kMapApiKey));
  service->registerApiKey(platform::MapComponent::Search, std::string(project::kMapApiKey));

  mapView_ = ui::make<ui::MapView>(view()->bounds());
  mapView_->setIdentifier("mapView");
  view()->addSubview(mapView_);
  // Starts with an empty frame. The table takes up room only after a search has found places and
  // viewDidLayoutSubviews gives it a frame.
  tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableView::Style::Plain);
  tableView_->setIdentifier("placeTable");
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);
}

// The map shows and follows the user while the picker is in view.
void LocationViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  mapView_->setShowsUserLocation(true);
  mapView_->setUserTrackingMode(ui::MapView::UserTrackingMode::FollowWithHeading);
  mapView_->setZoomLevel(kZoomLevel, true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::MapPositionListener listener;
  listener.onUpdate = [weak](const platform::UserPositionUpdate& update) {
    if (auto self = lockScreen(weak)) self->didUpdateUserLocation(update);
  };
  platform::mapService()->startFollowingUser(std::move(listener));
}

void LocationViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  platform::mapService()->stopFollowingUser();
}

void LocationViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  mapView_->setFrame(b);
  // A view 800 high puts the list at y = 480 with a height of 320. The map keeps the full bounds
  // and lies behind it.
  if (!mapPOIList_.empty())
    tableView_->setFrame(ui::Rect(0, b.height() * (1 - kListShare), b.width(), b.height() * kListShare));
}

void LocationViewController::didUpdateUserLocation(const platform::UserPositionUpdate& update) {
  // A turn of the device leaves the search centre where it was, so it costs no request.
  if (update.headingOnly) return;
  platform::PlaceSearchRequest request;
  request.location = update.position;
  request.keywords = "";
  request.types = kSearchTypes;
  request.sortRule = 0;
  request.requireExtension = true;
  request.radiusMeters = kSearchRadiusMeters;
  request.page = 0;
  request.pageSize = kSearchPageSize;
  // The callback keeps its own copy of the number. If searches 4 and 5 are under way and the
  // answer to 4 comes late, searchDone sees that 4 is not 5 and drops it.
  const uint64_t search = ++search_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::mapService()->searchAround(
      request, [weak, search](const std::vector<platform::MapPlace>& places, const std::optional<platform::MapError>&) {
        if (auto self = lockScreen(weak)) self->searchDone(search, places);
      });
}

// A search that found nothing, or failed, leaves the list as it was.
void LocationViewController::searchDone(uint64_t search, const std::vector<platform::MapPlace>& places) {
  if (search != search_ || places.empty()) return;
  mapPOIList_ = places;
  tableView_->reloadData();
  // Called directly because the first places found must also give the table its frame; reloading
  // alone would leave it empty.
  viewDidLayoutSubviews();
}

// Checks the row's radio (until the row is drawn again) and hands the place on.
void LocationViewController::selectRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= mapPOIList_.size()) return;
  // The table may have no cell for the row, and then only the check mark is skipped: the delegate
  // is still told. The mark lives in the cell alone, not in mapPOIList_.
  if (auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))
    if (auto radio = std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView())) radio->setImage(radioImage(true));
  if (delegate_) delegate_->didSelectedLocation(mapPOIList_[static_cast<size_t>(row)]);
}
