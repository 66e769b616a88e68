// SPDX-License-Identifier: GPL-3.0-or-later
// The map location picker against a scripted map service (the searches at
// each position update, the list under the map, the check marks and the
// delegate) and on the desktop's own service; the device map at its fixed
// point with its marker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/screens/AccountImageNames.h"
#include "account/screens/LocationViewController.h"
#include "account/screens/MapViewController.h"
#include "app/screens/ShellScreens.h"
#include "platform/ProjectConstants.h"
#include "platform/SimMapService.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace map_screens_test {
namespace {

// Drives the picker through a scripted map service: a test reports a position, which the picker
// turns into a search, then answers that search by its index and reads the outcome from the table
// under the map. The fixture's helpers share map_, nav_ and picker_, so openPicker has to run
// before table, rowNames or checks, which dereference picker_. A test that wants the scripted
// service installs map_ itself before it opens the picker. The delegate struct keeps the chosen
// names in tap order, with "-" for a place without a name.
struct ChosenPlaces : LocationViewControllerDelegate {
  void didSelectedLocation(const platform::MapPlace& place) override { names.push_back(place.name.value_or("-")); }
  std::vector<std::string> names;
};

// Places made here differ in name only. Passing std::nullopt gives a place without a name, which
// the list is expected to show as a row with empty text.
platform::MapPlace place(std::optional<std::string> name) {
  platform::MapPlace p;
  p.name = std::move(name);
  p.province = "广东省";
  p.city = "广州市";
  p.district = "天河区";
  p.address = "体育西路";
  return p;
}

class MapScreensTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    registerShellScreens();
    // A plain root controller lies under the pushed screen, so the picker can be popped again.
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
  }
  void TearDown() override {
    // The screens go first and the loop then runs out what they left queued, all while the map
    // service is still in place. Clearing the service last keeps one test's map_ from reaching the
    // next.
    window().setRootViewController(nullptr);
    nav_.reset();
    picker_.reset();
    loop().runUntilIdle();
    platform::setMapService(nullptr);
  }

  void openPicker(std::shared_ptr<LocationViewControllerDelegate> delegate) {
    picker_ = std::dynamic_pointer_cast<LocationViewController>(ui::Storyboard::make("LocationViewController"));
    ASSERT_TRUE(picker_);
    // The delegate is in place before the push, so the picker has it from its first appearance.
    // Null is accepted: one test runs without a delegate.
    picker_->setDelegate(std::move(delegate));
    nav_->push(picker_, false);
    settle();
  }
  void moveTo(double latitude, double longitude, bool headingOnly = false) {
    map_->reportPosition({latitude, longitude}, headingOnly);
    runUntilIdle();
  }
  // The index counts every search since map_ was made, including those answered with nothing or
  // failed, so the fifth search of a test is number 4.
  void answer(size_t search, std::vector<platform::MapPlace> places) {
    map_->answerSearch(search, std::move(places));
    runUntilIdle();
    settle();
  }
  ui::TableView& table() { return *picker_->tableView(); }
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    for (int r = 0; r < table().numberOfRowsInSection(0); ++r) {
      auto cell = table().cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0));
      // A row without a cell still adds an entry, so the positions in the result stay equal to the
      // row numbers.
      out.push_back(cell ? cell->textLabel()->text() : "<not visible>");
    }
    return out;
  }
  // Whether each visible row shows the checked radio.
  std::vector<bool> checks() {
    std::vector<bool> out;
    for (int r = 0; r < table().numberOfRowsInSection(0); ++r) {
      auto cell = table().cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0));
      auto radio = cell ? std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView()) : nullptr;
      EXPECT_TRUE(radio) << r;
      // The expectation above does not stop the helper, so the row is skipped here before radio is
      // dereferenced. The result is then shorter than the row count.
      if (!radio) continue;
      EXPECT_EQ(radio->frame().size, ui::Size(22, 22));
      out.push_back(radio->image().sameAs(ui::Image::named(account::images::kRadioChecked)));
      // A false entry must really be the normal radio; a third picture fails here instead of
      // passing as unchecked.
      EXPECT_TRUE(out.back() || radio->image().sameAs(ui::Image::named(account::images::kRadioNormal)));
    }
    return out;
  }

  // Made anew for each test, so keys and searches start out empty and search indexes start at 0.
  std::shared_ptr<platform::SimMapService> map_ = std::make_shared<platform::SimMapService>();
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<LocationViewController> picker_;
};

