// SPDX-License-Identifier: GPL-3.0-or-later
// The outside map service: an application key, following the user's
// position, and a search for places around a point. The desktop has no map
// service: the Linux adapter answers following and every search, on the
// main queue, with the error {"MapService", 1, "Map services are not
// available"}. Tests install SimMapService.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Location.h"

namespace platform {

using MapError = LocationError;

// The parts of the service that take an application key.
enum class MapComponent { Map, Search };

// One report of the followed user position.
struct UserPositionUpdate {
  GeoPosition position;
  bool headingOnly = false;  // only the heading changed
};

struct MapPositionListener {
  std::function<void(const UserPositionUpdate& update)> onUpdate;
  std::function<void(const MapError& error)> onFailure;
};

// A search for places around a point.
struct PlaceSearchRequest {
  GeoPosition location;
  std::string keywords;
  std::string types;  // place types joined by "|"
  int sortRule = 0;
  bool requireExtension = false;
  int radiusMeters = 0;
  int page = 0;
  int pageSize = 0;
  bool operator==(const PlaceSearchRequest&) const = default;
};

// A place found; each part may be missing.
struct MapPlace {
  std::optional<std::string> name;
  std::optional<std::string> province;
  std::optional<std::string> city;
  std::optional<std::string> district;
  std::optional<std::string> address;  // street address
};

class MapService {
 public:
  using SearchCompletion = std::function<void(const std::vector<MapPlace>& places, const std::optional<MapError>& error)>;
  virtual ~MapService() = default;
  virtual void registerApiKey(MapComponent component, const std::string& key) = 0;
  // Follows the user's position, replacing an earlier listener; reports on the main queue.
  virtual void startFollowingUser(MapPositionListener listener) = 0;
  // Drops the listener; nothing is reported afterwards.
  virtual void stopFollowingUser() = 0;
  // Answers once on the main queue: the places (possibly none) or an error.
  virtual void searchAround(const PlaceSearchRequest& request, SearchCompletion completion) = 0;
};

MapError mapNotAvailableError();

class LinuxMapService final : public MapService {
 public:
  void registerApiKey(MapComponent, const std::string&) override {}
  void startFollowingUser(MapPositionListener listener) override;
  void stopFollowingUser() override;
  void searchAround(const PlaceSearchRequest& request, SearchCompletion completion) override;

 private:
  std::shared_ptr<int> following_ = std::make_shared<int>(0);  // moves on at every start and stop
};

// The installed service; with none set, the Linux adapter.
std::shared_ptr<MapService> mapService();
void setMapService(std::shared_ptr<MapService> service);

}  // namespace platform
