// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimLocation.h"

#include <utility>

#include "platform/MainQueue.h"

namespace platform {

// Plays location events and geocoder answers through the main queue. startUpdating() queues the
// script through post(), which also carries the direct reports, while reverseGeocode() queues its
// own answer. Both paths note a run number when queuing and compare it when the task runs, so a
// stop, a restart or a cancel silences older tasks.
LocationError SimLocation::refusedError() {
  return LocationError{"LocationService", 2, "Locating is not allowed for this application"};
}

// The object must already be owned by a shared_ptr, or shared_from_this() throws.
void SimLocation::install() {
  setLocationService(shared_from_this());
  setReverseGeocoder(shared_from_this());
}

void SimLocation::scriptPositions(std::vector<GeoPosition> positions, int64_t delayMs) {
  script_ = {Step{delayMs, std::move(positions), std::nullopt}};
}

void SimLocation::scriptFailure(LocationError error, int64_t delayMs) {
  script_ = {Step{delayMs, {}, std::move(error)}};
}

void SimLocation::reportPositions(std::vector<GeoPosition> positions, int64_t delayMs) {
  post(delayMs, std::move(positions), std::nullopt);
}

void SimLocation::reportFailure(LocationError error, int64_t delayMs) { post(delayMs, {}, std::move(error)); }

void SimLocation::post(int64_t delayMs, std::vector<GeoPosition> positions, std::optional<LocationError> failure) {
  std::weak_ptr<SimLocation> weak = weak_from_this();
  const int64_t run = run_;
  mainQueue().after(delayMs, [weak, run, positions = std::move(positions), failure = std::move(failure)] {
    auto self = weak.lock();
    if (!self || !self->updating_ || self->run_ != run) return;
    // Copied because the callback may stop or restart updates, which replaces listener_ while the
    // callback is still executing.
    const LocationListener listener = self->listener_;
    if (failure) {
      if (listener.onFailure) listener.onFailure(*failure);
    } else if (listener.onPositions) {
      listener.onPositions(positions);
    }
  });
}

void SimLocation::startUpdating(double desiredAccuracyMeters, double distanceFilterMeters, LocationListener listener) {
  ++starts_;
  // Must move on before the loop below, since post() captures the current value.
  ++run_;
  updating_ = true;
  accuracy_ = desiredAccuracyMeters;
  distanceFilter_ = distanceFilterMeters;
  listener_ = std::move(listener);
  int64_t at = 0;
  for (const Step& step : script_) {
    // Delays add up: steps of 100 and 50 ms are posted for 100 and 150 ms after the start.
    at += step.delayMs;
    post(at, step.positions, step.failure);
  }
}

void SimLocation::stopUpdating() {
  ++stops_;
  ++run_;
  updating_ = false;
  listener_ = {};
}

void SimLocation::answerPlacemarks(std::vector<Placemark> placemarks, int64_t delayMs) {
  answer_ = Answer::Placemarks;
  placemarks_ = std::move(placemarks);
  answerDelayMs_ = delayMs;
}

void SimLocation::answerError(LocationError error, int64_t delayMs) {
  answer_ = Answer::Error;
  geocoderError_ = std::move(error);
  answerDelayMs_ = delayMs;
}

void SimLocation::answerSilence() { answer_ = Answer::Silence; }

void SimLocation::reverseGeocode(const GeoPosition& position, Completion completion) {
  ++lookups_;
  lookedUp_.push_back(position);
  // The lookup is already counted and recorded, even when it gets no answer.
  if (answer_ == Answer::Silence || !completion) return;
  std::vector<Placemark> placemarks;
  std::optional<LocationError> error;
  // The answer is fixed here, so changing it later affects only later lookups.
  if (answer_ == Answer::Placemarks) placemarks = placemarks_;
  else error = geocoderError_;
  std::weak_ptr<SimLocation> weak = weak_from_this();
  const int64_t run = lookupRun_;
  mainQueue().after(answerDelayMs_, [weak, run, completion = std::move(completion), placemarks = std::move(placemarks),
                                     error = std::move(error)] {
    auto self = weak.lock();
    if (!self || self->lookupRun_ != run) return;
    completion(placemarks, error);
  });
}

void SimLocation::cancel() {
  ++cancels_;
  // Drops the answers still queued; a lookup made afterwards captures the new number and is
  // answered.
  ++lookupRun_;
}

}  // namespace platform
