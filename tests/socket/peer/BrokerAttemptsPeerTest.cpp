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

// A host name that resolves only when the test lets it (a slow name
// server), or after `holdMs` of real time at the latest; it resolves to
// itself.
class SlowResolver {
 public:
  explicit SlowResolver(int64_t holdMs) : holdMs_(holdMs) {}

  std::string resolve(const std::string& host) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int mine = ++calls_;
    ++waiting_;
    const bool released = changed_.wait_for(lock, std::chrono::milliseconds(holdMs_),
                                            [&] { return free_ || releasedUpTo_ >= mine; });
    --waiting_;
    if (!released) ++heldToTheEnd_;
    changed_.notify_all();
    return host;
  }
  // Lets the resolutions under way end; `forGood`: later ones too.
  void release(bool forGood = true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      releasedUpTo_ = calls_;
      free_ = free_ || forGood;
    }
    changed_.notify_all();
  }
  int calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Whether a resolution is under way.
  bool resolving() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_ > 0;
  }
  // Resolutions that ended only because the hold ran out.
  int heldToTheEnd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldToTheEnd_;
  }

 private:
  const int64_t holdMs_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  int waiting_ = 0;
  int releasedUpTo_ = 0;
  int heldToTheEnd_ = 0;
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

// Each resolution is let go only after the main queue has gone on for a few
// ticks while it was under way; a main queue that waited for it would wait
// until the resolver's hold ran out, which the test sees without timing.
TEST_F(BrokerAttemptsTest, TheMainQueueKeepsItsPaceWhileAttemptsGoOn) {
  constexpr int64_t kTickMs = 50;
  constexpr int kTicksPerResolution = 3;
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
    // A resolution lasts until the test lets it go (20 s at the most).
    auto resolver = std::make_shared<SlowResolver>(20000);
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

    int ticks = 0;
    int letGo = 0;
    int held = 0;
    // Bounded: 600 ticks are 30 s at the pace asked for.
    for (; ticks < 600 && !(result && resolver->calls() >= c.attempts); ++ticks) {
      loop_->runUntil([] { return false; }, kTickMs);
      // What the main queue does meanwhile: a request asks for the
      // connection, time passes for the retry timer.
      connection->canSend();
      loop_->advance(Connection::kLongestRetryMs);
      if (resolver->resolving() && ++held == kTicksPerResolution) {
        resolver->release(false);
        ++letGo;
        held = 0;
      }
    }
    EXPECT_EQ(resolver->heldToTheEnd(), 0) << "the main queue stood still while the host was resolved";
    // The last attempt may still be resolving when the test stops.
    EXPECT_GE(letGo, std::max(1, c.attempts - 1)) << "resolutions the main queue went on through";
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

// Releasing a client (a socket removed, the panel closed) while its host
// takes 2 s to resolve: the main queue goes on meanwhile.
TEST_F(BrokerAttemptsTest, ReleasingAClientWhileItsHostIsResolvedDoesNotStopTheMainQueue) {
  constexpr int64_t kTickMs = 50;
  auto resolver = std::make_shared<SlowResolver>(2000);
  resolveThrough(resolver);
  pointAtBroker(broker_->port());
  auto connection = Connection::create("rel-" + MVNetUtil::newStringId().substr(0, 12));
  connection->connect([](int32_t) {});
  // The resolver tells no one it began: looked at every few milliseconds
  // (bounded: 1000 looks).
  for (int looks = 0; looks < 1000 && !resolver->resolving(); ++looks) loop_->runUntil([] { return false; }, 5);
  ASSERT_TRUE(resolver->resolving());

  connection.reset();
  EXPECT_TRUE(resolver->resolving()) << "the release waited for the host to resolve";
  int ticks = 0;
  int ticksWhileResolving = 0;
  // Bounded: 200 ticks are 10 s at the pace asked for.
  for (; ticks < 200 && resolver->resolving(); ++ticks) {
    loop_->runUntil([] { return false; }, kTickMs);
    loop_->advance(Connection::kLongestRetryMs);
    if (resolver->resolving()) ++ticksWhileResolving;
  }
  EXPECT_GE(ticksWhileResolving, 3) << "the main queue stood still";
  EXPECT_FALSE(resolver->resolving());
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
