// SPDX-License-Identifier: GPL-3.0-or-later
// The socket services, local (CoAP) and through the broker (MQTT), against
// one simulated socket that listens on both: what the socket receives for
// each operation, the code and record each reply gives, the time-outs on
// virtual time, the firmware upgrade and its finish, and the emitter side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SocketMqttPeerFixture.h"
#include "emitters/MVIrSender.h"
#include "model/MVAirRemoteState.h"
#include "model/MVInfrared.h"
#include "platform/Base64.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"
#include "socket/MVWiFiSocketOutletServiceCoAP.h"
#include "socket/MVWiFiSocketOutletServiceMQTT.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "socket/sim/SimSocketCoap.h"
#include "store/MVAirRemoteStateManager.h"
#include "support/Loopback.h"
#include "socket/SocketTaskCodes.h"

namespace socket_service_peer {

using socket_tests::SocketMqttPeerTest;

using Transport = MVWiFiSocketOutletHelper::Transport;
using socket_test_codes::codeBlob;
using socket_test_codes::durationStep;
using socket_test_codes::sleepPoint;

// Runs the socket's services over CoAP and over the broker against one simulated device that both
// reach. Most tests loop over the two transports: they script a fault if needed, start an
// operation with an Outcome as its completion, wait in real time for the request or the reply, and
// advance the virtual clock for time-outs. A table of operations gives the request and the result
// expected for each, and two tests walk through it. The device is shared, so state, scripted
// faults and received requests carry over from one transport to the next, and counts are taken
// relative to a value read before.
const char* nameOf(Transport transport) { return transport == Transport::CoAP ? "CoAP" : "MQTT"; }

// What the completions of one operation brought: each call's code, and a
// short account of the record of the first.
struct Outcome {
  // Every call adds a code, so a completion that runs twice shows up as a second entry.
  std::vector<int32_t> codes;
  std::string record;
  // Taken from the main queue's clock, which is virtual here, so time-outs can be compared to the
  // millisecond.
  Date at;
  bool done() const { return !codes.empty(); }
  void note(int32_t code, std::string summary = {}) {
    if (codes.empty()) {
      record = std::move(summary);
      at = platform::mainQueue().now();
    }
    codes.push_back(code);
  }
  // The callback points at this Outcome, which therefore has to live until the request has ended.
  MVWiFiSocketOutletService::CodeCallback code() {
    return [this](int32_t c) { note(c); };
  }
};

template <typename T>
std::string count(const std::optional<std::vector<std::shared_ptr<T>>>& list) {
  // A missing list gives "none" and an empty one gives "0", so the two cannot be confused in a
  // record.
  return list ? std::to_string(list->size()) : "none";
}

// One operation of the service interface.
struct Operation {
  const char* name;
  int32_t stream;  // the first stream the socket receives
  bool read;       // sent with "method" 1 (writes carry none)
  // The tests advance the clock by this value, once to show that nothing is left after a reply and
  // once to reach the time-out itself.
  int32_t timeoutSeconds;
  // The value of the first stream, when the operation sends one.
  std::optional<Json> value;
  std::function<void(MVWiFiSocketOutletService&, Outcome&)> start;
  // The record the simulated socket's reply gives.
  std::string record;
};

// The list holds the same task twice, so that reading it back gives a count of 2.
MVWiFiSocketOutletTimerTaskList timerTasks() {
  auto task = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Json::parse(R"({"type":1,"enable":1,"id_seq":1500000000,"at":3600,"action":{"id":1302,"value":1}})"));
  return {task, task};
}

std::shared_ptr<MVWiFiSocketOutletConstTemp> constTemp() {
  auto task = std::make_shared<MVWiFiSocketOutletConstTemp>();
  task->_enable = 1;
  task->_durations = {{durationStep(codeBlob(), Bytes(19, 3), 900)}};
  return task;
}

// One curve with two points. The read-back counts the points of the first curve, hence the "2" in
// the table.
MVWiFiSocketOutletSleepCurveList sleepCurves() {
  auto curve = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  curve->_enable = 1;
  curve->_timers = {{sleepPoint(1800, codeBlob(), Bytes(19, 3)), sleepPoint(3600, codeBlob(), Bytes(19, 4))}};
  return {curve};
}

// SetUp also stores this state in the simulated socket, which is why reading the air conditioner's
// state gives 27.
std::shared_ptr<MVAirRemoteState> warmState() {
  auto state = std::make_shared<MVAirRemoteState>();
  state->_power = 1;
  state->_temp = 27;
  return state;
}

// A value with every infrared payload ("wave") replaced by whether it is
// there: the socket payload is scrambled afresh each time it is made.
Json withoutWaves(Json value) {
  // For example, {"wave":"abc","n":1} becomes {"wave":true,"n":1}. A wave that is not a string
  // turns into false and a missing one stays missing, so a comparison still notices both.
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) member = key == "wave" ? Json(member.is_string()) : withoutWaves(member);
  } else if (value.is_array()) {
    for (auto& member : value) member = withoutWaves(member);
  }
  return value;
}

// The value a builder puts in its first stream.
Json valueOf(const std::string& payload) { return withoutWaves(Json::parse(payload)["streams"][0]["value"]); }

