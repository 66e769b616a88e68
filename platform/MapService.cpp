// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MapService.h"

#include <utility>

#include "platform/MainQueue.h"
#include "platform/ServiceSlot.h"

namespace platform {

// Answers following and searches with one fixed error posted to the main queue, and keeps the
// installed service in a slot shared by its getter and setter.
MapError mapNotAvailableError() { return MapError{"MapService", 1, "Map services are not available"}; }

void LinuxMapService::startFollowingUser(MapPositionListener listener) {
  const int at = ++*following_;
  std::weak_ptr<int> weak = following_;
  mainQueue().async([weak, at, listener = std::move(listener)] {
    // If start took number 1 and a stop moved the counter to 2, this report stays silent; the weak
    // pointer also silences it once the adapter is gone.
    auto current = weak.lock();
    if (current && *current == at && listener.onFailure) listener.onFailure(mapNotAvailableError());
  });
}

void LinuxMapService::stopFollowingUser() { ++*following_; }

void LinuxMapService::searchAround(const PlaceSearchRequest&, SearchCompletion completion) {
  mainQueue().async([completion = std::move(completion)] {
    if (completion) completion({}, mapNotAvailableError());
  });
}

std::shared_ptr<MapService> mapService() { return serviceSlot<MapService, LinuxMapService>().get(); }

void setMapService(std::shared_ptr<MapService> service) {
  serviceSlot<MapService, LinuxMapService>().set(std::move(service));
}

}  // namespace platform
