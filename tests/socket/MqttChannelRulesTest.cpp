// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the socket's MQTT channels over a scripted client whose events
// come at once (inside the call that causes them) or later (fired by the
// test, from another thread): completions wait for the main queue, each
// request completes exactly once (reply, time-out or close), a channel that
// cannot send answers at once, a lost connection keeps its state, and no lock
// is held while a callback runs (callbacks call back into their channel).
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeMqttClient.h"
#include "net/MVNetUtil.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/MqttChannelRecorder.h"
#include "support/TempDir.h"

namespace {

using fakes::FakeMqttClient;
using socket_tests::MqttChannelRecorder;
using Delivery = FakeMqttClient::Delivery;

// The errorcode is a number here. That matters: a list whose errorcode is the string "0" is not
// taken as a reply, as a test below shows.
std::string reply(int32_t id) { return "{\"streams\":[{\"id\":" + std::to_string(id) + ",\"errorcode\":0}]}"; }

// The parameter decides whether the fake client raises its events inside the call that causes them
// or queues them until firePending(). Each test runs once with either, so its expectations must
// hold for both, which is why tests call settle() before reading a state that depends on an event.
class MqttChannelRulesTest : public ::testing::TestWithParam<Delivery> {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    // Has to be installed before a channel is created, because creating one already takes a client
    // from this factory and starts to connect.
    platform::setMqttClientFactory(factory_);
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints::setCurrent(SocketEndpoints::defaults());
  }
  void TearDown() override {
    platform::setMqttClientFactory(nullptr);
    SocketEndpoints::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
    platform::setMainQueue(nullptr);
  }

  bool deferred() const { return GetParam() == Delivery::Deferred; }

  // Fires the queued client events on another thread, as a network thread
  // would; with events at once there is nothing queued.
  void fireFromNetworkThread() {
    std::thread network([this] { factory_->firePending(); });
    // Joining at once means the test never runs alongside this thread. The events still arrive off
    // the main thread, which is what the channels have to cope with.
    network.join();
  }
  // Delivers every event and runs the main queue until both are quiet.
  void settle() {
    // One pass is not enough: an event can post work to the main queue, and that work can make the
    // client raise further events. No virtual time passes here, so time-outs and reconnection
    // waits stay where they are.
    do {
      fireFromNetworkThread();
      loop_->runUntilIdle();
    } while (pendingEvents() > 0);
  }
  size_t pendingEvents() const {
    size_t n = 0;
    // Sums over all clients the factory has made, since a test may hold several channels and
    // settle() has to wait for each.
    for (const auto& c : factory_->clients()) n += c->pendingEvents();
    return n;
  }

  std::shared_ptr<MVWiFiSocketOutlet> newDevice() {
    auto device = std::make_shared<MVWiFiSocketOutlet>();
    // A new token for each device keeps the topics and client ids of different channels apart
    // within one test.
    device->_token = MVNetUtil::newStringId();
    return device;
  }
  std::shared_ptr<FakeMqttClient> clientOf(const std::string& clientId) { return factory_->client(clientId); }

  // A channel whose broker refuses: its connection result, and the one of
  // connect(`connected`), have come; the state is 0.
  std::shared_ptr<MVWiFiSocketOutletMQTTUtil> refusedChannel(MqttChannelRecorder& connected) {
    // Set before the channel exists, since its creation makes the first connection attempt. The
    // broker's 5 reaches the callers as 100.
    factory_->setConnectResult(5);
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
    // This handler also hears the result of the attempt made at creation: even with events at
    // once, that result waits for the main queue, which has not run yet. Hence two codes of 100
    // below.
    util->connect(connected.codes());
    settle();
    EXPECT_EQ(util->connectionState(), 0);
    EXPECT_EQ(connected.codeResults, (std::vector<int32_t>{100, 100}));
    return util;
  }