// The order of the rows is part of the test. A read returns what the write before it stored in the
// simulated socket: getTimerTask finds the 2 tasks of addTimerTask, and the thermostat and sleep
// curve reads work the same way. Moving a read above its write changes the record it should give.
std::vector<Operation> operations() {
  using S = MVWiFiSocketOutletService;
  const MVWiFiSocketOutletPayloadUtil builder(std::string("user-token"));
  return {
      {"getDeviceInfo", 200, false, 20, std::nullopt,
       [](S& s, Outcome& o) {
         s.getDeviceInfo([&o](int32_t c, auto info) { o.note(c, info ? info->_name.value_or("-") : "none"); });
       },
       "Morvek智能遥控插座"},
      {"setDeviceName", 201, false, 20, Json("Desk"),
       [](S& s, Outcome& o) { s.setDeviceName(std::string("Desk"), o.code()); }, ""},
      {"setMainAccount", 1100, false, 20, Json("user-a"),
       [](S& s, Outcome& o) { s.setMainAccount(std::string("user-a"), o.code()); }, ""},
      {"deleteMainAccount", 1101, false, 20, Json("user-a"),
       [](S& s, Outcome& o) { s.deleteMainAccount(std::string("user-a"), o.code()); }, ""},
      {"addAccount", 1102, false, 20, Json{{"user_token", "user-b"}, {"group", 2}},
       [](S& s, Outcome& o) { s.addAccount(std::string("user-b"), 2, o.code()); }, ""},
      {"deleteAccount", 1103, false, 20, Json("user-b"),
       [](S& s, Outcome& o) { s.deleteAccount(std::string("user-b"), o.code()); }, ""},
      {"addTimerTask", 210, false, 15, valueOf(builder.addTimerTask(timerTasks())),
       [](S& s, Outcome& o) { s.addTimerTask(timerTasks(), o.code()); }, ""},
      {"getTimerTask", 210, true, 15, std::nullopt,
       [](S& s, Outcome& o) { s.getTimerTask([&o](int32_t c, const auto& tasks) { o.note(c, count(tasks)); }); },
       "2"},
      {"setConstTemp", 1200, false, 20, valueOf(builder.setConstTemp(constTemp())),
       [](S& s, Outcome& o) { s.setConstTemp(constTemp(), o.code()); }, ""},
      {"getConstTemp", 1200, true, 20, std::nullopt,
       [](S& s, Outcome& o) {
         s.getConstTemp([&o](int32_t c, auto task) { o.note(c, task ? count(task->_durations) : "none"); });
       },
       "1"},
      {"addSleepCurve", 1203, false, 20, valueOf(builder.addSleepCurve(sleepCurves())),
       [](S& s, Outcome& o) { s.addSleepCurve(sleepCurves(), o.code()); }, ""},
      {"getSleepCurve", 1203, true, 20, std::nullopt,
       [](S& s, Outcome& o) {
         s.getSleepCurve([&o](int32_t c, const auto& curves) {
           // The list is checked for being empty before front() is used on it, as front() on an
           // empty vector is undefined.
           o.note(c, curves && !curves->empty() ? count(curves->front()->_timers) : "none");
         });
       },
       "2"},
      {"getAirCondState", 1201, true, 20, std::nullopt,
       [](S& s, Outcome& o) {
         s.getAirCondState([&o](int32_t c, auto state) { o.note(c, state ? std::to_string(state->_temp) : "none"); });
       },
       "27"},
      {"sendIR with a state", 1202, false, 20, valueOf(*builder.sendIR(38000, codeBlob(), warmState())),
       [](S& s, Outcome& o) {
         // Sending has two results: the returned value says at once whether the code was accepted,
         // and the completion later brings the reply's code. A plain send hands no signal to the
         // completion, so the record stays empty.
         EXPECT_EQ(s.sendIR(38000, codeBlob(), warmState(),
                            [&o](std::shared_ptr<MVIrData> signal, int c) { o.note(c, signal ? "signal" : ""); }),
                   MVIrDevice::kOk);
       },
       ""},
      {"learnIR for 10 s", 1204, false, 60, std::nullopt,
       [](S& s, Outcome& o) {
         // The 10 is the learning time passed to the call. The request is given 60 s, far more
         // than that, and the reply brings a signal whose frequency is the record.
         EXPECT_EQ(s.learnIR(10,
                             [&o](std::shared_ptr<MVIrData> signal, int c) {
                               o.note(c, signal ? std::to_string(signal->_freq) : "none");
                             }),
                   MVIrDevice::kOk);
       },
       "38000"},
      {"setSwicth", 1302, false, 20, Json(1), [](S& s, Outcome& o) { s.setSwicth(1302, 1, o.code()); }, ""},
      {"getSwicthStatus", 1302, true, 20, std::nullopt,
       [](S& s, Outcome& o) {
         // The four fields are joined as text: 1101 reads power 1, after the setSwicth row has
         // sent 1, then usb 1 from SetUp, repeat 0 and wifi 1.
         s.getSwicthStatus([&o](int32_t c, auto st) {
           o.note(c, st ? std::to_string(st->_power) + std::to_string(st->_usb) + std::to_string(st->_repeat) +
                              std::to_string(st->_wifi)
                        : "none");
         });
       },
       "1101"},
      {"setTempThreshold", 1205, false, 20, Json(30),
       [](S& s, Outcome& o) { s.setTempThreshold(30, o.code()); }, ""},
  };
}

class SocketServicePeerTest : public SocketMqttPeerTest {
 protected:
  void SetUp() override {
    SocketMqttPeerTest::SetUp();
    if (HasFatalFailure()) return;
    // The services add the state of the remote on screen to the codes they send, so a remote left
    // over from an earlier test would change what the socket receives.
    MVAirRemoteStateManager::resetForTesting();
    startSocket();
    device_->edit([](SimSocketState& s) {
      s.usb = 1;
      s.airState = warmState()->toSocketOutletPacket();
    });
    // The CoAP server fronts the same device as the broker side. A change made over one transport
    // is visible over the other, and one list of received requests covers both.
    coap_ = std::make_unique<SimSocketCoap>(*device_, "127.0.0.1");
    ASSERT_TRUE(coap_->ready());
    // The current endpoints are extended, not replaced, because they already hold the broker's
    // address from the base SetUp.
    SocketEndpoints endpoints = SocketEndpoints::current();
    endpoints.coapPort = coap_->port();
    SocketEndpoints::setCurrent(endpoints);
  }
  void TearDown() override {
    // The services are released while the broker settings and the main queue still exist, and the
    // queue is then run to finish their closing.
    services_.clear();
    loop_->runUntilIdle();
    coap_.reset();
    MVAirRemoteStateManager::resetForTesting();
    SocketMqttPeerTest::TearDown();
  }

