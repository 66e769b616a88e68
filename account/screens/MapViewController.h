// SPDX-License-Identifier: GPL-3.0-or-later
// The device map (class "MapViewController"): a map over the whole screen,
// opened at one fixed point with one marker, whatever the phone's own
// position.
#pragma once

#include <memory>

#include "platform/Strings.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/MapView.h"

class MapViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = platform::textKey("设备定位");
  static constexpr double kLatitude = 39.95;
  static constexpr double kLongitude = 116.35;
  static constexpr double kSpanDegrees = 0.01;

  MapViewController();
  ~MapViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::MapView> mapView() const { return mapView_; }

 private:
  std::shared_ptr<ui::MapView> mapView_;
};
