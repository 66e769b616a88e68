// SPDX-License-Identifier: GPL-3.0-or-later
// The request channel and the one-shot stream listener through a real broker
// to the simulated socket: request and response topics, replies out of order,
// late and second replies, close with requests waiting, connection results,
// the broker stopped and started again on the same port, and the provisioning
// record on the socket's MAC topic.
#include <regex>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/MqttChannelRecorder.h"
#include "socket/peer/SocketMqttPeerFixture.h"
#include "support/Loopback.h"

namespace socket_tests {
namespace {

// Tests the phone's request channel and the one-shot listener against a simulated socket on a real
// broker. Each test starts the socket, scripts the faults its next requests will meet, then sends
// payloads whose callbacks a recorder collects. Two kinds of time are in play: network round trips
// take real time and are waited for with waitFor, which also runs the main queue the callbacks
// arrive on, while time-outs pass only when the test advances the manual loop. A check that
// something did not happen therefore follows a later round trip, a drained queue or an advance of
// that clock.
class MqttChannelPeerTest : public SocketMqttPeerTest {
 protected:
  // The phone's channel to the simulated socket, connected.
  std::shared_ptr<MVWiFiSocketOutletMQTTUtil> connectedChannel() {
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(outlet());
    // State 1 is connected. This is an EXPECT because the ASSERT macros return without a value and
    // do not compile in a function that returns one.
    EXPECT_TRUE(waitFor([&] { return util->connectionState() == 1; }));
    return util;
  }
  // The count covers everything the simulated socket has received since it started, so a caller
  // that has already sent requests passes the old size plus one.
  bool waitForRequests(size_t n) {
    return waitFor([&] { return device_->received().size() >= n; });
  }
};

TEST_F(MqttChannelPeerTest, RepliesOutOfOrderCompleteTheirOwnRequests) {
  startSocket();
  SimSocketFault later;
  later.delivery = SimSocketFault::Delivery::AfterNext;
  // A fault applies to the next request the socket takes, so it has to be scripted before sending.
  // AfterNext keeps this reply back until the following request has been answered.
  device_->script(later);
  auto util = connectedChannel();
  MqttChannelRecorder recorder;
  util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
  // The first request has to be at the socket before the second goes out; otherwise the rename
  // could take the scripted fault and the replies would come in the plain order.
  ASSERT_TRUE(waitForRequests(1));
  util->sendMessage(payloads().setDeviceName("Kitchen"), recorder.callback());
  ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 2; }));

  // The rename's reply came first, then the device information's.
  EXPECT_EQ(recorder.firstId(0), 201);
  EXPECT_EQ(recorder.firstId(1), 200);
  EXPECT_EQ(device_->state().name, "Kitchen");
  // Each request has a topic of its own that ends in 32 hex digits, and its reply comes on the
  // matching response topic. That id is what ties a reply to its request when the order is
  // reversed, so two equal topics would break the pairing.
  const auto topics = sim_->requestTopics();
  ASSERT_EQ(topics.size(), 2u);
  const std::regex requestTopic("v1/feeds/" + device_->token() + "/request/[0-9a-f]{32}");
  for (const auto& t : topics) EXPECT_TRUE(std::regex_match(t, requestTopic)) << t;
  EXPECT_NE(topics[0], topics[1]);
  EXPECT_EQ(device_->checkFailures(), std::vector<std::string>{});
  EXPECT_EQ(util->pendingRequests(), 0u);
}