  // The recorder asks this client whether it is inside an event handler at each completion. Its
  // callbacks hold a pointer to the recorder, so it has to outlive the requests it is used for.
  MqttChannelRecorder recorderFor(const std::shared_ptr<FakeMqttClient>& client) {
    return MqttChannelRecorder([client] { return client->inHandler(); });
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<fakes::FakeMqttClientFactory> factory_ = std::make_shared<fakes::FakeMqttClientFactory>(GetParam());
};

// Gives the two runs of each test readable names, ending in AtOnce or Later.
INSTANTIATE_TEST_SUITE_P(Events, MqttChannelRulesTest, ::testing::Values(Delivery::Immediate, Delivery::Deferred),
                         [](const auto& info) { return info.param == Delivery::Immediate ? "AtOnce" : "Later"; });

TEST_P(MqttChannelRulesTest, RepliesCompleteTheirOwnRequestOnTheMainQueueOnce) {
  auto device = newDevice();
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(device);
  auto client = clientOf(util->clientId());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->settings().port, 1883);
  EXPECT_EQ(client->settings().keepAliveSeconds, 30);
  // Connecting. With events at once the broker has already accepted by now, but the state does not
  // change to 1 until the main queue has run.
  EXPECT_EQ(util->connectionState(), 2);
  settle();
  ASSERT_EQ(util->connectionState(), 1);

  auto recorder = recorderFor(client);
  util->sendMessage("{\"first\":1}", recorder.callback());
  util->sendMessage("{\"second\":2}", recorder.callback());
  const auto published = client->published();
  ASSERT_EQ(published.size(), 2u);
  // The 32 hex digits are the request's own id. The same id ends the response topic, which is how
  // a reply finds its request, so the test rebuilds the expected response topics from it.
  const std::regex requestTopic("v1/feeds/" + *device->_token + "/request/([0-9a-f]{32})");
  std::vector<std::string> responseTopics;
  for (const auto& p : published) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(p.topic, m, requestTopic)) << p.topic;
    EXPECT_EQ(p.qos, 2);
    EXPECT_FALSE(p.retain);
    responseTopics.push_back("v1/feeds/" + *device->_token + "/response/" + m[1].str());
  }
  EXPECT_NE(responseTopics[0], responseTopics[1]);
  EXPECT_EQ(published[0].payload, "{\"first\":1}");
  const auto subscriptions = client->subscriptions();
  ASSERT_EQ(subscriptions.size(), 2u);
  // Requests are published with QoS 2, while the response topics are subscribed to with QoS 1.
  EXPECT_EQ(subscriptions[0], std::make_pair(responseTopics[0], 1));
  EXPECT_EQ(subscriptions[1], std::make_pair(responseTopics[1], 1));

  // Answered out of order, from the network thread: nothing completes
  // before the main queue runs.
  client->fireMessage(responseTopics[1], reply(202));
  client->fireMessage(responseTopics[0], reply(201));
  fireFromNetworkThread();
  EXPECT_TRUE(recorder.results.empty());
  loop_->runUntilIdle();
  ASSERT_EQ(recorder.results.size(), 2u);
  EXPECT_EQ(recorder.firstId(0), 202);
  EXPECT_EQ(recorder.firstId(1), 201);
  EXPECT_FALSE(recorder.insideHandler);
  EXPECT_FALSE(recorder.offMainQueue);
  // Each response topic is given up when its request completes, so the order here is that of the
  // replies, not of the requests.
  EXPECT_EQ(client->unsubscriptions(), (std::vector<std::string>{responseTopics[1], responseTopics[0]}));

  // A second reply, and a topic that only begins like a response topic.
  client->fireMessage(responseTopics[0], reply(201));
  // One character longer than the real topic: a comparison by prefix would accept it.
  client->fireMessage(responseTopics[0] + "0", reply(201));
  settle();
  // Goes well past the 20 s limit of both requests, so a time-out that survived its reply would
  // add a third result.
  loop_->advance(60'000);
  EXPECT_EQ(recorder.results.size(), 2u);
  EXPECT_EQ(util->pendingRequests(), 0u);
}