TEST_F(MapScreensTest, PickerSearchesAroundEveryNewPositionAndListsTheNewestPlaces) {
  platform::setMapService(map_);
  auto chosen = std::make_shared<ChosenPlaces>();
  openPicker(chosen);
  EXPECT_EQ(picker_->title(), "Choose a location");
  const std::string key(project::kMapApiKey);
  // The vectors are compared in order: exactly two registrations, the map before the search, both
  // with the same key.
  EXPECT_EQ(map_->registeredKeys(),
            (std::vector<std::pair<platform::MapComponent, std::string>>{{platform::MapComponent::Map, key},
                                                                          {platform::MapComponent::Search, key}}));
  auto& map = *picker_->mapView();
  EXPECT_EQ(map.frame(), picker_->view()->bounds());
  EXPECT_TRUE(map.showsUserLocation());
  EXPECT_EQ(map.userTrackingMode(), ui::MapView::UserTrackingMode::FollowWithHeading);
  EXPECT_DOUBLE_EQ(map.zoomLevel(), 16);
  EXPECT_TRUE(map_->following());
  // Only the map until a search finds something.
  EXPECT_EQ(table().frame().height(), 0);

  moveTo(23.13, 113.32);
  moveTo(23.13, 113.32, true);  // only the heading: no search
  // Fatal on purpose, because the first search is indexed below.
  ASSERT_EQ(map_->searches().size(), 1u);
  platform::PlaceSearchRequest expected;
  expected.location = {23.13, 113.32};
  expected.keywords = "";
  expected.types = "商务住宅|地名地址信息|道路附属设施|公司企业";
  expected.sortRule = 0;
  expected.requireExtension = true;
  expected.radiusMeters = 500;
  expected.page = 0;
  expected.pageSize = 50;
  EXPECT_EQ(map_->searches()[0], expected);
  answer(0, {});
  EXPECT_EQ(table().frame().height(), 0);
  EXPECT_TRUE(picker_->mapPOIList().empty());

  moveTo(23.14, 113.33);
  ASSERT_EQ(map_->searches().size(), 2u);
  EXPECT_EQ(map_->searches()[1].location, (platform::GeoPosition{23.14, 113.33}));
  answer(1, {place("天河城"), place(std::nullopt), place("正佳广场")});
  const ui::Rect b = picker_->view()->bounds();
  // The list takes the lower 40 percent of the view: at a height of 800 it would start at 480 and
  // be 320 high.
  EXPECT_EQ(table().frame(), ui::Rect(0, b.height() * 0.6, b.width(), b.height() * 0.4));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"天河城", "", "正佳广场"}));
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, false}));

  // A chosen row is checked and reaches the delegate; an earlier check stays.
  table().tapRow(ui::IndexPath::forRow(0, 0));
  table().tapRow(ui::IndexPath::forRow(2, 0));
  settle();
  EXPECT_EQ(checks(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(chosen->names, (std::vector<std::string>{"天河城", "正佳广场"}));
  saveSnapshot("map_picker.png");

  // A search that finds nothing, or fails, keeps the list.
  moveTo(23.15, 113.34);
  answer(2, {});
  moveTo(23.16, 113.35);
  // Search 2 was the empty answer just above, so the failing one is number 3.
  map_->failSearch(3, platform::mapNotAvailableError());
  runUntilIdle();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"天河城", "", "正佳广场"}));
  // A new list is drawn unchecked.
  moveTo(23.17, 113.36);
  answer(4, {place("花城广场")});
  EXPECT_EQ(rowNames(), std::vector<std::string>{"花城广场"});
  // Row 0 was checked in the former list, so this shows that a check does not carry over to the
  // new place at the same row.
  EXPECT_EQ(checks(), std::vector<bool>{false});

  // Once the picker has left, positions start no search.
  nav_->pop(false);
  settle();
  // The fixture's picker_ still owns the controller here, so it is leaving the screen, not being
  // destroyed, that ends the following.
  EXPECT_FALSE(map_->following());
  moveTo(23.18, 113.37);
  // Five positions started searches 0 to 4; the heading report and this last position add none.
  EXPECT_EQ(map_->searches().size(), 5u);
}

TEST_F(MapScreensTest, PickerWithoutDelegateOnlyChecksTheRow) {
  platform::setMapService(map_);
  openPicker(nullptr);
  moveTo(23.13, 113.32);
  answer(0, {place("天河城")});
  table().tapRow(ui::IndexPath::forRow(0, 0));
  settle();
  EXPECT_EQ(checks(), std::vector<bool>{true});
}

TEST_F(MapScreensTest, OnTheDesktopThePickerShowsOnlyTheMapNotice) {
  auto chosen = std::make_shared<ChosenPlaces>();
  openPicker(chosen);
  runUntilIdle();
  settle();
  EXPECT_TRUE(picker_->mapPOIList().empty());
  EXPECT_EQ(table().frame().height(), 0);
  // No service was installed in this test, so the notice comes from the default one, and it has to
  // be the first text the map draws.
  EXPECT_EQ(picker_->mapView()->drawnTexts().front(), "Map not available");
}

TEST_F(MapScreensTest, DeviceMapOpensAtItsFixedPointWithOneMarker) {
  auto screen = std::dynamic_pointer_cast<MapViewController>(ui::Storyboard::make("MapViewController"));
  ASSERT_TRUE(screen);
  nav_->push(screen, false);
  settle();
  EXPECT_EQ(screen->title(), "Device location");
  auto& map = *screen->mapView();
  EXPECT_EQ(map.frame(), screen->view()->bounds());
  EXPECT_EQ(map.userTrackingMode(), ui::MapView::UserTrackingMode::Follow);
  EXPECT_EQ(map.region(), (ui::MapRegion{{39.95, 116.35}, 0.01, 0.01}));
  ASSERT_EQ(map.annotations().size(), 1u);
  const auto& marker = *map.annotations()[0];
  EXPECT_EQ(marker.coordinate, (platform::GeoPosition{39.95, 116.35}));
  EXPECT_EQ(marker.title, "Device");
  EXPECT_EQ(marker.subtitle, "Last known position");
  // The coordinates are drawn with five decimals, followed by the marker's title; its subtitle is
  // not among the drawn texts.
  EXPECT_EQ(map.drawnTexts(), (std::vector<std::string>{"Map not available", "39.95000, 116.35000", "Device"}));
  saveSnapshot("device_map.png");
}

}  // namespace
}  // namespace map_screens_test
