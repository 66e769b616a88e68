// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated location service and reverse geocoder for tests. Every event
// is posted to the main queue (at once or after a virtual delay), never
// delivered from inside the call that caused it, and only while updates are
// running (a stop or a restart drops what was still on its way).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Location.h"

namespace platform {

class SimLocation final : public LocationService,
                          public ReverseGeocoder,
                          public std::enable_shared_from_this<SimLocation> {
 public:
  // The error a refused authorisation gives.
  static LocationError refusedError();

  // Installs this object as both process-wide services.
  void install();

  // ---- what each start does: the steps below run in order after a start,
  // each `delayMs` after the one before; none (the default) is silence.
  struct Step {
    int64_t delayMs = 0;
    std::vector<GeoPosition> positions;  // reported when there is no failure
    std::optional<LocationError> failure;
  };
  void setStartScript(std::vector<Step> steps) { script_ = std::move(steps); }
  // Shorthands: every start reports these positions, this failure, or a refusal.
  void scriptPositions(std::vector<GeoPosition> positions, int64_t delayMs = 0);
  void scriptFailure(LocationError error, int64_t delayMs = 0);
  void scriptRefusal() { scriptFailure(refusedError()); }

  // ---- driving the running updates directly (posted to the main queue)
  void reportPositions(std::vector<GeoPosition> positions, int64_t delayMs = 0);
  void reportFailure(LocationError error, int64_t delayMs = 0);

  // ---- what the geocoder answers (posted `delayMs` after each lookup)
  void answerPlacemarks(std::vector<Placemark> placemarks, int64_t delayMs = 0);
  void answerError(LocationError error, int64_t delayMs = 0);
  void answerSilence();

  // ---- counts and last arguments
  int starts() const { return starts_; }
  int stops() const { return stops_; }
  int cancels() const { return cancels_; }
  int authorizationRequests() const { return authorizations_; }
  int lookups() const { return lookups_; }
  bool updating() const { return updating_; }
  double desiredAccuracy() const { return accuracy_; }
  double distanceFilter() const { return distanceFilter_; }
  std::vector<GeoPosition> lookedUp() const { return lookedUp_; }

  // LocationService
  void requestWhenInUseAuthorization() override { ++authorizations_; }
  void startUpdating(double desiredAccuracyMeters, double distanceFilterMeters, LocationListener listener) override;
  void stopUpdating() override;
  // ReverseGeocoder
  void reverseGeocode(const GeoPosition& position, Completion completion) override;
  void cancel() override;

 private:
  void post(int64_t delayMs, std::vector<GeoPosition> positions, std::optional<LocationError> failure);

  std::vector<Step> script_;
  LocationListener listener_;
  bool updating_ = false;
  int64_t run_ = 0;  // moves on at every start and stop
  int starts_ = 0;
  int stops_ = 0;
  int cancels_ = 0;
  int authorizations_ = 0;
  int lookups_ = 0;
  double accuracy_ = 0;
  double distanceFilter_ = 0;
  std::vector<GeoPosition> lookedUp_;

  enum class Answer { Placemarks, Error, Silence };
  Answer answer_ = Answer::Silence;
  std::vector<Placemark> placemarks_;
  LocationError geocoderError_;
  int64_t answerDelayMs_ = 0;
  int64_t lookupRun_ = 0;  // moves on at every cancel
};

}  // namespace platform