// Every connection the sockets open has a client id made for this process,
// which no later run takes up again: each starts a clean session, so the
// broker keeps and queues nothing for it once it ends, however it ends. The
// other settings are the broker's as the endpoints give them.
TEST_P(MqttChannelRulesTest, EveryConnectionOfASocketStartsACleanSession) {
  auto device = newDevice();
  // The id the helper makes for this token. The four connections below each use it as the end of
  // their client id, some with a prefix such as "202" or "beat" in front.
  const std::string own = MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(device->_token);
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(device);
  auto streams = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(*device->_token, 1302);
  auto beats = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(device);
  auto readBacks = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(device, "back");
  settle();
  const auto clients = factory_->clients();
  ASSERT_EQ(clients.size(), 4u);
  for (const auto& client : clients) {
    const auto& settings = client->settings();
    SCOPED_TRACE(settings.clientId);
    EXPECT_TRUE(settings.cleanSession);
    // Compares the tail of the client id. Were the id shorter than `own`, the unsigned start
    // position would wrap round and substr() would throw, which also fails the test.
    EXPECT_EQ(settings.clientId.substr(settings.clientId.size() - own.size()), own);
    EXPECT_EQ(settings.port, 1883);
    EXPECT_EQ(settings.keepAliveSeconds, 30);
  }
}

TEST_P(MqttChannelRulesTest, TimeOutGivesNoListOnceAndTheLateReplyIsIgnored) {
  // `seconds` is the limit expected for the way of sending that `send` uses.
  struct Case {
    const char* name;
    int64_t seconds;
    std::function<void(MVWiFiSocketOutletMQTTUtil&, MVWiFiSocketOutletStreamsCallback)> send;
  };
  const std::vector<Case> cases = {
      {"ordinary", 20, [](auto& u, auto cb) { u.sendMessage("{}", std::move(cb)); }},
      {"long", 60, [](auto& u, auto cb) { u.sendLongMessage("{}", std::move(cb)); }},
      {"given", 15, [](auto& u, auto cb) { u.sendMessage("{}", 15, std::move(cb)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A channel for each case, so the first subscription read below belongs to that case's
    // request.
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
    auto client = clientOf(util->clientId());
    settle();
    auto recorder = recorderFor(client);
    c.send(*util, recorder.callback());
    const std::string responseTopic = client->subscriptions().at(0).first;

    // Stops one millisecond short of the limit; the next step of 1 ms reaches it. For the ordinary
    // request that is 19,999 and then 20,000 ms.
    loop_->advance(c.seconds * 1000 - 1);
    EXPECT_TRUE(recorder.results.empty());
    loop_->advance(1);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].has_value());
    // A time-out gives up the response topic just as a reply does.
    EXPECT_EQ(client->unsubscriptions(), std::vector<std::string>{responseTopic});

    // The fake can still deliver on the abandoned topic, so it is the channel that has to ignore a
    // reply with no request waiting for it.
    client->fireMessage(responseTopic, reply(200));
    settle();
    EXPECT_EQ(recorder.results.size(), 1u);
  }
}

TEST_P(MqttChannelRulesTest, ChannelThatCannotSendAnswersAtOnceAndPublishesNothing) {
  // Disconnecting (state 3): right after close.
  {
    SCOPED_TRACE("disconnecting");
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
    auto client = clientOf(util->clientId());
    settle();
    util->close();
    // Holds for both deliveries, because the end of the disconnection is also taken in on the main
    // queue. The test must not settle before sending, or the state would already be 0.
    ASSERT_EQ(util->connectionState(), 3);
    MqttChannelRecorder recorder;
    util->sendMessage("{}", recorder.callback());
    ASSERT_EQ(recorder.results.size(), 1u);  // before the call returned
    EXPECT_FALSE(recorder.results[0].has_value());
    EXPECT_TRUE(client->published().empty());
    // The one attempt is that of creation: a channel that is being closed does not ask the client
    // to reconnect.
    EXPECT_EQ(client->connectCalls(), 1);
    settle();
    EXPECT_EQ(util->connectionState(), 0);
  }
  // Disconnected (state 0) after a refused connection: the client is asked
  // to reconnect; its success later makes the channel usable again.
  {
    SCOPED_TRACE("refused");
    MqttChannelRecorder connected;
    auto util = refusedChannel(connected);
    auto client = clientOf(util->clientId());

    // Set on the client, which exists already; the factory was told to refuse before it was made.
    client->setConnectResult(0);
    MqttChannelRecorder recorder;
    util->sendMessage("{}", recorder.callback());
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].has_value());
    EXPECT_TRUE(client->published().empty());
    // One attempt at creation, one from connect() in refusedChannel(), and one asked for by the
    // request just refused.
    EXPECT_EQ(client->connectCalls(), 3);
    settle();
    EXPECT_EQ(util->connectionState(), 1);
    // The handler passed to connect() is kept, so it also hears of the success that the request
    // brought about.
    EXPECT_EQ(connected.codeResults, (std::vector<int32_t>{100, 100, 0}));
    util->sendMessage("{}", recorder.callback());
    // One message, not two: the request refused earlier was answered for good and is not sent once
    // the connection is back.
    EXPECT_EQ(client->published().size(), 1u);
  }
}