  std::shared_ptr<MVWiFiSocketOutlet> socketRecord() const {
    // The token alone is enough to reach the socket through the broker; the CoAP service also
    // needs its address.
    auto record = outlet();
    record->_ip = coap_->address();
    return record;
  }

  // A new service of the transport; the broker one once the broker has accepted it.
  std::shared_ptr<MVWiFiSocketOutletStreamsService> service(
      Transport transport, const std::optional<std::string>& userToken = std::string("user-token")) {
    std::shared_ptr<MVWiFiSocketOutletStreamsService> made;
    if (transport == Transport::CoAP) {
      made = MVWiFiSocketOutletServiceCoAP::initWithUser(userToken, socketRecord());
    } else {
      made = MVWiFiSocketOutletServiceMQTT::initWithUser(userToken, socketRecord());
      // Only the broker service has a connection to wait for; the CoAP one counts as connected
      // from the start. Without the wait, a request could meet a service that is still connecting.
      EXPECT_TRUE(waitFor([&] { return made->isConnected(); })) << "the broker did not accept the service";
    }
    // The fixture keeps a reference, so a service lives until TearDown even when the test lets go
    // of its own inside a loop.
    services_.push_back(made);
    return made;
  }

  // The socket's next request of `stream` fails with `errorcode`.
  void refuse(int32_t stream, int32_t errorcode) {
    SimSocketFault fault;
    fault.errorcodes = {{stream, errorcode}};
    device_->script(fault);
  }
  // The socket's next request goes unanswered.
  void answerNothing() {
    // This covers a single request. A read that goes over CoAP and then through the broker makes
    // two, so its test calls this twice.
    SimSocketFault fault;
    fault.delivery = SimSocketFault::Delivery::Silent;
    device_->script(fault);
  }

  // Requests the socket has received over the transport. The CoAP front end
  // wakes the main queue as a message arrives, before the device has read it,
  // so CoAP requests are counted as messages.
  size_t sentCount(Transport transport) const {
    return transport == Transport::CoAP ? coap_->messageCount() : device_->received().size();
  }
  // The request the socket received over the transport after the first `before`.
  Json requestAfter(Transport transport, size_t before) {
    EXPECT_TRUE(waitFor([&] { return sentCount(transport) > before; }));
    // A request that never came gives a null value, so the caller's check fails without reading
    // past the end of the list.
    if (sentCount(transport) <= before) return Json();
    return Json::parse(transport == Transport::CoAP ? coap_->messages()[before].payload
                                                    : device_->received()[before].text);
  }

  // The broker client id of the socket's upgrade waits.
  std::string upgradeListenerId() const {
    // The id is the stream number followed directly by the socket's own client id, so upgrade
    // waits on the same socket share one id.
    return std::to_string(MVWiFiSocketOutletService::kUpgradeStream) +
           MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(device_->token());
  }
  // Confirmed subscriptions of the upgrade waits so far.
  int upgradeSubscriptions() const { return watch_->acknowledged(upgradeListenerId()); }
  // Waits until a new upgrade wait listens on the broker.
  bool upgradeWaitListens(int subscriptionsBefore) {
    // Confirmed subscriptions under the shared id only add up, so the caller reads the count
    // before it starts the upgrade. Reading it afterwards could already include the new one, and
    // the wait would then run out.
    return waitForSubscriptions(upgradeListenerId(), subscriptionsBefore + 1);
  }
  void publishUpgradeFinish(int32_t code) {
    sim_->publish(device_->streamTopic(MVWiFiSocketOutletService::kUpgradeStream),
                  SimSocketDevice::upgradeFinishPayload(code));
  }
  int64_t msSince(Date start) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(loop_->now() - start).count();
  }

  std::unique_ptr<SimSocketCoap> coap_;
  std::vector<std::shared_ptr<MVWiFiSocketOutletStreamsService>> services_;
};

constexpr Transport kTransports[] = {Transport::CoAP, Transport::MQTT};

// Reads whose answers carry codes: the local service hands them to the
// broker when the CoAP answer does not come, or comes cut.
bool readsCodes(Transport transport, const Operation& op) {
  // These are the reads of the thermostat (1200) and the sleep curve (1203). A write on the same
  // streams does not count, and neither does a read that is already on the broker.
  return transport == Transport::CoAP && op.read && (op.stream == 1200 || op.stream == 1203);
}

TEST_F(SocketServicePeerTest, EachOperationSendsItsStreamAndReadsTheReply) {
  for (Transport transport : kTransports) {
    auto svc = service(transport);
    // The round over CoAP leaves the socket named "Desk". The name is put back so that
    // getDeviceInfo, the first row, gives the same record in the second round.
    device_->edit([](SimSocketState& s) { s.name = "MorVek Socket"; });
    for (const Operation& op : operations()) {
      SCOPED_TRACE(std::string(nameOf(transport)) + " " + op.name);
      const Transport wire = transport;
      const size_t before = sentCount(wire);
      Outcome outcome;
      op.start(*svc, outcome);
      ASSERT_TRUE(waitFor([&] { return outcome.done(); }));

      const Json request = requestAfter(wire, before);
      EXPECT_EQ(request.value("user_token", Json()), "user-token");
      const Json& stream = request["streams"][0];
      EXPECT_EQ(stream["id"], op.stream);
      // A stream without "method" yields a null value here, so this also checks that writes leave
      // the field out.
      EXPECT_EQ(stream.value("method", Json()), op.read ? Json(1) : Json()) << stream.dump();
      if (op.value) {
        // The expected value had its waves replaced when the table was built, so the received one
        // gets the same treatment before they are compared.
        EXPECT_EQ(withoutWaves(stream.value("value", Json())), *op.value);
      }
      EXPECT_EQ(outcome.codes, std::vector<int32_t>{0});
      EXPECT_EQ(outcome.record, op.record);

      // The whole time-out passes after the reply, for example 15 s = 15'000 ms for the timer
      // tasks. A timer that was not cancelled would add a second code.
      loop_->advance(op.timeoutSeconds * 1000);
      EXPECT_EQ(outcome.codes.size(), 1u) << "the time-out finds nothing left";
    }
  }
  // Checked once at the end, because the simulated socket gathers its complaints about requests
  // over both rounds.
  EXPECT_EQ(device_->checkFailures(), std::vector<std::string>{});
}

