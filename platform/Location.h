// SPDX-License-Identifier: GPL-3.0-or-later
// Positions and places: the location service (one listener, updates started
// and stopped by its owner) and the reverse geocoder (placemarks for a
// position). Each is a process-wide service with a setter. The desktop has
// neither: the Linux adapters answer every start or lookup, on the main
// queue, with the error {"LocationService", 1, "Location services are not
// available"} and never report a position. Tests install SimLocation.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct LocationError {
  std::string domain;
  int code = 0;
  std::string message;
  bool operator==(const LocationError&) const = default;
};

// A position in degrees.
struct GeoPosition {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoPosition&) const = default;
};

// What the service reports to whoever started it. Both run on the main queue.
struct LocationListener {
  std::function<void(const std::vector<GeoPosition>& positions)> onPositions;  // oldest first
  std::function<void(const LocationError& error)> onFailure;
};

class LocationService {
 public:
  virtual ~LocationService() = default;
  // Asks the user to allow locating while the application is in use.
  virtual void requestWhenInUseAuthorization() = 0;
  // Starts (or restarts) updates for `listener`, replacing any earlier one.
  virtual void startUpdating(double desiredAccuracyMeters, double distanceFilterMeters,
                             LocationListener listener) = 0;
  // Stops the updates and drops the listener; nothing is reported afterwards.
  virtual void stopUpdating() = 0;
};

// One place of a reverse-geocoding answer; each part may be missing.
struct Placemark {
  std::optional<std::string> country;
  std::optional<std::string> administrativeArea;
  std::optional<std::string> locality;
  std::optional<std::string> subAdministrativeArea;
  std::optional<std::string> subLocality;
};

class ReverseGeocoder {
 public:
  // The placemarks of a position, or an error (placemarks then empty).
  using Completion = std::function<void(const std::vector<Placemark>& placemarks,
                                        const std::optional<LocationError>& error)>;
  virtual ~ReverseGeocoder() = default;
  // Answers once on the main queue, unless cancelled first.
  virtual void reverseGeocode(const GeoPosition& position, Completion completion) = 0;
  // Drops every lookup still running: their completions never run.
  virtual void cancel() = 0;
};

// The error of the desktop's adapters.
LocationError locationNotAvailableError();

class LinuxLocationService final : public LocationService {
 public:
  void requestWhenInUseAuthorization() override {}
  // Answers with locationNotAvailableError() on the main queue, unless
  // stopped or restarted before that.
  void startUpdating(double desiredAccuracyMeters, double distanceFilterMeters, LocationListener listener) override;
  void stopUpdating() override;

 private:
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

class LinuxReverseGeocoder final : public ReverseGeocoder {
 public:
  // Answers with locationNotAvailableError() on the main queue, unless cancelled.
  void reverseGeocode(const GeoPosition& position, Completion completion) override;
  void cancel() override;

 private:
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

// The installed services; with none set, the Linux adapters.
std::shared_ptr<LocationService> locationService();
void setLocationService(std::shared_ptr<LocationService> service);
std::shared_ptr<ReverseGeocoder> reverseGeocoder();
void setReverseGeocoder(std::shared_ptr<ReverseGeocoder> geocoder);

}  // namespace platform
