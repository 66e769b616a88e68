// SPDX-License-Identifier: GPL-3.0-or-later
// The map location picker (class "LocationViewController"): a map that
// follows the user's position and, after every position update, a search
// for the places within 500 metres; the places of the newest search that
// found any are listed in the lower 40 % of the screen, and choosing one
// checks its row and hands the place to the delegate (held strongly). The
// picker never leaves by itself: the delegate pops back to its own screen.
//
// On the desktop the map service answers "not available": the map shows its
// notice and the list stays empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MapService.h"
#include "platform/Strings.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/MapView.h"

class LocationViewControllerDelegate {
 public:
  virtual ~LocationViewControllerDelegate() = default;
  virtual void didSelectedLocation(const platform::MapPlace& /*place*/) {}
};

class LocationViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = platform::textKey("选择地区信息");
  static constexpr const char* kCellIdentifier = "mapcell";
  // The search around the user: every kind of place where people live, work
  // or are sent things.
  static constexpr const char* kSearchTypes = "商务住宅|地名地址信息|道路附属设施|公司企业";
  static constexpr int kSearchRadiusMeters = 500;
  static constexpr int kSearchPageSize = 50;
  static constexpr double kZoomLevel = 16;
  static constexpr double kRadioSide = 22;
  // The list takes this share of the view's height, at its bottom.
  static constexpr double kListShare = 0.4;

  LocationViewController();
  ~LocationViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<LocationViewControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<LocationViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::MapView> mapView() const { return mapView_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The places of the last search that found any, in the service's order.
  const std::vector<platform::MapPlace>& mapPOIList() const { return mapPOIList_; }

  // The map's report of the user's position: every update that is not only
  // a new heading searches again.
  void didUpdateUserLocation(const platform::UserPositionUpdate& update);

 private:
  class Source;
  void searchDone(uint64_t search, const std::vector<platform::MapPlace>& places);
  void selectRow(int row);

  std::shared_ptr<LocationViewControllerDelegate> delegate_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::MapView> mapView_;
  std::shared_ptr<ui::TableView> tableView_;
  // The current search; a newer one replaces it and its answer is not heard.
  uint64_t search_ = 0;
  std::vector<platform::MapPlace> mapPOIList_;
};
