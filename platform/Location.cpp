// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Location.h"

#include <utility>

#include "platform/MainQueue.h"
#include "platform/ServiceSlot.h"

namespace platform {

namespace {

// Runs `fn` on the main queue unless `generation` has moved on meanwhile.
void laterUnlessMoved(const std::shared_ptr<int>& generation, std::function<void()> fn) {
  // The number is copied while the pointer is held weakly, so a task is dropped both when the
  // count has changed and when its owner is gone. With two starts in a row the first task holds 1
  // and the second 2; the count is then 2, and only the second listener hears the failure.
  const int at = *generation;
  std::weak_ptr<int> weak = generation;
  mainQueue().async([weak, at, fn = std::move(fn)] {
    auto current = weak.lock();
    if (current && *current == at) fn();
  });
}

}  // namespace

LocationError locationNotAvailableError() {
  return LocationError{"LocationService", 1, "Location services are not available"};
}

void LinuxLocationService::startUpdating(double, double, LocationListener listener) {
  ++*generation_;  // a restart replaces the earlier listener
  laterUnlessMoved(generation_, [listener = std::move(listener)] {
    if (listener.onFailure) listener.onFailure(locationNotAvailableError());
  });
}

void LinuxLocationService::stopUpdating() { ++*generation_; }

// A lookup leaves the count alone, so several can be pending together and each gets its answer.
void LinuxReverseGeocoder::reverseGeocode(const GeoPosition&, Completion completion) {
  laterUnlessMoved(generation_, [completion = std::move(completion)] {
    if (completion) completion({}, locationNotAvailableError());
  });
}

// Lookups queued so far hold the old number and are dropped together; one begun after this answers
// as usual.
void LinuxReverseGeocoder::cancel() { ++*generation_; }

std::shared_ptr<LocationService> locationService() {
  return serviceSlot<LocationService, LinuxLocationService>().get();
}

void setLocationService(std::shared_ptr<LocationService> service) {
  serviceSlot<LocationService, LinuxLocationService>().set(std::move(service));
}

std::shared_ptr<ReverseGeocoder> reverseGeocoder() {
  return serviceSlot<ReverseGeocoder, LinuxReverseGeocoder>().get();
}

void setReverseGeocoder(std::shared_ptr<ReverseGeocoder> geocoder) {
  serviceSlot<ReverseGeocoder, LinuxReverseGeocoder>().set(std::move(geocoder));
}

}  // namespace platform
