// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's map service: following and searching are answered, on the
// main queue, with "not available".
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/MapService.h"

namespace {

// Runs the desktop map service through a follow request and a search and checks that both end in
// the same not-available error. The fixture installs a manual loop as the main queue, so answers
// wait until the test runs that loop, and the state can be checked both before and after delivery.
// The queue and the service are global settings that outlive a test, so TearDown resets both.
class MapServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMainQueue(loop_);
    platform::setMapService(nullptr);
  }
  void TearDown() override {
    platform::setMapService(nullptr);
    platform::setMainQueue(nullptr);
  }
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
};

TEST_F(MapServiceTest, TheDesktopAnswersNotAvailable) {
  auto service = platform::mapService();
  service->registerApiKey(platform::MapComponent::Map, "key");

  std::vector<platform::MapError> failures;
  int updates = 0;
  service->startFollowingUser({[&](const platform::UserPositionUpdate&) { ++updates; },
                               [&](const platform::MapError& e) { failures.push_back(e); }});
  std::optional<platform::MapError> searchError;
  // Starts at a value the search would not report, so reading 0 later shows that the callback ran
  // with an empty result.
  size_t places = 99;
  service->searchAround(platform::PlaceSearchRequest{}, [&](const auto& found, const auto& error) {
    places = found.size();
    searchError = error;
  });
  EXPECT_TRUE(failures.empty());  // never from inside the call
  loop_->runUntilIdle();
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(failures, std::vector<platform::MapError>{platform::mapNotAvailableError()});
  EXPECT_EQ(places, 0u);
  EXPECT_EQ(searchError, platform::mapNotAvailableError());
  EXPECT_EQ(platform::mapNotAvailableError().domain, "MapService");

  // Stopped before the answer: nothing is reported.
  service->startFollowingUser({nullptr, [&](const platform::MapError& e) { failures.push_back(e); }});
  service->stopFollowingUser();
  loop_->runUntilIdle();
  EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
