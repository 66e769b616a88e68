// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVGeoLocationManager.h"

#include <string>
#include <utility>

#include "platform/MainQueue.h"

namespace {

// Runs one location request at a time and makes sure it is answered once. Each start takes a new
// number, and positions, geocoder answers, service failures and the time-out all carry the number
// they belong to. They meet in finish, which ignores a number that is not the latest or a request
// already answered. The lock is recursive because finish calls the caller's block while holding
// it, and that block may call start or stop again. Callbacks hold the manager weakly, so a pending
// timer does not keep it alive.
std::mutex gSharedMutex;
std::shared_ptr<MVGeoLocationManager> gShared;

}  // namespace

std::shared_ptr<MVGeoLocationManager> MVGeoLocationManager::defaultManager() {
  std::lock_guard<std::mutex> guard(gSharedMutex);
  if (!gShared) gShared = std::make_shared<MVGeoLocationManager>();
  return gShared;
}

void MVGeoLocationManager::resetForTesting() {
  std::shared_ptr<MVGeoLocationManager> old;
  {
    std::lock_guard<std::mutex> guard(gSharedMutex);
    // The instance is taken out under the lock but closed after it, so that a failure block run by
    // close() can call defaultManager() without locking gSharedMutex twice.
    old = std::move(gShared);
  }
  if (old) old->close();
}

MVGeoLocationManager::~MVGeoLocationManager() {
  // Callers still waiting are told; the service and geocoder are let go.
  if (!locationDone_) {
    locationDone_ = true;
    if (locationManager_) locationManager_->stopUpdating();
    if (geocoder_) geocoder_->cancel();
    if (auto failure = std::move(onFailure_)) failure(std::nullopt);
  }
}

MVError MVGeoLocationManager::error(const std::string& message) { return MVError{kErrorDomain, 1, message}; }

std::shared_ptr<MVLocationInfo> MVGeoLocationManager::placeOf(const platform::Placemark& placemark) {
  auto place = std::make_shared<MVLocationInfo>();
  place->_country = placemark.country;
  place->_province = placemark.administrativeArea;
  // A place without a locality gets the same name as province and city.
  place->_city = placemark.locality ? placemark.locality : placemark.administrativeArea;
  place->_county = placemark.subAdministrativeArea;
  place->_district = placemark.subLocality;
  return place;
}

void MVGeoLocationManager::start(int32_t seconds, Success onSuccess, Failure onFailure) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The open request is answered first (its block may even start another).
  while (!locationDone_) finish(request_, nullptr, error("superseded by a new request"));
  // The new number makes every late event of earlier requests stale: an event of request 4 is
  // ignored once request 5 has begun.
  const uint64_t request = ++request_;
  locationDone_ = false;
  onSuccess_ = std::move(onSuccess);
  onFailure_ = std::move(onFailure);

  if (!locationManager_) locationManager_ = platform::locationService();
  // This needs the manager to be owned by a shared_ptr. Otherwise the weak pointer is empty and no
  // event, not even the time-out, would reach the request.
  std::weak_ptr<MVGeoLocationManager> weak = weak_from_this();
  platform::LocationListener listener;
  listener.onPositions = [weak, request](const std::vector<platform::GeoPosition>& positions) {
    if (auto self = weak.lock()) self->onPositions(request, positions);
  };
  listener.onFailure = [weak, request](const platform::LocationError& e) {
    // An error of the location service ends the request at once, unlike an error of the geocoder,
    // which leaves it waiting.
    if (auto self = weak.lock()) self->finish(request, nullptr, MVError{e.domain, e.code, e.message});
  };
  locationManager_->requestWhenInUseAuthorization();
  locationManager_->startUpdating(kDesiredAccuracyMeters, kDistanceFilterMeters, std::move(listener));

  // The timer is not cancelled when the request ends; its number makes it harmless later. The cast
  // comes before the multiplication because more than 2,147,483 seconds would overflow 32 bits in
  // milliseconds.
  platform::mainQueue().after(static_cast<int64_t>(seconds) * 1000, [weak, request, seconds] {
    if (auto self = weak.lock())
      self->finish(request, nullptr, error("timeout after " + std::to_string(seconds) + " seconds"));
  });
}

void MVGeoLocationManager::stop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Does nothing when no request is open, because finish returns early.
  finish(request_, nullptr, error("stop by user"));
}

void MVGeoLocationManager::close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Must come before the two resets, since finish stops the service and cancels the geocoder
  // through these pointers.
  finish(request_, nullptr, std::nullopt);
  locationManager_.reset();
  geocoder_.reset();
}

void MVGeoLocationManager::onPositions(uint64_t request, const std::vector<platform::GeoPosition>& positions) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The check for an empty list also protects back(), which is undefined on an empty vector.
  if (request != request_ || locationDone_ || positions.empty()) return;
  lastLocation_ = positions.back();
  geoDecode(request, *lastLocation_);
}

void MVGeoLocationManager::geoDecode(uint64_t request, const platform::GeoPosition& position) {
  if (!geocoder_) geocoder_ = platform::reverseGeocoder();
  std::weak_ptr<MVGeoLocationManager> weak = weak_from_this();
  // Several batches of positions may each ask the geocoder; the first answer with a placemark ends
  // the request and finish ignores the rest.
  geocoder_->reverseGeocode(position, [weak, request](const std::vector<platform::Placemark>& placemarks,
                                                      const std::optional<platform::LocationError>& e) {
    // An error or no placemark leaves the request open for further positions.
    if (e || placemarks.empty()) return;
    if (auto self = weak.lock()) self->finish(request, placeOf(placemarks.front()), std::nullopt);
  });
}

void MVGeoLocationManager::finish(uint64_t request, std::shared_ptr<MVLocationInfo> place,
                                  std::optional<MVError> error) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (request != request_ || locationDone_) return;
  // Set before a block runs, so a start or stop called from inside it finds no open request and
  // this one cannot be answered twice.
  locationDone_ = true;
  // The blocks move to locals and the members are cleared before either is called. A block that
  // starts a new request fills the members again, and clearing them afterwards would lose its
  // blocks.
  Success success = std::move(onSuccess_);
  Failure failure = std::move(onFailure_);
  onSuccess_ = nullptr;
  onFailure_ = nullptr;
  // Stopping comes before the block for the same reason: done later, it would halt the updates of
  // a request started inside it.
  if (locationManager_) locationManager_->stopUpdating();
  if (geocoder_) geocoder_->cancel();
  if (place) {
    if (success) success(place);
  } else if (failure) {
    failure(error);
  }
}