TEST_F(SocketServicePeerTest, WithoutAReplyEachOperationEndsWithMinusOneAtItsTimeOut) {
  // The socket's broker service, connected before the reads that fall back
  // to it hand it their second half.
  auto broker = MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(std::string("user-token"), socketRecord());
  // The connection is made in real time beforehand. When the clock then jumps to the fallback, the
  // second request can go out at once and not wait for a connection.
  ASSERT_TRUE(waitFor([&] { return broker->isConnected(); }));
  for (Transport transport : kTransports) {
    auto svc = service(transport);
    for (const Operation& op : operations()) {
      SCOPED_TRACE(std::string(nameOf(transport)) + " " + op.name);
      const bool fallsBack = readsCodes(transport, op);
      answerNothing();
      // A read that falls back asks twice, and the device takes one scripted fault per request, so
      // the broker's request needs a silent answer too.
      if (fallsBack) answerNothing();
      const Transport wire = transport;
      const size_t before = sentCount(wire);
      const size_t receivedBefore = device_->received().size();
      Outcome outcome;
      op.start(*svc, outcome);
      // The request has to arrive before the clock moves. Otherwise the time-out could come first,
      // and the scripted fault would be left for the next row.
      ASSERT_TRUE(requestAfter(wire, before).is_object());

      if (fallsBack) {
        // Half the time on CoAP, the rest on the broker.
        loop_->advance(op.timeoutSeconds * 500);
        // At 20 x 500 = 10'000 ms, half of the 20 s, the read moves to the broker without telling
        // the caller anything.
        EXPECT_FALSE(outcome.done());
        ASSERT_TRUE(waitFor([&] { return device_->received().size() >= receivedBefore + 2; }))
            << "the broker did not carry the read";
        EXPECT_EQ(Json::parse(device_->received()[receivedBefore + 1].text)["streams"][0]["id"], op.stream);
        // The two halves share one time-out: 10'000 + 9'999 ms leaves one millisecond, so the
        // caller waits 20 s in total and not 20 s for each transport.
        loop_->advance(op.timeoutSeconds * 500 - 1);
      } else {
        // For a 20 s operation this is 19'999 ms; the last millisecond follows on its own so that
        // the exact moment is checked.
        loop_->advance(op.timeoutSeconds * 1000 - 1);
      }
      EXPECT_FALSE(outcome.done()) << "not a moment early";
      loop_->advance(1);
      // A change that went out has the code of how it went (the socket may
      // still take it, or may have taken it); a read, and a code sent to be
      // emitted, have -1.
      const bool change = op.record.empty() && std::string(op.name).rfind("sendIR", 0) != 0;
      // Changes are told apart by their empty record in the table. Sending a code has an empty
      // record as well, hence the test on its name.
      const int32_t expected = !change                        ? -1
                               : transport == Transport::CoAP ? MVWiFiSocketOutletResponseUtil::kUnansweredLocal
                                                              : MVWiFiSocketOutletResponseUtil::kUnanswered;
      EXPECT_EQ(outcome.codes, std::vector<int32_t>{expected});
      EXPECT_EQ(outcome.record, op.record.empty() ? "" : "none") << "no record without a reply";
    }
  }
}

// A night of five codes as long as an air conditioner's (two frames of
// about 140 runs each) is more than one CoAP message carries: the local
// service hands it to the broker, and the socket keeps it and reads it back.
TEST_F(SocketServicePeerTest, ASleepCurveLongerThanOneCoapMessageReachesTheSocketThroughTheBroker) {
  // The runs repeat in groups of six: 0xA3 at even places, with 0x69, 0x23 and 0x23 between them.
  // 280 of them stand for the two frames of 140.
  Bytes runs;
  for (int i = 0; i < 280; ++i) runs.push_back(i % 2 == 0 ? 0xA3 : (i % 6 == 1 ? 0x69 : 0x23));
  const Bytes longCode = MorvekDevUtil::cipher().blobEncrypt(runs).value_or(Bytes());
  // A failed encryption gives an empty code through value_or. The test stops here, because a curve
  // of empty codes would be short and would not need the broker.
  ASSERT_FALSE(longCode.empty());
  auto curve = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  curve->_enable = 1;
  // The timers are an optional list, so the list has to be created before points can be added to
  // it.
  curve->_timers.emplace();
  // The points lie half an hour apart: 1800, 3600 and so on up to 9000 seconds.
  for (int i = 0; i < 5; ++i) curve->_timers->push_back(sleepPoint(1800 * (i + 1), longCode, Bytes(19, 3)));
  const MVWiFiSocketOutletPayloadUtil builder(std::string("user-token"));
  // This is the condition the whole test rests on. A smaller payload would fit into one CoAP
  // message and the broker would not be used.
  ASSERT_GT(builder.addSleepCurve({curve}).size(), MVWiFiSocketOutletServiceCoAP::kLargestPayload);

  auto svc = service(Transport::CoAP);
  const auto& brokers = MVWiFiSocketOutletHelper::sharedInstance()->mqttClients();
  const size_t coapBefore = coap_->messageCount();
  Outcome set;
  svc->addSleepCurve({curve}, set.code());
  ASSERT_TRUE(waitFor([&] { return set.done(); }));
  EXPECT_EQ(set.codes, std::vector<int32_t>{0});
  // The device's own state is read, which shows that the curve arrived whole and not merely that a
  // code 0 came back.
  const Json kept = device_->state().sleepCurves;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["timers"].size(), 5u);
  EXPECT_EQ(coap_->messageCount(), coapBefore) << "the curve went over CoAP";
  loop_->runUntilIdle();
  EXPECT_EQ(brokers.count(device_->token()), 0u) << "the broker service made for the curve was kept";

  // Its answer is more than one CoAP message carries: the read asks over
  // CoAP, and the broker brings the answer whole.
  Outcome read;
  svc->getSleepCurve([&read](int32_t c, const auto& curves) {
    read.note(c, curves && !curves->empty() ? count(curves->front()->_timers) : "none");
  });
  ASSERT_TRUE(waitFor([&] { return read.done(); }));
  EXPECT_EQ(read.codes, std::vector<int32_t>{0});
  EXPECT_EQ(read.record, "5");
  // One more message than before: the set added none, and the read tried CoAP once before the
  // broker took over.
  EXPECT_EQ(coap_->messageCount(), coapBefore + 1) << "the read asked over CoAP first";
  loop_->runUntilIdle();
  EXPECT_EQ(brokers.count(device_->token()), 0u) << "the broker service made for the read was kept";
  EXPECT_EQ(device_->checkFailures(), std::vector<std::string>{});
}