TEST_P(MqttChannelRulesTest, CloseCompletesEveryWaitingRequestOnceWithNoList) {
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
  auto client = clientOf(util->clientId());
  settle();
  auto recorder = recorderFor(client);
  util->sendMessage("{}", recorder.callback());
  // One request with a 20 s limit and one with 60 s, so closing has to clear both kinds.
  util->sendLongMessage("{}", recorder.callback());
  // Copied before close(), so that replies can still be sent to these topics afterwards.
  const auto subscriptions = client->subscriptions();

  util->close();
  EXPECT_TRUE(recorder.results.empty());  // on the main queue, not inside close()
  loop_->runUntilIdle();
  ASSERT_EQ(recorder.results.size(), 2u);
  EXPECT_FALSE(recorder.results[0].has_value());
  EXPECT_FALSE(recorder.results[1].has_value());

  for (const auto& [topic, qos] : subscriptions) client->fireMessage(topic, reply(200));
  settle();
  // Covers the longer of the two limits. Neither the late replies nor the time-outs may complete a
  // request that close() has already completed.
  loop_->advance(60'000);
  EXPECT_EQ(recorder.results.size(), 2u);
  EXPECT_EQ(util->connectionState(), 0);
  EXPECT_EQ(client->disconnectCalls(), 1);
}

TEST_P(MqttChannelRulesTest, LostConnectionReadsAsLostAtOnceAndTheClientsReconnectionAsConnected) {
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
  auto client = clientOf(util->clientId());
  MqttChannelRecorder connected;
  // Called while the attempt made at creation is still under way; the kept handler therefore hears
  // 0 twice.
  util->connect(connected.codes());
  settle();
  ASSERT_EQ(util->connectionState(), 1);
  MqttChannelRecorder waiting;
  util->sendMessage("{}", waiting.callback());
  const std::string responseTopic = client->subscriptions().at(0).first;

  client->fireDisconnected();
  // Losing the connection does not complete the request sent above. It keeps waiting, and no
  // virtual time passes before the reconnection, so its limit is not reached.
  settle();
  EXPECT_EQ(util->connectionState(), 0);
  // The broker is still away: a request answers before the call returns and
  // publishes nothing; the client is asked to reconnect, and fails.
  client->setConnectResult(5);
  MqttChannelRecorder during;
  util->sendMessage("{}", during.callback());
  ASSERT_EQ(during.results.size(), 1u);
  EXPECT_FALSE(during.results[0].has_value());
  // The one message is the first request's, sent before the loss.
  EXPECT_EQ(client->published().size(), 1u);
  settle();
  EXPECT_EQ(util->connectionState(), 0);

  // The client's own reconnection: connected again, and the subscription of
  // the request still waiting made again (a broker may have forgotten it).
  client->fireConnection(0);
  settle();
  EXPECT_EQ(util->connectionState(), 1);
  // The request refused in between left no subscription, so the list holds the waiting request's
  // topic twice and nothing else.
  EXPECT_EQ(client->subscriptions(),
            (std::vector<std::pair<std::string, int>>{{responseTopic, 1}, {responseTopic, 1}}));
  client->fireMessage(responseTopic, reply(200));
  settle();
  ASSERT_EQ(waiting.results.size(), 1u);
  EXPECT_EQ(waiting.firstId(0), 200);
  // Both connects (at creation and this one) report to the kept handler,
  // then the failed attempt the request asked for, then the reconnection.
  EXPECT_EQ(connected.codeResults, (std::vector<int32_t>{0, 0, 100, 0}));
  const int connects = client->connectCalls();
  // The failed attempt above had left a retry to come. Two minutes is longer than the longest wait
  // between retries, 30 s, so a retry that survived the reconnection would raise the count.
  loop_->advance(120'000);
  settle();
  EXPECT_EQ(client->connectCalls(), connects) << "no attempt of its own once connected";
}

TEST_P(MqttChannelRulesTest, AFailedConnectionIsTriedAgainWithLongerWaitsUntilItSucceedsOrIsClosed) {
  MqttChannelRecorder connected;
  auto util = refusedChannel(connected);
  auto client = clientOf(util->clientId());
  int connects = client->connectCalls();
  // The wait doubles from 1 s after each failure and is capped at 30 s: 16 s is followed by 30,
  // not 32, and then stays there.
  for (const int64_t wait : {1'000, 2'000, 4'000, 8'000, 16'000, 30'000, 30'000}) {
    SCOPED_TRACE(wait);
    // One millisecond before the attempt is due nothing may have happened; the next millisecond
    // brings exactly one more. The settle() afterwards takes in its failure, from which the next
    // wait runs.
    loop_->advance(wait - 1);
    settle();
    EXPECT_EQ(client->connectCalls(), connects);
    loop_->advance(1);
    settle();
    EXPECT_EQ(client->connectCalls(), ++connects);
    EXPECT_EQ(util->connectionState(), 0);
  }
  // Still the two from refusedChannel(): seven further failures have added no code.
  EXPECT_EQ(connected.codeResults.size(), 2u) << "the automatic attempts fail silently";
  MqttChannelRecorder meanwhile;
  util->sendMessage("{}", meanwhile.callback());
  ASSERT_EQ(meanwhile.results.size(), 1u);
  EXPECT_FALSE(meanwhile.results[0].has_value());
  settle();
  // Read again because the request just refused may itself have asked for an attempt outside the
  // schedule.
  connects = client->connectCalls();

  // The broker is back: the next attempt connects and is reported.
  client->setConnectResult(0);
  // 30 s is the longest wait, so the next attempt falls within it however the schedule stood. The
  // count below rises by just one, since a success ends the retries.
  loop_->advance(30'000);
  settle();
  EXPECT_EQ(util->connectionState(), 1);
  EXPECT_EQ(connected.codeResults.back(), 0);
  EXPECT_EQ(client->connectCalls(), connects + 1);

  // A later failure starts again from 1 s; close() ends the attempts.
  client->setConnectResult(5);
  // Reports a failed connection on a channel that was connected. The waits before it had reached
  // 30 s, so an attempt after a single second shows that the success reset them.
  client->fireConnection(5);
  settle();
  ASSERT_EQ(util->connectionState(), 0);
  connects = client->connectCalls();
  loop_->advance(1'000);
  settle();
  EXPECT_EQ(client->connectCalls(), connects + 1);
  util->close();
  settle();
  // Without close() the next attempt would have come after 2 s, so five minutes leave ample room
  // for one that was not cancelled.
  loop_->advance(300'000);
  settle();
  EXPECT_EQ(client->connectCalls(), connects + 1);
  EXPECT_EQ(util->connectionState(), 0);
}

TEST_P(MqttChannelRulesTest, ListenersSubscribeAgainWhenTheirConnectionComesBack) {
  auto device = newDevice();
  auto beat = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(device);
  auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(*device->_token, 202);
  // Asked for while the first connection is under way: made once, not again
  // when the broker accepts that connection.
  beat->start(nullptr);
  // The 150 s limit does not end this listening during the test, since no virtual time is
  // advanced.
  listener->listen(150, [](const auto&) {});
  settle();
  const std::vector<std::pair<std::shared_ptr<FakeMqttClient>, std::string>> channels = {
      {clientOf(beat->clientId()), beat->topic()}, {clientOf(listener->clientId()), listener->topic()}};
  for (const auto& [client, topic] : channels) {
    SCOPED_TRACE(topic);
    // Asked for before the broker had accepted, yet listed once: the acceptance must not repeat a
    // subscription already made on that connection.
    EXPECT_EQ(client->subscriptions(), (std::vector<std::pair<std::string, int>>{{topic, 1}}));
    client->fireDisconnected();
    settle();
    client->fireConnection(0);
    settle();
    // A connection that was really lost is different: the subscription is made a second time, for
    // the same topic and QoS.
    EXPECT_EQ(client->subscriptions(), (std::vector<std::pair<std::string, int>>{{topic, 1}, {topic, 1}}));
  }
  // Closed, they ask for nothing more.
  beat->close();
  listener->close();
  settle();
  for (const auto& [client, topic] : channels) {
    // A success arriving after close() must not bring the subscription back, so the count stays at
    // two.
    client->fireConnection(0);
    settle();
    EXPECT_EQ(client->subscriptions().size(), 2u);
  }
}

// A message on a response topic that is not a reply leaves the request
// waiting for its reply, or for its time-out.
TEST_P(MqttChannelRulesTest, OnlyARealReplyCompletesARequest) {
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
  auto client = clientOf(util->clientId());
  settle();
  // Both passes use the same channel, so the second also shows that the first left nothing
  // waiting.
  for (const bool replied : {true, false}) {
    SCOPED_TRACE(replied ? "then the reply" : "then nothing");
    auto recorder = recorderFor(client);
    util->sendMessage("{}", recorder.callback());
    // Takes the newest subscription, since in the second pass the first pass's topic is still
    // listed before it.
    const std::string topic = client->subscriptions().back().first;
    client->fireMessage(topic, "not JSON");
    // Valid JSON with a stream in it, but its errorcode is text instead of a number, so it does
    // not count as a reply.
    client->fireMessage(topic, R"({"streams":[{"id":200,"errorcode":"0"}]})");
    settle();
    EXPECT_TRUE(recorder.results.empty());
    EXPECT_EQ(util->pendingRequests(), 1u);
    if (replied) client->fireMessage(topic, reply(200));
    settle();
    // In the first pass this shows that the time-out adds nothing after the reply. In the second
    // pass it is the time-out that completes the request, so firstId() gives -1.
    loop_->advance(20'000);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.firstId(0), replied ? 200 : -1);
  }
}

TEST_P(MqttChannelRulesTest, CallbacksMayCallBackIntoTheirChannel) {
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(newDevice());
  auto client = clientOf(util->clientId());
  settle();
  std::vector<std::string> heard;
  // A reply's callback sends again; the time-out's callback closes.
  util->sendMessage("{}", [&](const auto& streams) {
    heard.push_back(streams ? "reply" : "none");
    util->sendMessage("{}", [&](const auto& again) {
      heard.push_back(again ? "reply" : "none");
      util->close();
    });
  });
  client->fireMessage(client->subscriptions().at(0).first, reply(200));
  settle();
  // The inner request gets no reply, so its 20 s limit ends it with no list: "none" after "reply".
  loop_->advance(20'000);
  settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"reply", "none"}));

  auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(MVNetUtil::newStringId(), 202);
  settle();
  int listened = 0;
  listener->listen(150, [&](const auto&) {
    ++listened;
    // After this call the channel is closing, so the listen() that follows cannot subscribe. It
    // answers before it returns, inside the callback that is still running.
    listener->close();
    listener->listen(150, [&](const auto&) { ++listened; });
  });
  loop_->advance(150'000);
  settle();
  EXPECT_EQ(listened, 2);  // the second listen found the channel closing and answered at once
}

TEST_P(MqttChannelRulesTest, ListenerTakesItsExactTopicOnlyAndCallsBackOnce) {
  const std::string token = MVNetUtil::newStringId();
  auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(token, 202);
  auto client = clientOf(listener->clientId());
  ASSERT_NE(client, nullptr);
  // The stream id stands in front of the id the helper makes for the token, so this listener's
  // client id differs from that of the request channel.
  EXPECT_EQ(listener->clientId(), "202" + MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(token));
  settle();
  auto recorder = recorderFor(client);
  listener->listen(150, recorder.callback());
  const std::string topic = "v1/feeds/" + token + "/streams/202";
  EXPECT_EQ(client->subscriptions(), (std::vector<std::pair<std::string, int>>{{topic, 1}}));

  // Three near misses: a stream id with a digit more, a further topic level, and the same stream
  // of another device.
  for (const std::string& miss : {topic + "0", topic + "/x", "v1/feeds/" + MVNetUtil::newStringId() + "/streams/202"}) {
    client->fireMessage(miss, reply(202));
  }
  settle();
  EXPECT_TRUE(recorder.results.empty());
  client->fireMessage(topic, reply(202));
  fireFromNetworkThread();
  // The message has reached the channel from the network thread, but its completion is waiting for
  // the main queue.
  EXPECT_TRUE(recorder.results.empty());
  loop_->advance(150'000);  // the message was queued first: the time-out finds it done
  settle();
  ASSERT_EQ(recorder.results.size(), 1u);
  EXPECT_EQ(recorder.firstId(0), 202);
  EXPECT_FALSE(recorder.insideHandler);
  EXPECT_FALSE(recorder.offMainQueue);
  EXPECT_EQ(client->unsubscriptions(), std::vector<std::string>{topic});
  // State 0 although the test never calls close(): a listener is done after its one answer.
  EXPECT_EQ(listener->connectionState(), 0);  // it closed itself
}

TEST_P(MqttChannelRulesTest, ListenerTimeOutAnswersEvenAfterCloseOrWhenGone) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "gone" : "closed");
    const std::string token = MVNetUtil::newStringId();
    auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(token, 403);
    settle();
    MqttChannelRecorder recorder;
    // Unlike a request, which close() completes, listening is answered by its time-out alone. Both
    // passes therefore expect silence until 60 s have passed.
    listener->listen(60, recorder.callback());
    if (destroy) {
      // With the listener destroyed, the pending time-out must carry the callback itself and not
      // rely on the object.
      listener.reset();
    } else {
      listener->close();
    }
    settle();
    EXPECT_TRUE(recorder.results.empty());
    loop_->advance(60'000);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].has_value());
  }
}

TEST_P(MqttChannelRulesTest, HeartBeatStartFollowsTheConnectionState) {
  auto device = newDevice();
  auto waiting = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(device);
  auto client = clientOf(waiting->clientId());
  EXPECT_EQ(waiting->clientId(), "beat" + MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(*device->_token));
  ASSERT_EQ(waiting->connectionState(), 2);
  MqttChannelRecorder started;
  waiting->start(started.codes());
  // Answered inside start() while the state is still 2: the subscription is handed to the client
  // without waiting for the connection.
  EXPECT_EQ(started.codeResults, std::vector<int32_t>{0});
  EXPECT_TRUE(waiting->started());
  // '#' matches all streams of the device, so the topics have to be sorted out on arrival; the
  // last test covers the rule for that.
  EXPECT_EQ(client->subscriptions(),
            (std::vector<std::pair<std::string, int>>{{"v1/feeds/" + *device->_token + "/streams/#", 1}}));

  // Affects the client made next; the first listener already has its own.
  factory_->setConnectResult(5);
  auto refused = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(newDevice());
  auto refusedClient = clientOf(refused->clientId());
  settle();
  ASSERT_EQ(refused->connectionState(), 0);
  MqttChannelRecorder failed;
  refused->start(failed.codes());
  EXPECT_EQ(failed.codeResults, std::vector<int32_t>{100});
  EXPECT_FALSE(refused->started());
  // One attempt at creation and one asked for by the failed start().
  EXPECT_EQ(refusedClient->connectCalls(), 2);
  EXPECT_TRUE(refusedClient->subscriptions().empty());
}

// Keeps what the listener hands over: the device once per delivery and one id per reading, so a
// test can check both the number of deliveries and their content.
class HeartBeatDelegate : public MVWiFiSocketOutletHeartBeatDataListenerDelegate {
 public:
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    devices.push_back(device);
    for (const auto& d : data) ids.push_back(d->_id);
  }
  std::vector<std::shared_ptr<MVWiFiSocketOutlet>> devices;
  std::vector<int32_t> ids;
};

TEST_P(MqttChannelRulesTest, HeartBeatReadingOnItsWayWhenClosedReachesNoOne) {
  auto device = newDevice();
  auto listener = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(device);
  auto client = clientOf(listener->clientId());
  auto delegate = std::make_shared<HeartBeatDelegate>();
  listener->setDelegate(delegate);
  settle();
  listener->start(nullptr);
  const std::string base = "v1/feeds/" + *device->_token + "/streams/";
  client->fireMessage(base + "1302", "{\"streams\":[{\"id\":1302,\"value\":1,\"at\":5}]}");
  settle();
  ASSERT_EQ(delegate->ids, std::vector<int32_t>{1302});
  EXPECT_EQ(delegate->devices.at(0), device);

  client->fireMessage(base + "1301", "{\"streams\":[{\"id\":1301,\"value\":1,\"at\":6}]}");
  // The reading has now left the client and waits on the main queue. close() comes in between, so
  // the listener has to check again at the moment of delivery, not just on arrival.
  fireFromNetworkThread();
  listener->close();
  loop_->runUntilIdle();
  EXPECT_EQ(delegate->ids, std::vector<int32_t>{1302});
  // Closing also lets go of the delegate, although the test still holds it.
  EXPECT_EQ(listener->delegate(), nullptr);
}

TEST(HeartBeatTopicRule, AcceptsOneDigitSegmentNamingAReadingStream) {
  const std::string base = "v1/feeds/tok/streams/";
  struct Case {
    std::string topic;
    bool accepted;
  };
  // Accepted are 1300 to 1304, 300 and 301; their neighbours 1299, 1305 and 302 mark the borders.
  // "13020" begins with an accepted id, and "+1302" and "-300" are forms a lenient number parser
  // would take. The twenty nines do not fit in 64 bits and must give false instead of wrapping
  // round or throwing.
  const std::vector<Case> cases = {
      {base + "1300", true},  {base + "1301", true},  {base + "1302", true},   {base + "1303", true},
      {base + "1304", true},  {base + "300", true},   {base + "301", true},    {base + "1305", false},
      {base + "1299", false}, {base + "302", false},  {base + "1302/x", false}, {base + "x/1302", false},
      {base, false},          {base + "+1302", false}, {base + "13020", false}, {base + "-300", false},
      {"v1/feeds/other/streams/1302", false},          {"v1/feeds/tok/streams1302", false},
      {base + "99999999999999999999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    // The rule is a static function of the two strings, so this test needs no fixture, client or
    // main queue.
    EXPECT_EQ(MVWiFiSocketOutletHeartBeatDataListener::acceptsTopic(base, c.topic), c.accepted);
  }
}

}  // namespace
