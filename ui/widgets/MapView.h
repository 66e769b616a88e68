// SPDX-License-Identifier: GPL-3.0-or-later
// The map of the map screens. The desktop has no map: the view keeps the
// region and the markers it is given and draws, over a plain background,
// "Map not available", the region's centre and the markers' titles as text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Location.h"
#include "ui/kit/View.h"

namespace ui {

// A map marker: a plain record.
struct MVAnnotation {
  platform::GeoPosition coordinate;
  std::optional<std::string> title;
  std::optional<std::string> subtitle;
};

// The part of the map shown: a centre and the degrees of latitude and
// longitude it spans.
struct MapRegion {
  platform::GeoPosition center;
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const MapRegion&) const = default;
};

class MapView : public View {
 public:
  // How the map follows the user's position (the desktop's map never moves by itself).
  enum class UserTrackingMode { None = 0, Follow = 1, FollowWithHeading = 2 };

  explicit MapView(Rect frame = {});

  const MapRegion& region() const { return region_; }
  // The region is taken at once; nothing slides on the desktop's map.
  void setRegion(const MapRegion& region, bool animated = false);
  const std::vector<std::shared_ptr<MVAnnotation>>& annotations() const { return annotations_; }
  void addAnnotation(std::shared_ptr<MVAnnotation> annotation);
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool shows) { showsUserLocation_ = shows; }
  UserTrackingMode userTrackingMode() const { return trackingMode_; }
  void setUserTrackingMode(UserTrackingMode mode) { trackingMode_ = mode; }
  double zoomLevel() const { return zoomLevel_; }
  void setZoomLevel(double level, bool /*animated*/ = false) { zoomLevel_ = level; }

  // The texts drawn, top to bottom.
  std::vector<std::string> drawnTexts() const;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  MapRegion region_;
  std::vector<std::shared_ptr<MVAnnotation>> annotations_;
  bool showsUserLocation_ = false;
  UserTrackingMode trackingMode_ = UserTrackingMode::None;
  double zoomLevel_ = 0;
};

}  // namespace ui