// A socket on a network without the broker (no internet, the cloud down):
// the thermostat and a short sleep curve are set and read over CoAP alone.
TEST_F(SocketServicePeerTest, WithoutTheBrokerTheThermostatAndAShortCurveAreSetAndReadOverCoap) {
  SocketEndpoints endpoints = SocketEndpoints::current();
  // Nothing listens on this port, so an operation that relied on the broker could not succeed. The
  // port is changed before the service is made.
  endpoints.brokerPort = testing_support::unusedLoopbackPort();
  SocketEndpoints::setCurrent(endpoints);
  auto svc = service(Transport::CoAP);
  const size_t coapBefore = coap_->messageCount();

  Outcome setTask;
  svc->setConstTemp(constTemp(), setTask.code());
  ASSERT_TRUE(waitFor([&] { return setTask.done(); }));
  EXPECT_EQ(setTask.codes, std::vector<int32_t>{0});
  EXPECT_TRUE(device_->state().constTemp.has_value());

  Outcome readTask;
  svc->getConstTemp([&readTask](int32_t c, auto task) { readTask.note(c, task ? count(task->_durations) : "none"); });
  ASSERT_TRUE(waitFor([&] { return readTask.done(); }));
  EXPECT_EQ(readTask.codes, std::vector<int32_t>{0});
  EXPECT_EQ(readTask.record, "1");

  Outcome setCurve;
  svc->addSleepCurve(sleepCurves(), setCurve.code());
  ASSERT_TRUE(waitFor([&] { return setCurve.done(); }));
  EXPECT_EQ(setCurve.codes, std::vector<int32_t>{0});

  Outcome readCurve;
  svc->getSleepCurve([&readCurve](int32_t c, const auto& curves) {
    readCurve.note(c, curves && !curves->empty() ? count(curves->front()->_timers) : "none");
  });
  ASSERT_TRUE(waitFor([&] { return readCurve.done(); }));
  EXPECT_EQ(readCurve.codes, std::vector<int32_t>{0});
  EXPECT_EQ(readCurve.record, "2");

  // Two writes and two reads, with one CoAP message each. A fifth would mean that something was
  // sent again.
  EXPECT_EQ(coap_->messageCount(), coapBefore + 4);
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->mqttClients().count(device_->token()), 0u)
      << "a broker service was made for nothing";
  EXPECT_EQ(device_->checkFailures(), std::vector<std::string>{});
}

// The thermostat read over CoAP whose answer does not come, or comes cut:
// the broker carries it within the read's time-out.
TEST_F(SocketServicePeerTest, AThermostatReadWithoutAWholeCoapAnswerIsAnsweredThroughTheBroker) {
  struct Row {
    const char* name;
    SimSocketFault::Delivery delivery;
    SimSocketFault::Body body;
    int64_t waitMs;  // virtual time before the broker is asked
  };
  // Silence is only noticed after half of the read's 20 s, so the first row advances 10'000 ms. An
  // answer that cannot be read is noticed when it arrives, so the second row needs no virtual
  // time.
  const Row rows[] = {
      {"no answer", SimSocketFault::Delivery::Silent, SimSocketFault::Body::Reply, 10'000},
      {"a cut answer", SimSocketFault::Delivery::Answer, SimSocketFault::Body::NotJson, 0},
  };
  Outcome set;
  // The thermostat is stored first, without a fault, so that the later reads have something to
  // return.
  service(Transport::CoAP)->setConstTemp(constTemp(), set.code());
  ASSERT_TRUE(waitFor([&] { return set.done(); }));
  ASSERT_EQ(set.codes, std::vector<int32_t>{0});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto svc = service(Transport::CoAP);
    SimSocketFault fault;
    fault.stream = 1200;
    fault.delivery = row.delivery;
    fault.body = row.body;
    // The fault covers one request, the one over CoAP. The request through the broker finds no
    // fault left and gets the normal reply.
    device_->script(fault);
    const size_t coapBefore = coap_->messageCount();
    const size_t receivedBefore = device_->received().size();
    const Date start = loop_->now();
    Outcome read;
    svc->getConstTemp([&read](int32_t c, auto task) { read.note(c, task ? "task" : "none"); });
    // The clock may only move once the CoAP request has arrived; until then there is no unanswered
    // request to give up on.
    ASSERT_TRUE(waitFor([&] { return coap_->messageCount() > coapBefore; }));
    if (row.waitMs > 0) loop_->advance(row.waitMs);
    ASSERT_TRUE(waitFor([&] { return read.done(); }));
    EXPECT_EQ(read.codes, std::vector<int32_t>{0});
    EXPECT_EQ(read.record, "task");
    // Measured in virtual time: about 10'000 ms for the silent row and 0 for the cut one, both
    // within the single 20 s the caller was promised.
    EXPECT_LT(msSince(start), 20'000);
    EXPECT_EQ(device_->received().size(), receivedBefore + 2) << "one CoAP request, one through the broker";
    loop_->runUntilIdle();
    EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->mqttClients().count(device_->token()), 0u)
        << "the broker service made for the read was kept";
  }
}

