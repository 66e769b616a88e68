// SPDX-License-Identifier: GPL-3.0-or-later
// The libmosquitto adapter against a real broker on loopback: connection
// results (accepted, refused port), a disconnect event also without a
// connection, acknowledged subscriptions and messages, the client's own
// reconnection after the broker comes back on the same port, and the port
// tests refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "platform/MosquittoClient.h"
#include "platform/ProjectConstants.h"
#include "support/Loopback.h"
#include "support/MosquittoBroker.h"
#include "support/SharedBrokerTest.h"

namespace platform {
namespace {

constexpr auto kWait = std::chrono::seconds(10);

// The events of one client, as its network thread reports them.
class Events {
 public:
  void attach(MqttClient& client) {
    client.setConnectionHandler([this](int result) { add([&] { results_.push_back(result); }); });
    client.setDisconnectHandler([this] { add([&] { ++disconnects_; }); });
    client.setMessageHandler([this](const std::string& topic, const Bytes& payload) {
      add([&] { messages_.emplace_back(topic, std::string(payload.begin(), payload.end())); });
    });
  }
  std::function<void()> acknowledgement() {
    return [this] { add([&] { ++acks_; }); };
  }

  // Waits (bounded, real time) until `done` holds over the events.
  bool waitFor(const std::function<bool(const Events&)>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kWait, [&] { return done(*this); });
  }

  std::vector<int> results_;
  int disconnects_ = 0;
  int acks_ = 0;
  std::vector<std::pair<std::string, std::string>> messages_;

 private:
  void add(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
};

MqttSettings settingsFor(int port) {
  MqttSettings s;
  s.clientId = MVNetUtil::newStringId().substr(0, 16);
  s.host = "127.0.0.1";
  s.port = port;
  return s;
}

using MosquittoClientTest = testing_support::SharedBrokerTest;

// Connects a receiver and a sender, and subscribes the receiver to
// "<topic>/+" of a fresh topic; the topic, or "" when that failed.
std::string subscribedPair(MosquittoClient& receiver, Events& in, MosquittoClient& sender, Events& out) {
  in.attach(receiver);
  out.attach(sender);
  receiver.connect();
  sender.connect();
  if (!in.waitFor([](const Events& e) { return !e.results_.empty(); })) return "";
  if (!out.waitFor([](const Events& e) { return !e.results_.empty(); })) return "";
  const std::string topic = "t/" + MVNetUtil::newStringId();
  receiver.subscribe(topic + "/+", 1, in.acknowledgement());
  if (!in.waitFor([](const Events& e) { return e.acks_ == 1; })) return "";
  return topic;
}

TEST_F(MosquittoClientTest, ConnectionResultsAcceptedAndRefused) {
  struct Case {
    const char* name;
    bool reachable;
  };
  for (const Case& c : {Case{"broker", true}, Case{"closed port", false}}) {
    SCOPED_TRACE(c.name);
    Events events;
    MosquittoClient client(settingsFor(c.reachable ? broker_->port() : testing_support::unusedLoopbackPort()));
    events.attach(client);
    client.connect();
    ASSERT_TRUE(events.waitFor([](const Events& e) { return !e.results_.empty(); }));
    EXPECT_EQ(events.results_.front() == 0, c.reachable);
    // Asked again, a connected client reports 0 again.
    if (c.reachable) {
      client.connect();
      ASSERT_TRUE(events.waitFor([](const Events& e) { return e.results_.size() == 2; }));
      EXPECT_EQ(events.results_[1], 0);
    }
  }
}

// The port the tests refuse (the default broker port, in every test
// program) is never tried, even with a broker listening there: the attempt
// ends as refused and is noted under the client's id; other ports are tried.
TEST_F(MosquittoClientTest, ARefusedPortIsNotTriedAndTheAttemptIsNoted) {
  refuseMqttPortForTesting(broker_->port());
  forgetRefusedMqttAttemptsForTesting();
  Events refused;
  const MqttSettings settings = settingsFor(broker_->port());
  {
    MosquittoClient client(settings);
    refused.attach(client);
    client.connect();
    ASSERT_TRUE(refused.waitFor([](const Events& e) { return !e.results_.empty(); }));
  }
  const std::vector<std::string> noted = refusedMqttAttempts();
  // What the test programs refuse, as before this test.
  refuseMqttPortForTesting(project::kDefaultSocketBrokerPort);
  forgetRefusedMqttAttemptsForTesting();
  EXPECT_NE(refused.results_.front(), 0);
  EXPECT_EQ(noted, std::vector<std::string>{settings.clientId + "@127.0.0.1:" + std::to_string(broker_->port())});

  Events events;
  MosquittoClient client(settingsFor(broker_->port()));
  events.attach(client);
  client.connect();
  ASSERT_TRUE(events.waitFor([](const Events& e) { return !e.results_.empty(); }));
  EXPECT_EQ(events.results_.front(), 0) << "the broker's port is tried again once no longer refused";
  EXPECT_TRUE(refusedMqttAttempts().empty());
}

TEST_F(MosquittoClientTest, DisconnectReportsAlsoWithoutConnection) {
  Events quiet;
  MosquittoClient never(settingsFor(broker_->port()));
  quiet.attach(never);
  never.disconnect();
  EXPECT_TRUE(quiet.waitFor([](const Events& e) { return e.disconnects_ == 1; }));

  Events events;
  MosquittoClient client(settingsFor(broker_->port()));
  events.attach(client);
  client.connect();
  ASSERT_TRUE(events.waitFor([](const Events& e) { return !e.results_.empty(); }));
  client.disconnect();
  EXPECT_TRUE(events.waitFor([](const Events& e) { return e.disconnects_ == 1; }));
  // Connecting again after a disconnect makes a new connection.
  client.connect();
  EXPECT_TRUE(events.waitFor([](const Events& e) { return e.results_.size() == 2 && e.results_[1] == 0; }));
}

TEST_F(MosquittoClientTest, AcknowledgedSubscriptionReceivesMessages) {
  // The events outlive the clients that report them.
  Events in, out;
  MosquittoClient receiver(settingsFor(broker_->port()));
  MosquittoClient sender(settingsFor(broker_->port()));
  const std::string topic = subscribedPair(receiver, in, sender, out);
  ASSERT_NE(topic, "");
  const std::string text = "{\"streams\":[]}";
  sender.publish(topic + "/a", Bytes(text.begin(), text.end()), 2, false);
  sender.publish(topic + "/b", Bytes(), 1, false);
  ASSERT_TRUE(in.waitFor([](const Events& e) { return e.messages_.size() == 2; }));
  // The QoS 2 exchange takes longer: the two may arrive in either order.
  auto received = in.messages_;
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received[0], std::make_pair(topic + "/a", text));
  EXPECT_EQ(received[1], std::make_pair(topic + "/b", std::string()));

