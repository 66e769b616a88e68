// SPDX-License-Identifier: GPL-3.0-or-later
// One-shot location: in which country, province, city and district the
// device is now. A request takes positions from the platform's location
// service (accuracy 1 km, distance filter 500 m), turns the first one the
// geocoder can name into a place and reports exactly once: a place, or an
// error, or (after close) a failure without an error.
//
// Errors of this class: domain "MVGeoLocationManager", code 1, with the
// message "timeout after <seconds> seconds", "stop by user" or "superseded by
// a new request". The location service's own errors are passed unchanged.
//
// Each start owns its time-out: it ends that request only, and does nothing
// once the request has been answered. A start while a request is open first
// answers the open one as superseded. The lock guards the done flag and the
// two blocks; an outcome is taken and its block called while holding it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "account/MVLocationInfo.h"
#include "net/MVNetUtil.h"
#include "platform/Location.h"

class MVGeoLocationManager : public std::enable_shared_from_this<MVGeoLocationManager> {
 public:
  static constexpr const char* kErrorDomain = "MVGeoLocationManager";
  static constexpr double kDesiredAccuracyMeters = 1000;
  static constexpr double kDistanceFilterMeters = 500;

  using Success = std::function<void(const std::shared_ptr<MVLocationInfo>& place)>;
  using Failure = std::function<void(const std::optional<MVError>& error)>;

  // The shared instance, made on first use.
  static std::shared_ptr<MVGeoLocationManager> defaultManager();
  // Closes the shared instance and drops it; the next defaultManager() makes a fresh one.
  static void resetForTesting();

  MVGeoLocationManager() = default;
  ~MVGeoLocationManager();
  MVGeoLocationManager(const MVGeoLocationManager&) = delete;
  MVGeoLocationManager& operator=(const MVGeoLocationManager&) = delete;

  // Starts one request; returns at once. `seconds` after it (on the main
  // queue) the request, if still open, fails with the time-out error.
  void start(int32_t seconds, Success onSuccess, Failure onFailure);
  // Ends the open request with the "stop by user" error.
  void stop();
  // Ends the open request with a failure without an error and drops the
  // service and the geocoder; later events of theirs change nothing.
  void close();

  // The place a placemark names: city is the locality, else the administrative area.
  static std::shared_ptr<MVLocationInfo> placeOf(const platform::Placemark& placemark);
  static MVError error(const std::string& message);

 private:
  void onPositions(uint64_t request, const std::vector<platform::GeoPosition>& positions);
  void geoDecode(uint64_t request, const platform::GeoPosition& position);
  // Ends `request` if it is the open one: the place when given, else the
  // failure with `error`.
  void finish(uint64_t request, std::shared_ptr<MVLocationInfo> place, std::optional<MVError> error);

  std::recursive_mutex lock_;
  std::shared_ptr<platform::LocationService> locationManager_;
  std::shared_ptr<platform::ReverseGeocoder> geocoder_;
  uint64_t request_ = 0;     // the number of the latest request
  bool locationDone_ = true;  // the latest request has reported (or none was made)
  Success onSuccess_;
  Failure onFailure_;
  std::optional<platform::GeoPosition> lastLocation_;
};
