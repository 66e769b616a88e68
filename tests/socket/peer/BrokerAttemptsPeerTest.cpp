// SPDX-License-Identifier: GPL-3.0-or-later
// Connection attempts to the broker while the host takes long to resolve:
// the main queue keeps its pace, the outcome comes back to it, and a closed
// connection stays closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/MosquittoClient.h"
#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/peer/SocketMqttPeerFixture.h"
#include "support/Loopback.h"

namespace socket_tests {
namespace {

using Connection = MVWiFiSocketOutletMQTTConnection;
using Clock = std::chrono::steady_clock;

// A host name that takes `holdMs` of real time to resolve (a slow name
// server), or until released; it resolves to itself.
class SlowResolver {
 public:
  explicit SlowResolver(int64_t holdMs) : holdMs_(holdMs) {}

  std::string resolve(const std::string& host) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++calls_;
    released_.wait_for(lock, std::chrono::milliseconds(holdMs_), [this] { return free_; });
    return host;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }
  int calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  const int64_t holdMs_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  int calls_ = 0;
  bool free_ = false;
};

class BrokerAttemptsTest : public SocketMqttPeerTest {
 protected:
  // Clients made from now on resolve through `resolver`.
  void resolveThrough(const std::shared_ptr<SlowResolver>& resolver) {
    platform::setMqttClientFactory(std::make_shared<platform::MosquittoClientFactory>(
        [resolver](const std::string& host) { return resolver->resolve(host); }));
  }
};

TEST_F(BrokerAttemptsTest, TheMainQueueKeepsItsPaceWhileAttemptsGoOn) {
  constexpr int64_t kTickMs = 50;
  constexpr int64_t kMostLateMs = 100;
  struct Case {
    const char* name;
    bool reachable;
    int32_t result;
    int attempts;  // resolutions seen before the test stops ticking
  };
  const Case cases[] = {
      {"broker", true, 0, 1},
      // Refused each time: requests and the retry timer ask again.
      {"closed port", false, Connection::kRefused, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each resolution takes 300 ms: far beyond a tick.
    auto resolver = std::make_shared<SlowResolver>(300);
    resolveThrough(resolver);
    pointAtBroker(c.reachable ? broker_->port() : testing_support::unusedLoopbackPort());
    auto connection = Connection::create("att-" + MVNetUtil::newStringId().substr(0, 12));
    std::optional<int32_t> result;
    bool onMain = true;
    connection->connect([&](int32_t code) {
      onMain = onMain && loop_->isMainThread();
      if (!result) result = code;
    });
    EXPECT_EQ(connection->connectionState(), Connection::kConnecting);

    int64_t mostLateMs = 0;
    int ticks = 0;
    // Bounded: 300 ticks are 15 s at the pace asked for.
    for (; ticks < 300 && !(result && resolver->calls() >= c.attempts); ++ticks) {
      const auto start = Clock::now();
      loop_->runUntil([] { return false; }, kTickMs);
      // What the main queue does meanwhile: a request asks for the
      // connection, time passes for the retry timer.
      connection->canSend();
      loop_->advance(Connection::kLongestRetryMs);
      const int64_t tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      mostLateMs = std::max(mostLateMs, tookMs - kTickMs);
    }
    EXPECT_LE(mostLateMs, kMostLateMs) << "the main queue stood still while the host was resolved";
    ASSERT_TRUE(result) << "no outcome after " << ticks << " ticks";
    EXPECT_EQ(*result, c.result);
    EXPECT_TRUE(onMain);
    EXPECT_GE(resolver->calls(), c.attempts);
    if (c.reachable) {
      EXPECT_EQ(connection->connectionState(), Connection::kConnected);
    }
    connection->close();
    resolver->release();
    connection.reset();
    loop_->runUntilIdle();
  }
}

TEST_F(BrokerAttemptsTest, AClosedConnectionStaysClosed) {
  auto resolver = std::make_shared<SlowResolver>(0);
  resolveThrough(resolver);
  pointAtBroker(testing_support::unusedLoopbackPort());
  auto connection = Connection::create("cls-" + MVNetUtil::newStringId().substr(0, 12));
  std::optional<int32_t> result;
  connection->connect([&](int32_t code) { result = code; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  ASSERT_EQ(*result, Connection::kRefused);
  ASSERT_EQ(connection->connectionState(), Connection::kDisconnected);

  // Closed while disconnected (retrying): no request reopens it, nor the
  // retry timer.
  connection->close();
  const int attempts = resolver->calls();
  EXPECT_FALSE(connection->canSend());
  loop_->advance(2 * Connection::kLongestRetryMs);
  EXPECT_FALSE(loop_->runUntil([&] { return resolver->calls() > attempts; }, 300))
      << "a closed connection was attempted again";
  EXPECT_EQ(connection->connectionState(), Connection::kDisconnected);

  // The owner connects it again: that is attempted.
  result.reset();
  connection->connect([&](int32_t code) { result = code; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(resolver->calls(), attempts + 1);
  connection->close();
}

}  // namespace
}  // namespace socket_tests
