// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/MapViewController.h"

#include <string>

#include "platform/ProjectConstants.h"
#include "platform/Strings.h"

// Fills the screen with one map and sets a single marker on a fixed point. viewDidLoad sets the
// region and the marker once; viewDidLayoutSubviews afterwards only keeps the map as large as the
// view.
MapViewController::MapViewController() = default;

MapViewController::~MapViewController() = default;

void MapViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void MapViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized(kTitle));
  mapView_ = ui::make<ui::MapView>(view()->bounds());
  mapView_->setIdentifier("mapView");
  mapView_->setUserTrackingMode(ui::MapView::UserTrackingMode::Follow);
  view()->addSubview(mapView_);

  // Region and marker share this point, so the marker sits at the centre of the opening region,
  // which spans 0.01 degrees each way: latitudes 39.945 to 39.955.
  const platform::GeoPosition point{kLatitude, kLongitude};
  mapView_->setRegion(ui::MapRegion{point, kSpanDegrees, kSpanDegrees}, true);
  auto marker = std::make_shared<ui::MVAnnotation>();
  marker->coordinate = point;
  marker->title = platform::localized(std::string(project::kDeviceMapMarkerTitle));
  marker->subtitle = platform::localized(std::string(project::kDeviceMapMarkerSubtitle));
  mapView_->addAnnotation(marker);
}

void MapViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  mapView_->setFrame(view()->bounds());
}
