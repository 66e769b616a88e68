// SPDX-License-Identifier: GPL-3.0-or-later
// A map service for tests: records the keys and searches it is given and
// reports what the test tells it, posted to the main queue.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/MapService.h"

namespace platform {

class SimMapService final : public MapService, public std::enable_shared_from_this<SimMapService> {
 public:
  // ---- what it was asked
  const std::vector<std::pair<MapComponent, std::string>>& registeredKeys() const { return keys_; }
  const std::vector<PlaceSearchRequest>& searches() const { return searches_; }
  bool following() const { return following_; }

  // ---- driving it
  // A user-position report (or failure) for the listener, if still following.
  void reportPosition(GeoPosition position, bool headingOnly = false);
  void reportFailure(MapError error);
  // Answers the search of that index (once; later answers are ignored).
  void answerSearch(size_t index, std::vector<MapPlace> places);
  void failSearch(size_t index, MapError error);

  void registerApiKey(MapComponent component, const std::string& key) override;
  void startFollowingUser(MapPositionListener listener) override;
  void stopFollowingUser() override;
  void searchAround(const PlaceSearchRequest& request, SearchCompletion completion) override;

 private:
  void post(std::function<void(const MapPositionListener&)> report);
  void complete(size_t index, std::vector<MapPlace> places, std::optional<MapError> error);

  std::vector<std::pair<MapComponent, std::string>> keys_;
  std::vector<PlaceSearchRequest> searches_;
  std::map<size_t, SearchCompletion> open_;
  MapPositionListener listener_;
  bool following_ = false;
  int run_ = 0;
};

}  // namespace platform