// Two callers connecting one broker service while it connects each hear the
// result, and so does a read waiting for it when the registry reconnects the
// service meanwhile (a connect without a completion).
TEST_F(SocketServicePeerTest, EveryCallerConnectingTheBrokerServiceHearsTheResult) {
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  {
    SCOPED_TRACE("two callers");
    auto svc = registry->connectMQTT(std::string("user-token"), socketRecord());
    // The case needs a connection still in progress. On a service already connected, the two calls
    // would not have to share one attempt.
    ASSERT_FALSE(svc->isConnected());
    Outcome first;
    Outcome second;
    svc->connect(first.code());
    svc->connect(second.code());
    ASSERT_TRUE(waitFor([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.codes, std::vector<int32_t>{0});
    EXPECT_EQ(second.codes, std::vector<int32_t>{0});
    // The first half's service is closed and the queue drained, so the wait on the registry's map
    // in the second half sees the service made for the read.
    svc->close();
    loop_->runUntilIdle();
  }
  {
    SCOPED_TRACE("a read and the registry");
    auto svc = service(Transport::CoAP);
    SimSocketFault fault;
    fault.stream = 1203;
    fault.body = SimSocketFault::Body::NotJson;
    device_->script(fault);
    Outcome read;
    svc->getSleepCurve([&read](int32_t c, const auto& curves) { read.note(c, curves ? "curves" : "none"); });
    // The cut answer hands the read to a broker service that connects.
    ASSERT_TRUE(waitFor([&] { return registry->mqttClients().count(device_->token()) > 0; }));
    // The registry's call returns the service that the read is waiting on, not a second one. It
    // connects without a completion, and that must not push out the one the read has left there.
    EXPECT_EQ(registry->getConnectServiceClient(device_->token()), registry->mqttClients().at(device_->token()));
    ASSERT_TRUE(waitFor([&] { return read.done(); }));
    EXPECT_EQ(read.codes, std::vector<int32_t>{0});
    EXPECT_EQ(read.record, "curves");
  }
}

TEST_F(SocketServicePeerTest, ASocketErrorcodeIsPassedOnUnchanged) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    // 201 is the stream of the rename and 9 is the code the caller has to see, neither mapped to
    // -1 nor to a code of the service's own.
    refuse(201, 9);
    Outcome outcome;
    svc->setDeviceName(std::string("Refused"), outcome.code());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.codes, std::vector<int32_t>{9});
    // The simulated socket does not apply a refused change, so the name must still be the old one.
    EXPECT_NE(device_->state().name, "Refused");
  }
}

TEST_F(SocketServicePeerTest, InfraredAsAnEmitter) {
  const Bytes blob = codeBlob();
  Bytes devicePayload;
  // This is the payload expected at the socket, built directly from the code. The call returns its
  // size, so 0 would mean that there is nothing to compare with.
  ASSERT_GT(ir::ir_blob_to_device_payload(devicePayload, 38000, blob), 0u);

  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    EXPECT_EQ(svc->deviceType(), 4);
    EXPECT_TRUE(svc->supportLearning());
    EXPECT_EQ(svc->currentDevice()->_token, device_->token());
    // The device outlives each round, so its list of sent codes is emptied here. The count of 2
    // and the index 1 below depend on it.
    device_->edit([](SimSocketState& s) { s.irSends.clear(); });

    // No remote on screen: the state-less description.
    Outcome plain;
    EXPECT_EQ(svc->sendIR(38000, blob, [&](std::shared_ptr<MVIrData> signal, int c) {
      plain.note(c, signal ? "signal" : "");
    }),
              MVIrDevice::kOk);
    ASSERT_TRUE(waitFor([&] { return plain.done(); }));
    EXPECT_EQ(plain.codes, std::vector<int32_t>{0});
    EXPECT_EQ(plain.record, "");
    const Json sent = Json::parse(device_->received().back().text)["streams"][0]["value"][0];
    EXPECT_EQ(sent["description"], "AAAAAAAAAAAAAAAAAAAAAAAAAA==");

    // A code the socket cannot carry: refused at once, nothing sent, never a completion.
    const size_t before = device_->received().size();
    bool called = false;
    // Three bytes do not make a code the socket can carry. The refusal is the returned value, and
    // the completion must stay silent, or the caller would hear about one failure twice.
    EXPECT_EQ(svc->sendIR(38000, Bytes{1, 2, 3}, [&](auto, int) { called = true; }), MVIrDevice::kNoData);

    // A key press through the IR sender reaches the socket.
    auto sender = std::make_shared<MVIrSender>();
    sender->setDevice(svc);
    auto key = std::make_shared<MVInfrared>();
    key->_freq = 38000;
    key->_infraredValue = blob;
    sender->sendSignals({key});
    // The two sends are the plain one above and this key press; the refused code must not be among
    // them.
    ASSERT_TRUE(waitFor([&] { return device_->state().irSends.size() == 2; }));
    // A whole request time-out passes, so a completion wrongly set up for the refused code would
    // have run by now.
    loop_->advance(MVWiFiSocketOutletService::kRequestTimeout * 1000);
    EXPECT_FALSE(called);
    EXPECT_EQ(device_->received().size(), before + 1) << "only the key press reached the socket";
    const auto sends = device_->state().irSends;
    EXPECT_EQ(sends[1].plain, devicePayload);
    sender->setDevice(nullptr);
  }
}

