// SPDX-License-Identifier: GPL-3.0-or-later
// One-shot location over the simulated location service, on a virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVGeoLocationManager.h"
#include "platform/Clock.h"
#include "platform/Location.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/SimLocation.h"

namespace {

using platform::GeoPosition;
using platform::LocationError;
using platform::Placemark;

// The coordinates are only what the simulated service hands over. The place names the tests expect
// come from the scripted placemarks, so no result is worked out from these numbers.
const GeoPosition kHangzhou{30.27, 120.15};

// Sets the five fields that start() prints, so a "-" in the log means a value was lost on the way.
// A case that needs a gap resets one field on its own copy.
Placemark fullPlacemark() {
  Placemark p;
  p.country = "China";
  p.administrativeArea = "Zhejiang";
  p.locality = "Hangzhou";
  p.subAdministrativeArea = "Xihu County";
  p.subLocality = "Xihu";
  return p;
}

class GeoLocationTest : public ::testing::Test {
 public:
  // The manual loop serves as both main queue and clock, so advancing it moves the time and runs
  // the work that has fallen due. The manager is reset last, with the test doubles already in
  // place.
  void SetUp() override {
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    sim_->install();
    MVGeoLocationManager::resetForTesting();
  }
  // The manager goes first, while the loop and the simulated service are still installed. Its
  // pending callbacks hold a pointer to this fixture and must not run once the fixture is gone.
  void TearDown() override {
    MVGeoLocationManager::resetForTesting();
    platform::setLocationService(nullptr);
    platform::setReverseGeocoder(nullptr);
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Starts a request whose outcome is written, as text, to `log` with `who`.
  void start(int32_t seconds, const std::string& who) {
    MVGeoLocationManager::defaultManager()->start(
        seconds,
        [this, who](const std::shared_ptr<MVLocationInfo>& place) {
          // Each missing field prints as "-", so a lost value shows up in the text comparison
          // instead of being skipped.
          log_.push_back(who + " place " + place->_country.value_or("-") + "/" + place->_province.value_or("-") +
                         "/" + place->_city.value_or("-") + "/" + place->_county.value_or("-") + "/" +
                         place->_district.value_or("-"));
        },
        [this, who](const std::optional<MVError>& error) {
          // Domain, code and message are joined so that one string checks all three, as in "A
          // failure MVGeoLocationManager 1 timeout after 0 seconds". A failure that carries no
          // error object gets its own wording.
          log_.push_back(who + " failure " +
                         (error ? error->domain + " " + std::to_string(error->code) + " " + error->message
                                : std::string("without error")));
        });
  }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<platform::SimLocation> sim_ = std::make_shared<platform::SimLocation>();
  // Outcomes in the order they arrive. Comparing the whole vector also catches a request that
  // answers twice, which checking the last entry would miss.
  std::vector<std::string> log_;
};

TEST_F(GeoLocationTest, EachRequestEndsExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void(GeoLocationTest&, platform::SimLocation&, platform::ManualRunLoop&)> run;
    std::vector<std::string> expected;
  };
  const std::string place = "place China/Zhejiang/Hangzhou/Xihu County/Xihu";
  const std::vector<Case> cases = {
      {"time-out of 0 on the next loop turn",
       [](auto& t, auto&, auto& loop) {
         t.start(0, "A");
         // Even a time-out of 0 is not reported from inside start(); the failure needs a turn of
         // the loop.
         EXPECT_TRUE(t.log_.empty());
         loop.runUntilIdle();
       },
       {"A failure MVGeoLocationManager 1 timeout after 0 seconds"}},
      {"a place, then its time-out",
       [](auto& t, auto& sim, auto& loop) {
         // The position arrives after 1000 ms and the clock then runs to 60000, well past the 30
         // second limit. A time-out left armed after the place was reported would add a second
         // line.
         sim.scriptPositions({kHangzhou}, 1000);
         sim.answerPlacemarks({fullPlacemark()});
         t.start(30, "A");
         loop.advance(60000);
       },
       {"A " + place}},
      {"no locality: the city is the province",
       [](auto& t, auto& sim, auto& loop) {
         Placemark p = fullPlacemark();
         // Without a locality the city takes the administrative area, so "Zhejiang" stands twice
         // in the expected text, once as province and once as city.
         p.locality.reset();
         sim.scriptPositions({kHangzhou});
         sim.answerPlacemarks({p});
         t.start(30, "A");
         loop.advance(60000);
       },
       {"A place China/Zhejiang/Zhejiang/Xihu County/Xihu"}},
      {"a geocoder error keeps the request open until its time-out",
       [](auto& t, auto& sim, auto& loop) {
         sim.scriptPositions({kHangzhou});
         // The geocoder's domain, code and text do not reach the caller. The request stays open
         // and ends with the manager's own time-out error.
         sim.answerError(LocationError{"Geocoder", 8, "no result"});
         t.start(5, "A");
         // Checks the limit to the millisecond: 5 seconds are 5000 ms, so nothing is logged at
         // 4999 and the failure comes with the one that follows.
         loop.advance(4999);
         EXPECT_TRUE(t.log_.empty());
         loop.advance(1);
       },
       {"A failure MVGeoLocationManager 1 timeout after 5 seconds"}},
      {"no placemarks keep the request open; a later position is named",
       [](auto& t, auto& sim, auto& loop) {
         sim.scriptPositions({kHangzhou});
         sim.answerPlacemarks({});
         t.start(5, "A");
         loop.advance(1000);
         EXPECT_TRUE(t.log_.empty());
         // The answer is replaced before the next report, so the lookup that follows succeeds
         // within the same request. That report holds two positions, yet a single place is
         // expected.
         sim.answerPlacemarks({fullPlacemark()});
         sim.reportPositions({GeoPosition{1, 1}, kHangzhou});
         loop.advance(10000);
       },
       {"A " + place}},
      {"a refusal gives the service's own error",
       [](auto& t, auto& sim, auto& loop) {
         sim.scriptRefusal();
         t.start(5, "A");
         loop.advance(10000);
       },
       {"A failure LocationService 2 Locating is not allowed for this application"}},
      {"a second start answers the first as superseded and outlives its time-out",
       [](auto& t, auto& sim, auto& loop) {
         // Starting B ends A within the call itself, before the loop has run.
         t.start(1, "A");
         t.start(10, "B");
         EXPECT_EQ(t.log_.size(), 1u);  // at once
         // 5000 ms is past A's limit of 1 second but inside B's 10. If A's timer survived, B would
         // be failed here instead of being given its place at the next report.
         loop.advance(5000);
         sim.answerPlacemarks({fullPlacemark()});
         sim.reportPositions({kHangzhou});
         loop.advance(1000);
       },
       {"A failure MVGeoLocationManager 1 superseded by a new request", "B " + place}},
      {"the later request times out with its own seconds",
       [](auto& t, auto&, auto& loop) {
         t.start(1, "A");
         t.start(3, "B");
         // Runs past both limits. The expected text names 3 seconds, so the failure must come from
         // B's timer and not from A's, which would have been due at 1 second.
         loop.advance(10000);
       },
       {"A failure MVGeoLocationManager 1 superseded by a new request",
        "B failure MVGeoLocationManager 1 timeout after 3 seconds"}},
      {"stop",
       [](auto& t, auto&, auto& loop) {
         t.start(5, "A");
         MVGeoLocationManager::defaultManager()->stop();
         // Goes beyond the 5 second limit to show that a stopped request is not failed a second
         // time by its time-out.
         loop.advance(10000);
       },
       {"A failure MVGeoLocationManager 1 stop by user"}},
      {"close fails without an error; later events change nothing",
       [](auto& t, auto& sim, auto& loop) {
         sim.answerPlacemarks({fullPlacemark()});
         t.start(5, "A");
         MVGeoLocationManager::defaultManager()->close();
         // A position after close() and then the passing of the time-out are both tried; neither
         // may add to the one failure that close() gave.
         sim.reportPositions({kHangzhou});
         loop.advance(10000);
       },
       {"A failure without error"}},
      {"a position after the place was reported changes nothing",
       [](auto& t, auto& sim, auto& loop) {
         sim.answerPlacemarks({fullPlacemark()}, 100);
         // Answers take 100 ms, so the second position, at 50 ms, arrives while the first lookup
         // is still waiting. Two lookups begin, one is cancelled and one place is logged. The
         // position reported at 1000 ms starts no third lookup.
         sim.setStartScript({{0, {kHangzhou}, std::nullopt}, {50, {GeoPosition{1, 2}}, std::nullopt}});
         t.start(5, "A");
         loop.advance(1000);
         sim.reportPositions({kHangzhou});  // updates were stopped: dropped
         loop.advance(10000);
         EXPECT_EQ(sim.lookups(), 2);
         EXPECT_EQ(sim.cancels(), 1);
       },
       {"A " + place}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the log is emptied and a fresh simulation is assigned over
    // the old one. Assigning in place clears scripts and counters while the installed object stays
    // the same.
    log_.clear();
    *sim_ = platform::SimLocation();
    MVGeoLocationManager::resetForTesting();
    c.run(*this, *sim_, *loop_);
    EXPECT_EQ(log_, c.expected);
    // Whatever the outcome was, the location updates must have been switched off by the end of the
    // case.
    EXPECT_FALSE(sim_->updating());
  }
}

TEST_F(GeoLocationTest, AskForAuthorisationAndAKilometreFix) {
  start(30, "A");
  EXPECT_EQ(sim_->starts(), 1);
  EXPECT_EQ(sim_->authorizationRequests(), 1);
  EXPECT_EQ(sim_->desiredAccuracy(), 1000);
  EXPECT_EQ(sim_->distanceFilter(), 500);
  EXPECT_TRUE(sim_->updating());
  // Nothing was scripted, so the request runs into its 30 second limit. The time-out must also
  // stop the service, and do so exactly once.
  loop_->advance(30000);
  EXPECT_FALSE(sim_->updating());
  EXPECT_EQ(sim_->stops(), 1);
}

TEST_F(GeoLocationTest, TheDesktopAdaptersAreNotAvailable) {
  // With no service and no geocoder set, the platform falls back to adapters that answer with a
  // "not available" error, so a request still ends instead of hanging.
  platform::setLocationService(nullptr);
  platform::setReverseGeocoder(nullptr);
  MVGeoLocationManager::resetForTesting();
  start(30, "A");
  loop_->runUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>{"A failure LocationService 1 Location services are not available"});

  std::optional<LocationError> geocoderError;
  // The callback writes to a local through a reference, so the loop has to run before this test
  // returns.
  platform::reverseGeocoder()->reverseGeocode(kHangzhou, [&](const auto& placemarks, const auto& error) {
    EXPECT_TRUE(placemarks.empty());
    geocoderError = error;
  });
  EXPECT_FALSE(geocoderError);  // never from inside the call
  loop_->runUntilIdle();
  EXPECT_EQ(geocoderError, platform::locationNotAvailableError());

  // A stop before the answer drops it.
  bool failed = false;
  // The first handler may be null here because this test waits for a failure and no position.
  platform::locationService()->startUpdating(1000, 500, {nullptr, [&](const LocationError&) { failed = true; }});
  platform::locationService()->stopUpdating();
  loop_->runUntilIdle();
  EXPECT_FALSE(failed);
}

}  // namespace
