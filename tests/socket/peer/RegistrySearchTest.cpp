// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's local search against simulated sockets on loopback: its
// codes, and a new search ending the one still running.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletSearch.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimDiscoveryResponder.h"
#include "support/TempDir.h"

namespace registry_search_test {

// Checks how a local search of the registry ends: code 0 with the sockets found, or 100 with an
// empty list when nothing matched or a newer search took over. Advancing the manual loop drives
// the search's sending and its end, while answers cross loopback in real time, for which this
// constant is the limit. The searches report into Found, which keeps every call, so a test sees
// both the result and how often it came.
constexpr int64_t kPeerWaitMs = 5000;
using Answer = SimDiscoveryResponder::Answer;

// Each call of one search's completion: the code and the tokens found.
struct Found {
  std::vector<std::pair<int32_t, std::vector<std::string>>> calls;
  // The callback holds a plain pointer to this object, so a Found has to outlive the search it is
  // given to.
  MVWiFiSocketOutletHelper::SearchCompletion completion() {
    return [this](int32_t code, const MVWiFiSocketOutletHelper::DeviceList& devices) {
      std::vector<std::string> tokens;
      for (const auto& d : devices) tokens.push_back(d->_token.value_or("-"));
      calls.emplace_back(code, std::move(tokens));
    };
  }
};

class RegistrySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    MVWiFiSocketOutletHelper::resetForTesting();
    ASSERT_TRUE(responder_.start("127.0.0.1"));
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.discoveryHost = responder_.address();
    endpoints.discoveryPort = responder_.port();
    SocketEndpoints::setCurrent(endpoints);
  }
  void TearDown() override {
    // Resetting the registry first ends its search while the queue and the responder still exist;
    // the drain after it runs what that left behind.
    MVWiFiSocketOutletHelper::resetForTesting();
    responder_.stop();
    loop_->runUntilIdle();
    SocketEndpoints::resetForTesting();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kPeerWaitMs); }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  SimDiscoveryResponder responder_;
};

TEST_F(RegistrySearchTest, ANewSearchEndsTheRunningOneThroughItsOwnCompletion) {
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  responder_.setAnswers({Answer::socket("tokA", "10.0.0.1", "aa:bb:cc:dd:ee:01")});

  // The first search looks for another socket: the answer does not count.
  Found older, newer;
  registry->searchOverLan(std::string("AA:BB:CC:DD:EE:09"), older.completion());
  const auto olderSearcher = registry->searcher();
  // Nothing is expected from the responder until one sending interval has passed. After that, the
  // answer needs real time.
  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
  ASSERT_TRUE(waitFor([&] { return responder_.answersSent() == 1; }));
  // The answer has been sent but may not have been handled, so the queue is drained before
  // checking that the wrong MAC did not count.
  loop_->runUntilIdle();
  EXPECT_TRUE(older.calls.empty());

  registry->searchOverLan(newer.completion());
  EXPECT_NE(registry->searcher(), olderSearcher);
  loop_->runUntilIdle();
  using Calls = std::vector<std::pair<int32_t, std::vector<std::string>>>;
  // The older search reports 100 once the queue has run, without any advance of the clock: the
  // newer search ended it, not its time limit.
  EXPECT_EQ(older.calls, (Calls{{100, {}}}));

  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
  ASSERT_TRUE(waitFor([&] { return !newer.calls.empty(); }));
  EXPECT_EQ(newer.calls, (Calls{{0, {"tokA"}}}));
  EXPECT_EQ(older.calls.size(), 1u);
}

TEST_F(RegistrySearchTest, ASearchThatFindsNothingReportsOneHundredAtTheStop) {
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  Found found;
  registry->searchOverLan(found.completion());
  // One millisecond before the end the search has to be silent still; the next millisecond brings
  // the single call with 100.
  loop_->advance(MVWiFiSocketOutletSearch::kSearchTimeMs - 1);
  loop_->runUntilIdle();
  EXPECT_TRUE(found.calls.empty());
  loop_->advance(1);
  loop_->runUntilIdle();
  using Calls = std::vector<std::pair<int32_t, std::vector<std::string>>>;
  EXPECT_EQ(found.calls, (Calls{{100, {}}}));
}

}  // namespace registry_search_test