TEST_F(SocketServicePeerTest, KeyPressesCarryTheStateOfTheRemoteOnScreen) {
  auto manager = MVAirRemoteStateManager::sharedManager();
  // The remote is named before its state is fetched, since currentState returns the state of the
  // remote that is current.
  manager->currentRemoteId = "remote-7";
  auto state = manager->currentState();
  ASSERT_TRUE(state);
  state->_power = 1;
  state->_temp = 21;
  // The expected text is built after power and temperature are set, as the packet reflects the
  // state at the moment of the call.
  const std::string description = platform::base64Encode(state->toSocketOutletPacket());
  // The state must differ from the description sent when no remote is on screen; otherwise the
  // test could not tell whether the state was used.
  ASSERT_NE(description, "AAAAAAAAAAAAAAAAAAAAAAAAAA==");

  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    const size_t before = sentCount(transport);
    Outcome outcome;
    // No state is passed in this call, so the description in the request can only have come from
    // the manager.
    EXPECT_EQ(svc->sendIR(38000, codeBlob(), [&](std::shared_ptr<MVIrData>, int c) { outcome.note(c); }),
              MVIrDevice::kOk);
    const Json request = requestAfter(transport, before);
    EXPECT_EQ(request["streams"][0]["value"][0]["description"], description);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.codes, std::vector<int32_t>{0});
  }
}

TEST_F(SocketServicePeerTest, RequestsCarryTheServicesUserTokenOrAnEmptyOne) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport, std::nullopt);
    EXPECT_EQ(svc->userToken(), std::nullopt);
    size_t before = sentCount(transport);
    Outcome first;
    svc->setTempThreshold(28, first.code());
    // An absent field would give a null value here and fail, so the check demands an empty token
    // and not a missing one.
    EXPECT_EQ(requestAfter(transport, before).value("user_token", Json()), "");
    ASSERT_TRUE(waitFor([&] { return first.done(); }));
    EXPECT_EQ(first.codes, std::vector<int32_t>{0});

    // A user who logs in later: the next requests carry the new token.
    svc->setUserToken(std::string("user-2"));
    EXPECT_EQ(svc->userToken(), "user-2");
    // The baseline is read again, because the first request has raised the count and requestAfter
    // returns the message at exactly this index.
    before = sentCount(transport);
    Outcome second;
    svc->getSwicthStatus([&](int32_t c, auto) { second.note(c); });
    EXPECT_EQ(requestAfter(transport, before).value("user_token", Json()), "user-2");
    ASSERT_TRUE(waitFor([&] { return second.done(); }));
  }
  EXPECT_EQ(device_->checkFailures(), std::vector<std::string>{});
}

TEST_F(SocketServicePeerTest, AnUpgradeRefusedStartsNoWait) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    refuse(202, 7);
    Outcome outcome;
    svc->upgradeFirmware(std::string("http://127.0.0.1/fw.bin"), std::string("V13"), outcome.code());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.codes, std::vector<int32_t>{7});
    // The wait for the finish begins only after the socket has accepted, so a refusal leaves no
    // listener behind.
    EXPECT_EQ(svc->upgradeListener(), nullptr);
    publishUpgradeFinish(0);  // a finish the socket sends anyway
    // The condition never holds, so this simply runs the queue for 100 ms of real time, enough for
    // the stray finish to cross the broker and be noticed if something listened.
    loop_->runUntil([] { return false; }, 100);
    loop_->advance(MVWiFiSocketOutletService::kUpgradeFinishTimeout * 1000);
    EXPECT_EQ(outcome.codes, std::vector<int32_t>{7});
  }
}

TEST_F(SocketServicePeerTest, AnAcceptedUpgradeEndsWithTheSocketsFinishThroughTheBroker) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    Outcome outcome;
    const int subscriptions = upgradeSubscriptions();
    svc->upgradeFirmware(std::string("http://127.0.0.1/fw.bin"), std::string("V13"), outcome.code());
    // The finish may only be published once the new wait has subscribed; before that nobody would
    // receive it and the upgrade would run into its time-out.
    ASSERT_TRUE(upgradeWaitListens(subscriptions));
    EXPECT_EQ(device_->state().upgrade, Json::parse(R"({"url":"http://127.0.0.1/fw.bin","ver":"V13"})"));
    EXPECT_FALSE(outcome.done()) << "accepted is not finished";
    publishUpgradeFinish(3);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    // The upgrade reports the finish's code, 3, and not the 0 with which the socket accepted the
    // request.
    EXPECT_EQ(outcome.codes, std::vector<int32_t>{3});
    loop_->advance(MVWiFiSocketOutletService::kUpgradeFinishTimeout * 1000);
    EXPECT_EQ(outcome.codes.size(), 1u);
  }
}

TEST_F(SocketServicePeerTest, AnUpgradeWithoutFinishEndsWithMinusOneAtItsOwnTimeOut) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    const int64_t finishMs = MVWiFiSocketOutletService::kUpgradeFinishTimeout * 1000;

    const Date firstStart = loop_->now();
    Outcome first, second;
    int subscriptions = upgradeSubscriptions();
    svc->upgradeFirmware(std::string("http://127.0.0.1/fw1.bin"), std::string("V13"), first.code());
    ASSERT_TRUE(upgradeWaitListens(subscriptions));
    const auto firstListener = svc->upgradeListener();
    // The gap puts the two deadlines 50'000 ms apart, so one advance cannot end both waits.
    loop_->advance(50'000);

    // A second upgrade: the first's wait stops listening but still ends at its own time.
    subscriptions = upgradeSubscriptions();
    svc->upgradeFirmware(std::string("http://127.0.0.1/fw2.bin"), std::string("V14"), second.code());
    ASSERT_TRUE(upgradeWaitListens(subscriptions));
    EXPECT_NE(svc->upgradeListener(), firstListener);
    const Date secondStart = loop_->now();
    // This stops one millisecond before the first upgrade's limit, counted from its own start. A
    // wait restarted by the second upgrade would still be open after the next step.
    loop_->advance(finishMs - msSince(firstStart) - 1);
    EXPECT_FALSE(first.done());
    loop_->advance(1);
    EXPECT_EQ(first.codes, std::vector<int32_t>{-1});
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(first.at - firstStart).count(), finishMs);
    EXPECT_FALSE(second.done());

    // The second upgrade began 50'000 ms after the first, which has just ended, so 50'000 ms of
    // its limit are left: 49'999 here and one more below.
    loop_->advance(finishMs - msSince(secondStart) - 1);
    EXPECT_FALSE(second.done());
    loop_->advance(1);
    EXPECT_EQ(second.codes, std::vector<int32_t>{-1});
    // The first upgrade ended at its own limit; the end of the second must not call its completion
    // again.
    EXPECT_EQ(first.codes.size(), 1u);
  }
}