  receiver.unsubscribe(topic + "/+");
  // Unsubscribing and publishing go out in order on each connection; a marker
  // subscription shows when the broker has handled the unsubscribe.
  receiver.subscribe(topic + "/marker", 1, in.acknowledgement());
  ASSERT_TRUE(in.waitFor([](const Events& e) { return e.acks_ == 2; }));
  sender.publish(topic + "/c", Bytes(), 1, false);
  sender.publish(topic + "/marker", Bytes(), 1, false);
  ASSERT_TRUE(in.waitFor([](const Events& e) { return e.messages_.size() == 3; }));
  EXPECT_EQ(in.messages_[2].first, topic + "/marker");
}

TEST_F(MosquittoClientTest, AMessageOverTheLimitIsDroppedAsItArrives) {
  constexpr size_t kLimit = size_t{1} << 20;
  Events in, out;
  MqttSettings limited = settingsFor(broker_->port());
  limited.maxPayloadBytes = kLimit;
  MosquittoClient receiver(limited);
  MosquittoClient sender(settingsFor(broker_->port()));
  const std::string topic = subscribedPair(receiver, in, sender, out);
  ASSERT_NE(topic, "");

  // QoS 1 on one connection keeps the order: the marker comes last.
  sender.publish(topic + "/over", Bytes(kLimit + 1, 'x'), 1, false);
  sender.publish(topic + "/at", Bytes(kLimit, 'y'), 1, false);
  sender.publish(topic + "/marker", Bytes(), 1, false);
  ASSERT_TRUE(in.waitFor([&](const Events& e) { return !e.messages_.empty() && e.messages_.back().first == topic + "/marker"; }));
  ASSERT_EQ(in.messages_.size(), 2u);
  EXPECT_EQ(in.messages_[0].first, topic + "/at");
  EXPECT_EQ(in.messages_[0].second.size(), kLimit);
}

// A connection ended right after a packet the broker answers (the client
// had no time to read the answer) ends only once the answer came: a client
// that closes first is dropped by the broker, which names that "out of
// memory".
TEST_F(MosquittoClientTest, ADisconnectWaitsForWhatTheBrokerOwes) {
  constexpr int kRounds = 20;
  struct Row {
    const char* name;
    std::function<void(MosquittoClient&, const std::string& topic)> send;
  };
  const std::vector<Row> rows = {
      {"subscribe", [](MosquittoClient& c, const std::string& t) { c.subscribe(t, 1); }},
      {"unsubscribe", [](MosquittoClient& c, const std::string& t) { c.unsubscribe(t); }},
      {"publish at QoS 1", [](MosquittoClient& c, const std::string& t) { c.publish(t, Bytes(3, 'x'), 1, false); }},
      {"publish at QoS 2", [](MosquittoClient& c, const std::string& t) { c.publish(t, Bytes(3, 'x'), 2, false); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int round = 0; round < kRounds; ++round) {
      Events events;
      MosquittoClient client(settingsFor(broker_->port()));
      events.attach(client);
      client.connect();
      row.send(client, "owed/" + MVNetUtil::newStringId().substr(0, 8));
      client.disconnect();
      ASSERT_TRUE(events.waitFor([](const Events& e) { return e.disconnects_ == 1; }));
    }
  }
  broker_->stop();  // its log is complete
  const std::string log = broker_->log();
  ASSERT_EQ(broker_->start(), "");
  EXPECT_EQ(droppedClients(log), "");
}

TEST_F(MosquittoClientTest, ReconnectsByItselfWhenTheBrokerReturns) {
  Events events;
  MosquittoClient client(settingsFor(broker_->port()));
  events.attach(client);
  client.connect();
  ASSERT_TRUE(events.waitFor([](const Events& e) { return e.results_.size() == 1; }));

  broker_->stop();
  ASSERT_TRUE(events.waitFor([](const Events& e) { return e.disconnects_ == 1; }));
  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(events.waitFor([](const Events& e) { return e.results_.size() == 2; }));
  EXPECT_EQ(events.results_[1], 0);
}

}  // namespace
}  // namespace platform