TEST_F(MqttChannelPeerTest, DelayedReplyWithinTheTimeOutCompletesTheRequest) {
  startSocket();
  SimSocketFault slow;
  slow.delayMs = 19'000;
  device_->script(slow);
  auto util = connectedChannel();
  MqttChannelRecorder recorder;
  util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
  ASSERT_TRUE(waitForRequests(1));
  // The scripted delay is 19'000 ms, one second inside the 20'000 ms time-out. After 18'999 ms
  // nothing may have come; one more millisecond sends the reply, which still has to cross the
  // broker, hence the real wait that follows.
  loop_->advance(18'999);
  EXPECT_TRUE(recorder.results.empty());
  loop_->advance(1);
  ASSERT_TRUE(waitFor([&] { return !recorder.results.empty(); }));
  EXPECT_EQ(recorder.firstId(0), 200);
}

// Messages on a request's response topic that do not read as the socket's
// reply, each followed by the real reply (held by the socket until then) or
// by nothing: the request is completed by the reply, or by its time-out.
TEST_F(MqttChannelPeerTest, OnlyTheSocketsReplyCompletesARequest) {
  startSocket();
  auto util = connectedChannel();
  struct Case {
    const char* name;
    std::string payload;
    bool replied;
  };
  // The payloads go wrong at different depths: the text itself, the outer object, the list, its
  // entries, then single fields. For example, -1e20 is valid JSON but lies beyond even a 64-bit
  // integer, and the large case carries 2 << 20 = 2'097'152 characters in one value.
  const std::vector<Case> cases = {
      {"not JSON", "streams", true},
      {"JSON without streams", R"({"errorcode":0})", true},
      {"streams of the wrong type", R"({"streams":{"id":200}})", true},
      {"entries of the wrong type", R"({"streams":[200,"x"]})", true},
      {"a fraction", R"({"streams":[{"id":200,"errorcode":0.5}]})", true},
      {"a string number", R"({"streams":[{"id":"200","errorcode":0}]})", true},
      {"a number out of range", R"({"streams":[{"id":200,"errorcode":-1e20}]})", true},
      {"2 MiB", R"({"streams":[{"id":200,"value":")" + std::string(size_t{2} << 20, 'x') + R"("}]})", true},
      {"not JSON, then nothing", "streams", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimSocketFault held;
    held.delivery = SimSocketFault::Delivery::Hold;
    device_->script(held);
    MqttChannelRecorder recorder;
    // The cases share one socket and one channel, so the request is counted from the size before
    // it.
    const size_t before = device_->received().size();
    util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
    ASSERT_TRUE(waitForRequests(before + 1));
    std::string topic = sim_->requestTopics().back();
    // The 9 characters of "/request/" are swapped for "/response/" and the id behind them stays,
    // which gives the topic on which this one request waits for its reply.
    topic.replace(topic.find("/request/"), 9, "/response/");
    // The stray message has to go out before the held reply is released. The other way round the
    // reply would complete the request first, and the message would test nothing.
    sim_->publish(topic, c.payload);
    if (c.replied) {
      // The reply goes out after the message, on the same topic.
      sim_->releaseHeld();
      ASSERT_TRUE(waitFor([&] { return !recorder.results.empty(); }));
      EXPECT_EQ(recorder.firstId(0), 200);
      continue;
    }
    // A second request answered at once: its reply comes after the message.
    MqttChannelRecorder next;
    util->sendMessage(payloads().getSwicthStatus(), next.callback());
    ASSERT_TRUE(waitFor([&] { return !next.results.empty(); }));
    EXPECT_TRUE(recorder.results.empty());
    // No virtual time has passed since the request was sent, so this step reaches its 20'000 ms
    // time-out exactly. The result is an empty optional, the mark of a request without a reply.
    loop_->advance(20'000);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].has_value());
    // The held reply goes out although its request is over, so the simulated socket holds nothing
    // back when the next part starts.
    sim_->releaseHeld();
  }
  EXPECT_EQ(util->pendingRequests(), 0u);
  // An empty list is a reply: it completes its request (with no stream).
  SimSocketFault empty;
  empty.body = SimSocketFault::Body::EmptyStreams;
  device_->script(empty);
  MqttChannelRecorder recorder;
  util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
  ASSERT_TRUE(waitFor([&] { return !recorder.results.empty(); }));
  // The two outcomes differ: no value means that no reply came, while an empty list means that the
  // socket answered with no streams.
  ASSERT_TRUE(recorder.results[0].has_value());
  EXPECT_TRUE(recorder.results[0]->empty());
}

TEST_F(MqttChannelPeerTest, LateAndSecondRepliesAreIgnored) {
  startSocket();
  SimSocketFault held;
  held.delivery = SimSocketFault::Delivery::Hold;
  // Faults are used up in the order they were scripted: the first request is held, the second is
  // answered twice, and the third finds no fault left and gets a plain reply.
  device_->script(held);
  SimSocketFault twice;
  twice.delivery = SimSocketFault::Delivery::Twice;
  device_->script(twice);
  auto util = connectedChannel();

  MqttChannelRecorder late;
  util->sendMessage(payloads().getDeviceInfo(), late.callback());
  ASSERT_TRUE(waitForRequests(1));
  loop_->advance(20'000);
  ASSERT_EQ(late.results.size(), 1u);
  EXPECT_FALSE(late.results[0].has_value());
  sim_->releaseHeld();

  MqttChannelRecorder doubled;
  util->sendMessage(payloads().getSwicthStatus(), doubled.callback());
  ASSERT_TRUE(waitFor([&] { return doubled.results.size() == 1; }));
  EXPECT_EQ(doubled.firstId(0), 1302);
  // A third round trip lets the second copy of the reply arrive first.
  MqttChannelRecorder after;
  util->sendMessage(payloads().getAirCondState(), after.callback());
  ASSERT_TRUE(waitFor([&] { return after.results.size() == 1; }));
  EXPECT_EQ(after.firstId(0), 1201);
  // The counts are read again only now, after the third reply, when the late reply and the second
  // copy have had their chance to call back.
  EXPECT_EQ(late.results.size(), 1u);
  EXPECT_EQ(doubled.results.size(), 1u);
}

TEST_F(MqttChannelPeerTest, CloseAnswersEveryWaitingRequestOnceAndAClosingChannelAnswersAtOnce) {
  startSocket();
  for (int i = 0; i < 2; ++i) {
    SimSocketFault held;
    held.delivery = SimSocketFault::Delivery::Hold;
    device_->script(held);
  }
  auto util = connectedChannel();
  MqttChannelRecorder recorder;
  util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
  util->sendLongMessage(payloads().learnIR(), recorder.callback());
  // Both requests have to reach the socket before the close. That makes them waiting requests, and
  // it fixes the count of 2 which the last check compares with.
  ASSERT_TRUE(waitForRequests(2));

  util->close();
  MqttChannelRecorder closing;
  util->sendMessage(payloads().getDeviceInfo(), closing.callback());
  ASSERT_EQ(closing.results.size(), 1u);  // before the call returned
  EXPECT_FALSE(closing.results[0].has_value());

  ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 2 && util->connectionState() == 0; }));
  EXPECT_FALSE(recorder.results[0].has_value());
  EXPECT_FALSE(recorder.results[1].has_value());
  sim_->releaseHeld();
  // A minute of virtual time is well past the 20'000 ms of a plain request. Neither a leftover
  // timer nor the replies just released may call a callback that close has already answered.
  loop_->advance(60'000);
  EXPECT_EQ(recorder.results.size(), 2u);
  EXPECT_EQ(device_->received().size(), 2u);  // nothing went out after close
}

TEST_F(MqttChannelPeerTest, ConnectionResultAcceptedOrRefused) {
  startSocket();
  struct Case {
    const char* name;
    bool reachable;
    int32_t code;
    int32_t state;
  };
  for (const Case& c : {Case{"broker", true, 0, 1}, Case{"closed port", false, 100, 0}}) {
    SCOPED_TRACE(c.name);
    // The address has to be set before the channel is made, because a channel starts to connect
    // when it is created: connectedChannel never calls connect and still reaches state 1.
    pointAtBroker(c.reachable ? broker_->port() : testing_support::unusedLoopbackPort());
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(outlet());
    MqttChannelRecorder connected;
    util->connect(connected.codes());
    ASSERT_TRUE(waitFor([&] { return !connected.codeResults.empty(); }));
    EXPECT_EQ(connected.codeResults.front(), c.code);
    EXPECT_EQ(util->connectionState(), c.state);
    util->close();
    MVWiFiSocketOutletHelper::resetForTesting();  // the next case gets fresh client ids
  }
}

TEST_F(MqttChannelPeerTest, BrokerBackOnTheSamePortReconnectsAndCallsTheHandlerAgain) {
  startSocket();
  auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(outlet());
  MqttChannelRecorder connected;
  util->connect(connected.codes());
  ASSERT_TRUE(waitFor([&] { return util->connectionState() == 1 && !connected.codeResults.empty(); }));
  // The handler stays registered after its first call, so the calls made so far are the baseline,
  // and the wait after the restart looks for one beyond them.
  const size_t before = connected.codeResults.size();

  // The stop also cuts the simulated socket's own connection. That is why the test waits for
  // sim_->ready() before its request: one published before the socket has subscribed again would
  // find nobody listening.
  broker_->stop();
  ASSERT_EQ(broker_->start(), "");
  ASSERT_TRUE(waitFor([&] { return connected.codeResults.size() > before; }));
  EXPECT_EQ(connected.codeResults.back(), 0);
  EXPECT_EQ(util->connectionState(), 1);

  // Both sides are back: a request goes through.
  ASSERT_TRUE(waitFor([&] { return sim_->ready(); }));
  MqttChannelRecorder recorder;
  util->sendMessage(payloads().getDeviceInfo(), recorder.callback());
  ASSERT_TRUE(waitFor([&] { return !recorder.results.empty(); }));
  EXPECT_EQ(recorder.firstId(0), 200);
}

TEST_F(MqttChannelPeerTest, UpgradeFinishListenerTakesOnlyItsExactTopicOnce) {
  startSocket();
  auto util = connectedChannel();
  MqttChannelRecorder accepted;
  util->sendMessage(payloads().upgradeFirmware("http://127.0.0.1/fw.bin", "13"), accepted.callback());
  ASSERT_TRUE(waitFor([&] { return !accepted.results.empty(); }));
  ASSERT_EQ(sim_->pendingUpgradeFinishes(), 1u);

  auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(device_->token(), 202);
  ASSERT_TRUE(waitFor([&] { return listener->connectionState() == 1; }));
  MqttChannelRecorder finished;
  listener->listen(150, finished.callback());
  // Being connected is not enough. Until the broker has confirmed the subscription, a published
  // finish may pass the listener by, and the test would fail by chance.
  ASSERT_TRUE(waitForSubscriptions(listener->clientId()));

  // Near misses first, each with an errorcode the real finish lacks.
  const std::string topic = device_->streamTopic(202);
  // The near misses carry errorcode 7 and the real finish carries 0. A listener that took one of
  // them would finish with 7, so the errorcode check below shows which message was taken.
  const std::string miss = SimSocketDevice::upgradeFinishPayload(7);
  // The three topics differ in one way each: a longer stream number (2020 for 202), one more
  // level, and another socket's token.
  sim_->publish(topic + "0", miss);
  sim_->publish(topic + "/x", miss);
  sim_->publish("v1/feeds/" + MVNetUtil::newStringId() + "/streams/202", miss);
  sim_->finishUpgrade();
  ASSERT_TRUE(waitFor([&] { return !finished.results.empty(); }));
  ASSERT_TRUE(finished.results[0].has_value());
  ASSERT_EQ(finished.results[0]->size(), 1u);
  EXPECT_EQ(finished.results[0]->front()->_id, 202);
  EXPECT_EQ(finished.results[0]->front()->_errorcode, 0);

  // The time-out that races it finds the listener done.
  loop_->advance(150'000);
  EXPECT_EQ(finished.results.size(), 1u);
  EXPECT_TRUE(waitFor([&] { return listener->connectionState() == 0; }));
}

TEST_F(MqttChannelPeerTest, ListenerTimedOutIgnoresALaterFinish) {
  startSocket();
  auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(device_->token(), 202);
  ASSERT_TRUE(waitFor([&] { return listener->connectionState() == 1; }));
  MqttChannelRecorder finished;
  listener->listen(150, finished.callback());
  ASSERT_TRUE(waitForSubscriptions(listener->clientId()));
  loop_->advance(150'000);
  ASSERT_EQ(finished.results.size(), 1u);
  EXPECT_FALSE(finished.results[0].has_value());

  sim_->publish(device_->streamTopic(202), SimSocketDevice::upgradeFinishPayload(0));
  ASSERT_TRUE(waitFor([&] { return listener->connectionState() == 0; }));
  // Draining the queue gives a callback posted by the late finish the chance to run before the
  // calls are counted.
  loop_->runUntilIdle();
  EXPECT_EQ(finished.results.size(), 1u);
}

TEST_F(MqttChannelPeerTest, ProvisioningRecordArrivesOnTheMacTopicAsObjectOrText) {
  startSocket();
  const std::string mac = device_->state().mac;
  for (const bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "text" : "object");
    auto listener = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(mac, 403);
    EXPECT_EQ(listener->topic(), "v1/feeds/" + mac + "/streams/403");
    ASSERT_TRUE(waitFor([&] { return listener->connectionState() == 1; }));
    MqttChannelRecorder joined;
    listener->listen(60, joined.callback());
    // Both rounds listen on the same MAC and stream, so their listeners share a client id and its
    // confirmed subscriptions add up: 1 for the first round, 2 for the second. Waiting for 1 again
    // would succeed before the second listener has subscribed.
    ASSERT_TRUE(waitForSubscriptions(listener->clientId(), asText ? 2 : 1));
    sim_->publishProvisioning(asText);
    ASSERT_TRUE(waitFor([&] { return !joined.results.empty(); }));
    ASSERT_EQ(joined.firstId(0), 403);
    const auto& value = joined.results[0]->front()->_value;
    ASSERT_TRUE(value.has_value());
    // In the text form the value is a JSON string that holds the record, so it is parsed once
    // more; in the object form it is the record itself.
    const Json record = asText ? Json::parse(value->get<std::string>()) : *value;
    EXPECT_EQ(record.value("token", ""), device_->token());
    EXPECT_EQ(record.value("mac", ""), mac);
  }
}

}  // namespace
}  // namespace socket_tests