TEST_F(SocketServicePeerTest, JoinNetworkHandsTheSocketTheNetworkOverCoAP) {
  auto svc = service(Transport::CoAP);
  Outcome joined;
  // The network's bssid is left out here and reaches the socket as an empty string, which the
  // check on the join record shows.
  svc->joinNetwork(std::string("Home"), std::nullopt, std::string("secret"), joined.code());
  ASSERT_TRUE(waitFor([&] { return joined.done(); }));
  EXPECT_EQ(joined.codes, std::vector<int32_t>{0});
  const auto join = device_->state().join;
  ASSERT_TRUE(join);
  EXPECT_EQ(join->ssid, "Home");
  EXPECT_EQ(join->bssid, "");
  EXPECT_EQ(join->password, "secret");
  EXPECT_EQ(coap_->messageCount(), 1u);

  // Stream 402 carries the network to the socket; its errorcode 4 has to come back to the caller
  // unchanged.
  refuse(402, 4);
  Outcome failed;
  svc->joinNetwork(std::string("Office"), std::string("aa:bb"), std::string("x"), failed.code());
  ASSERT_TRUE(waitFor([&] { return failed.done(); }));
  EXPECT_EQ(failed.codes, std::vector<int32_t>{4});
}

TEST_F(SocketServicePeerTest, BrokerConnectionStates) {
  auto svc = MVWiFiSocketOutletServiceMQTT::initWithUser(std::string("user-token"), socketRecord());
  // Creating the service starts the connection, but the result arrives through the main queue,
  // which has not run yet.
  EXPECT_FALSE(svc->isConnected()) << "connecting right after creation";
  ASSERT_TRUE(waitFor([&] { return svc->isConnected(); }));
  Outcome connected;
  svc->connect(connected.code());
  ASSERT_TRUE(waitFor([&] { return connected.done(); }));
  EXPECT_EQ(connected.codes.front(), 0);
  // The first service is released and its closing finished before the broker's port is changed for
  // the second one.
  svc.reset();
  loop_->runUntilIdle();

  // A broker that is not there.
  pointAtBroker(testing_support::unusedLoopbackPort());
  auto unreachable = MVWiFiSocketOutletServiceMQTT::initWithUser(std::string("user-token"), socketRecord());
  Outcome refused;
  unreachable->connect(refused.code());
  ASSERT_TRUE(waitFor([&] { return refused.done(); }));
  EXPECT_EQ(refused.codes.front(), 100);
  EXPECT_FALSE(unreachable->isConnected());

  // Disconnected: the request ends before the call returns.
  Outcome status;
  unreachable->getSwicthStatus([&](int32_t c, auto st) { status.note(c, st ? "status" : "none"); });
  // There is no wait before this check: the code has to be there when the call returns. It is -1
  // because the request never went out.
  EXPECT_EQ(status.codes, std::vector<int32_t>{-1});
  EXPECT_EQ(status.record, "none");
}

TEST_F(SocketServicePeerTest, TheLocalServiceConnectsAtOnceWhateverTheSocket) {
  auto record = socketRecord();
  record->_ip = "127.0.0.9";  // nothing listens there
  auto svc = MVWiFiSocketOutletServiceCoAP::initWithUser(std::string("user-token"), record);
  EXPECT_TRUE(svc->isConnected());
  Outcome connected;
  svc->connect(connected.code());
  // CoAP runs over UDP, so there is no connection to set up. The completion runs with 0 inside the
  // call, even for an address where nothing answers.
  EXPECT_EQ(connected.codes, std::vector<int32_t>{0});
  EXPECT_EQ(svc->coap().host(), "127.0.0.9");
  EXPECT_EQ(svc->coap().uriPath(), (std::vector<std::string>{"v1", "feeds", device_->token(), "request"}));
}

TEST_F(SocketServicePeerTest, AClosedServiceReadsAsNotConnectedAndItsRequestsEndWithMinusOne) {
  for (Transport transport : kTransports) {
    SCOPED_TRACE(nameOf(transport));
    auto svc = service(transport);
    // A request waiting on the socket when the service closes.
    answerNothing();
    const size_t before = sentCount(transport);
    Outcome pending;
    svc->setDeviceName(std::string("Late"), pending.code());
    // The request has to reach the socket before the close. That makes it a change that went out,
    // which ends with an "unanswered" code and not with -1.
    ASSERT_TRUE(requestAfter(transport, before).is_object());

    svc->close();
    loop_->runUntilIdle();
    // It went out: the socket may still take it (or may have, over CoAP).
    EXPECT_EQ(pending.codes, std::vector<int32_t>{transport == Transport::CoAP
                                                      ? MVWiFiSocketOutletResponseUtil::kUnansweredLocal
                                                      : MVWiFiSocketOutletResponseUtil::kUnanswered});
    EXPECT_FALSE(svc->isConnected());

    Outcome later;
    svc->getDeviceInfo([&](int32_t c, auto info) { later.note(c, info ? "info" : "none"); });
    // This gives a request made after the close its full time-out to end in, whichever way the
    // transport ends it. The result is -1, as nothing was read.
    loop_->advance(MVWiFiSocketOutletService::kRequestTimeout * 1000);
    EXPECT_EQ(later.codes, std::vector<int32_t>{-1});
    // The time-out of the first request has passed as well by now and must not add a second code
    // to the one given at the close.
    EXPECT_EQ(pending.codes.size(), 1u);
  }
}

}  // namespace socket_service_peer
