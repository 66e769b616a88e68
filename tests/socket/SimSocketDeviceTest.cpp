// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated socket's state model, driven by the real request texts and
// read back by the real reply readers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVIrData.h"
#include "emitters/MorvekDevUtil.h"
#include "model/MVAirRemoteState.h"
#include "platform/Base64.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "socket/sim/SimSocketDevice.h"
#include "SocketTaskCodes.h"

namespace sim_socket_test {

using Util = MVWiFiSocketOutletResponseUtil;
using Fault = SimSocketFault;

using socket_test_codes::codeBlob;
using socket_test_codes::durationStep;
using socket_test_codes::plainOfBlob;
using socket_test_codes::sleepPoint;
const Bytes& kLearned = socket_test_codes::kLearnedPlain;

// A fault from a change of the default one (designated initialisers would
// have to name every member).
Fault faultWith(const std::function<void(Fault&)>& change) {
  // A change names just the members it needs, and the rest keep their defaults. A fault left
  // without a stream is taken by the next request, whatever that request carries.
  Fault fault;
  change(fault);
  return fault;
}

// Requests are written by payloads_, answered by device_ and read back through Util, so a failed
// expectation can come from any of the three. GoogleTest builds a new fixture for each test, so
// state, scripted faults and the request log of one test do not reach the next.
class SimSocketDeviceTest : public ::testing::Test {
 protected:
  // The reply streams of one request.
  Util::Streams ask(const std::string& request) { return Util::readStreams(device_.handleRequest(request).reply); }
  // Sends one request and returns the code the reply reader reports. The local is captured by
  // reference, so this relies on the reader calling back before it returns.
  int32_t code(const std::string& request) {
    // A value the tests do not expect, so a reader that does not call back shows up as a mismatch
    // instead of passing as 0.
    int32_t result = 99;
    Util::onGetResponse(ask(request), [&](int32_t c) { result = c; });
    return result;
  }

  // The topic, CoAP path and device info expectations below spell this token out, so changing it
  // means changing them too.
  SimSocketDevice device_{"dev-token-1"};
  MVWiFiSocketOutletPayloadUtil payloads_{"user-1"};
};

TEST_F(SimSocketDeviceTest, WritesChangeTheStateAndReadsReportIt) {
  EXPECT_EQ(code(payloads_.setDeviceName("Desk")), 0);
  EXPECT_EQ(code(payloads_.setSwicth(1302, 1)), 0);
  EXPECT_EQ(code(payloads_.setSwicth(1301, 1)), 0);
  EXPECT_EQ(code(payloads_.setSwicth(1303, 0)), 0);
  EXPECT_EQ(code(payloads_.setMainAccount("user-1")), 0);
  EXPECT_EQ(code(payloads_.addAccount("user-2", 2)), 0);
  EXPECT_EQ(code(payloads_.addAccount("user-3", 2)), 0);
  // user-2 is added and then deleted while user-3 stays, so the list must end as user-3 alone. The
  // main account is held apart and does not appear in it.
  EXPECT_EQ(code(payloads_.deleteAccount("user-2")), 0);
  EXPECT_EQ(code(payloads_.setTempThreshold(285)), 0);
  // The BSSID is left out here, and the stored join record holds it as an empty string.
  EXPECT_EQ(code(payloads_.joinNetwork("home", std::nullopt, "secret")), 0);

  // This is a copy taken after the writes. Requests sent later do not show in it, which is why the
  // main account is read from the device again further down.
  const SimSocketState s = device_.state();
  EXPECT_EQ(s.name, "Desk");
  EXPECT_EQ((std::vector<int32_t>{s.power, s.usb, s.repeat}), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(s.mainAccount, "user-1");
  EXPECT_EQ(s.accounts, (std::vector<std::pair<std::string, int32_t>>{{"user-3", 2}}));
  EXPECT_EQ(s.threshold, 285);
  ASSERT_TRUE(s.join);
  EXPECT_EQ(s.join->ssid, "home");
  EXPECT_EQ(s.join->bssid, "");
  EXPECT_EQ(s.join->password, "secret");

  // The expectations run inside the callback. An ASSERT there returns from the lambda alone, which
  // is enough to guard the dereferences after it, but the test itself carries on.
  Util::onGetSwicthStatus(ask(payloads_.getSwicthStatus()), [](int32_t c, auto status) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(status);
    EXPECT_EQ((std::vector<int32_t>{status->_power, status->_usb, status->_repeat, status->_wifi}),
              (std::vector<int32_t>{1, 1, 0, 1}));
  });
  Util::onGetDeviceInfo(ask(payloads_.getDeviceInfo()), [](int32_t c, auto info) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->_name, "Desk");
    EXPECT_EQ(info->_token, "dev-token-1");
    EXPECT_EQ(info->_version, "MV_S1_V12");
  });

  // The wrong name has to come first. The following removal by user-1 answering 0 shows that the
  // refused one left the main account in place.
  EXPECT_EQ(code(payloads_.deleteMainAccount("someone-else")), 1) << "only the main account is removed";
  EXPECT_EQ(code(payloads_.deleteMainAccount("user-1")), 0);
  EXPECT_FALSE(device_.state().mainAccount);
  // GoogleTest evaluates the streamed message just when the check fails, so front() is not reached
  // on an empty list.
  EXPECT_TRUE(device_.checkFailures().empty()) << device_.checkFailures().front();
}

TEST_F(SimSocketDeviceTest, TimerTasksAreStoredAsSentAndReadInsideAStreamsObject) {
  auto task = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Json::parse(R"({"type":1,"enable":1,"id_seq":1500000000,"at":3600,"action":{"id":1302,"value":1}})"));
  // The same task goes in twice, with one id_seq, and both copies are kept: tasks are not merged
  // by their id.
  EXPECT_EQ(code(payloads_.addTimerTask({task, task})), 0);
  EXPECT_EQ(device_.state().timerTasks.size(), 2u);

  // The raw reply is parsed here instead of going through the reader, because the nesting is what
  // is being checked: the value is an object whose own "streams" member holds the task list.
  const auto reply = Json::parse(device_.handleRequest(payloads_.getScheduledTask(0)).reply);
  ASSERT_TRUE(reply["streams"][0]["value"].is_object()) << reply.dump();
  EXPECT_EQ(reply["streams"][0]["value"]["streams"], device_.state().timerTasks);

  Util::onGetTimerTask(ask(payloads_.getScheduledTask(0)), [](int32_t c, const auto& tasks) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 2u);
    EXPECT_EQ(tasks->front()->_at, 3600);
    EXPECT_EQ(tasks->front()->_action->_value, Json(1));
  });
}

TEST_F(SimSocketDeviceTest, AirStateInfraredAndLearning) {
  MVAirRemoteState state;
  state._power = 1;
  state._temp = 27;
  // The state is placed straight into the device because a request that writes stream 1201 counts
  // as a failed envelope check.
  device_.edit([&](SimSocketState& s) { s.airState = state.toSocketOutletPacket(); });
  Util::onGetAirCondState(ask(payloads_.getAirCondState()), [&](int32_t c, auto got) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->_temp, 27);
  });

  // The code sent is kept unscrambled: the device payload of the blob.
  const Bytes blob = codeBlob();
  const auto send = payloads_.sendIR(38000, blob, nullptr);
  ASSERT_TRUE(send);
  EXPECT_EQ(code(*send), 0);
  Bytes expected;
  // A length of 0 would leave nothing to compare, so the test stops there. The expected bytes come
  // from the same carrier and blob that went into the request.
  ASSERT_GT(ir::ir_blob_to_device_payload(expected, 38000, blob), 0u);
  const auto sends = device_.state().irSends;
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].plain, expected);
  // No description was passed to sendIR, and the device then holds 19 zero bytes.
  EXPECT_EQ(sends[0].description, Bytes(19, 0));

  // The learned reply is one the socket format reader accepts.
  device_.edit([](SimSocketState& s) { s.learnedSignal = kLearned; });
  // The device holds the plain bytes and the reader returns a blob, so plainOfBlob turns it back
  // before comparing.
  Util::onLearnIR(ask(payloads_.learnIR()), [](std::shared_ptr<MVIrData> signal, int32_t c) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->_freq, 38000);
    EXPECT_EQ(plainOfBlob(signal->_data), kLearned);
  });
  EXPECT_EQ(device_.state().learnCount, 1);
}

TEST_F(SimSocketDeviceTest, ConstantTemperatureAndSleepCurveReadBack) {
  // The bytes are non-zero on purpose of comparison: a description that got lost and came back as
  // 19 zeros would not match.
  const Bytes desc(19, 3);
  auto step = durationStep(codeBlob(), desc, 900);
  auto task = std::make_shared<MVWiFiSocketOutletConstTemp>();
  task->_enable = 1;
  task->_durations = {{step, step}};
  EXPECT_EQ(code(payloads_.setConstTemp(task)), 0);

  auto point = sleepPoint(1800, codeBlob(), desc);
  auto curve = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  curve->_enable = 1;
  curve->_timers = {{point}};
  EXPECT_EQ(code(payloads_.addSleepCurve({curve})), 0);

  // Read back as stored, the codes are in the sending form, which is not a
  // learned-signal reply: carrier and code stay empty, the rest reads back.
  Util::onGetConstTempTask(ask(payloads_.getScheduledTask(1)), [&](int32_t c, auto got) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(got && got->_durations);
    EXPECT_EQ(got->_enable, 1);
    ASSERT_EQ(got->_durations->size(), 2u);
    EXPECT_EQ(got->_durations->at(0)->_duration, 900);
    EXPECT_EQ(got->_durations->at(0)->_desc, desc);
    EXPECT_EQ(got->_durations->at(0)->_freq, 0);
    EXPECT_FALSE(got->_durations->at(0)->_wave);
  });
  // Curves come back for a query with 7 here and with 2 further down, so the reader has to find
  // them in both replies.
  Util::onGetSleepCurveTask(ask(payloads_.getScheduledTask(7)), [&](int32_t c, const auto& curves) {
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(curves);
    ASSERT_EQ(curves->size(), 1u);
    ASSERT_EQ(curves->front()->_timers->size(), 1u);
    EXPECT_EQ(curves->front()->_timers->front()->_timestamp, 1800);
    EXPECT_EQ(curves->front()->_timers->front()->_desc, desc);
  });

  // Codes the socket holds as learned-signal replies come back as signals.
  const std::string learned = platform::base64Encode(SimSocketDevice::learnedReply(kLearned, 1000, 38));
  // This edit needs the two writes above: constTemp is dereferenced and the first curve is indexed
  // without a check.
  device_.edit([&](SimSocketState& s) {
    (*s.constTemp)["data"][1]["infrareds"]["wave"] = learned;
    // The member is "infrared" here but "infrareds" in the constant temperature record. A misspelt
    // key would not fail, since operator[] on a mutable JSON object adds it, and the reader would
    // go on seeing the old code.
    s.sleepCurves[0]["timers"][0]["infrared"]["wave"] = learned;
  });
  Util::onGetConstTempTask(ask(payloads_.getScheduledTask(1)), [&](int32_t, auto got) {
    ASSERT_TRUE(got && got->_durations && got->_durations->size() == 2u);
    EXPECT_EQ(got->_durations->at(1)->_freq, 38000);
    EXPECT_EQ(plainOfBlob(got->_durations->at(1)->_wave), kLearned);
  });
  Util::onGetSleepCurveTask(ask(payloads_.getScheduledTask(2)), [&](int32_t, const auto& curves) {
    ASSERT_TRUE(curves && !curves->empty());
    EXPECT_EQ(plainOfBlob(curves->front()->_timers->front()->_wave), kLearned);
  });
}

TEST_F(SimSocketDeviceTest, UpgradeAnswersThenDueFinish) {
  // One request yields two messages: the immediate reply that accepts the upgrade, and a separate
  // finish message handed back in upgradeFinish. Both have the streams form, so the same reader
  // takes either.
  const auto accepted = device_.handleRequest(payloads_.upgradeFirmware("http://127.0.0.1/fw.bin", "V13"));
  EXPECT_EQ(Json::parse(accepted.reply), Json::parse(R"({"streams":[{"id":202,"errorcode":0}]})"));
  ASSERT_TRUE(accepted.upgradeFinish);
  Util::onGetResponse(Util::readStreams(*accepted.upgradeFinish), [](int32_t c) { EXPECT_EQ(c, 0); });
  EXPECT_EQ(device_.state().upgrade, Json::parse(R"({"url":"http://127.0.0.1/fw.bin","ver":"V13"})"));

  // The finish code comes from the device state and is reported as it stands: 4 set here is 4 read
  // below.
  device_.edit([](SimSocketState& s) { s.upgradeFinishCode = 4; });
  const auto failing = device_.handleRequest(payloads_.upgradeFirmware("u", ""));
  ASSERT_TRUE(failing.upgradeFinish);
  Util::onGetResponse(Util::readStreams(*failing.upgradeFinish), [](int32_t c) { EXPECT_EQ(c, 4); });

  // An empty finish code means the upgrade is accepted but no finish message is produced.
  device_.edit([](SimSocketState& s) { s.upgradeFinishCode.reset(); });
  EXPECT_FALSE(device_.handleRequest(payloads_.upgradeFirmware("u", "")).upgradeFinish) << "never reported";

  // The finish code is set again first, so that the missing finish below can come only from
  // errorcode 8 on stream 202 and not from the reset above.
  device_.edit([](SimSocketState& s) { s.upgradeFinishCode = 0; });
  device_.script(faultWith([](Fault& f) { f.errorcodes = {{202, 8}}; }));
  const auto refused = device_.handleRequest(payloads_.upgradeFirmware("u", ""));
  EXPECT_FALSE(refused.upgradeFinish) << "a refused upgrade never finishes";
}

TEST_F(SimSocketDeviceTest, EnvelopeChecksAreRecorded) {
  struct Case {
    const char* name;
    std::string request;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"device info", payloads_.getDeviceInfo(), false},
      {"switch status", payloads_.getSwicthStatus(), false},
      {"timer write", payloads_.addTimerTask({}), false},
      {"no user token", R"({"streams":[{"id":201,"value":"a"}]})", true},
      {"user token not text", R"({"user_token":5,"streams":[{"id":201,"value":"a"}]})", true},
      {"write carrying method 2", R"({"user_token":"","streams":[{"id":201,"method":2,"value":"a"}]})", true},
      {"air state written", R"({"user_token":"","streams":[{"id":1201}]})", true},
      {"rename read", R"({"user_token":"","streams":[{"id":201,"method":1}]})", true},
      {"switch status out of order",
       R"({"user_token":"","streams":[{"id":1301,"method":1},{"id":1302,"method":1},{"id":1303,"method":1},{"id":1304,"method":1}]})",
       true},
      {"switch status partly", R"({"user_token":"","streams":[{"id":1302,"method":1}]})", true},
      {"null value", R"({"user_token":"","streams":[{"id":201,"value":null}]})", true},
      {"not JSON", "streams", true},
      {"no streams", R"({"user_token":""})", true},
      {"unknown stream", R"({"user_token":"","streams":[{"id":77}]})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own device, so failures recorded for an earlier request cannot count
    // against a later one.
    SimSocketDevice device("t");
    const auto answer = device.handleRequest(c.request);
    EXPECT_EQ(!device.checkFailures().empty(), c.fails)
        << (device.checkFailures().empty() ? std::string() : device.checkFailures().front());
    // A failed check is recorded but does not suppress the answer: even the request that is not
    // JSON gets a reply with a readable stream list.
    EXPECT_TRUE(Util::readStreams(answer.reply)) << "the socket answers every request: " << answer.reply;
  }
}

// A fault that names a stream waits for a request carrying it, while later faults may overtake it.
// The rename uses stream 201, so it skips the 1302 fault and takes NotJson; the 1302 write then
// takes Twice, ahead of EmptyStreams, because that fault was scripted earlier.
TEST_F(SimSocketDeviceTest, FaultsAreTakenPerRequestInOrder) {
  device_.script(faultWith([](Fault& f) {
    f.stream = 1302;
    f.delivery = Fault::Delivery::Twice;
  }));
  device_.script(faultWith([](Fault& f) { f.body = Fault::Body::NotJson; }));
  device_.script(faultWith([](Fault& f) {
    f.body = Fault::Body::EmptyStreams;
    f.delayMs = 50;
  }));
  device_.script(faultWith([](Fault& f) { f.body = Fault::Body::NoStreams; }));
  device_.script(faultWith([](Fault& f) { f.errorcodes = {{1302, 3}, {1303, 3}}; }));

  struct Step {
    std::string request;
    Fault::Delivery delivery;
    bool list;
    // -1 is what the reader reports for an unreadable reply and for an empty list alike; the list
    // member tells the two apart. 100 is not a reply code but a marker that sends the step to the
    // switch status reader.
    int32_t code;
  };
  const std::vector<Step> steps = {
      {payloads_.setDeviceName("a"), Fault::Delivery::Answer, false, -1},  // not JSON
      {payloads_.setSwicth(1302, 1), Fault::Delivery::Twice, true, 0},     // waits for its stream
      {payloads_.learnIR(), Fault::Delivery::Answer, true, -1},            // empty list
      {payloads_.learnIR(), Fault::Delivery::Answer, false, -1},           // no streams
      {payloads_.getSwicthStatus(), Fault::Delivery::Answer, true, 100},   // the first stream failed
      {payloads_.setDeviceName("b"), Fault::Delivery::Answer, true, 0},    // nothing left
  };
  int64_t sequence = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.request);
    const auto answer = device_.handleRequest(step.request);
    // Numbering starts at 1 and counts every request, including those whose reply is spoilt by a
    // fault.
    EXPECT_EQ(answer.sequence, ++sequence);
    EXPECT_EQ(answer.fault.delivery, step.delivery);
    const auto streams = Util::readStreams(answer.reply);
    EXPECT_EQ(streams.has_value(), step.list) << answer.reply;
    if (step.code == 100) {
      Util::onGetSwicthStatus(streams, [&](int32_t c, auto status) {
        EXPECT_EQ(c, 0) << "1301 and 1304 still read";
        ASSERT_TRUE(status);
        // Streams 1302 and 1303 carried the errorcodes, so power and repeat read as -1 while the
        // status as a whole still reports 0.
        EXPECT_EQ(status->_power, -1);
        EXPECT_EQ(status->_repeat, -1);
      });
    } else {
      Util::onGetResponse(streams, [&](int32_t c) { EXPECT_EQ(c, step.code); });
    }
  }
  EXPECT_EQ(device_.scriptedFaults(), 0u);
  // The fault of step two altered the delivery and not the write, so power is on. The failed
  // status read in step five did not change it.
  EXPECT_EQ(device_.state().power, 1);
  EXPECT_EQ(device_.state().name, "b");

  // A stream with a scripted errorcode changes nothing.
  device_.script(faultWith([](Fault& f) { f.errorcodes = {{201, 7}}; }));
  EXPECT_EQ(code(payloads_.setDeviceName("c")), 7);
  EXPECT_EQ(device_.state().name, "b");

  const auto received = device_.received();
  // One entry for each step plus the refused rename: requests are logged whether or not a fault
  // was applied.
  ASSERT_EQ(received.size(), steps.size() + 1);
  // Index 4 is the status request of step five. It starts with 1302, the order the envelope checks
  // accept; the same four ids starting with 1301 are recorded as a failure.
  EXPECT_EQ(received[4].streamIds, (std::vector<int32_t>{1302, 1301, 1303, 1304}));
  // Equal times are allowed, since two requests can fall on the same clock reading.
  for (size_t i = 1; i < received.size(); ++i) EXPECT_LE(received[i - 1].at, received[i].at);
}

TEST_F(SimSocketDeviceTest, TopicsAndNearMisses) {
  // The request base ends in a slash, ready for a request id, whereas the CoAP path below holds
  // the same segments split up, with no empty one at the end.
  EXPECT_EQ(device_.requestTopicBase(), "v1/feeds/dev-token-1/request/");
  EXPECT_EQ(device_.responseTopic("ab12"), "v1/feeds/dev-token-1/response/ab12");
  EXPECT_EQ(device_.streamTopic(202), "v1/feeds/dev-token-1/streams/202");
  EXPECT_EQ(device_.coapPath(), (std::vector<std::string>{"v1", "feeds", "dev-token-1", "request"}));

  struct Case {
    Fault::NearMiss kind;
    std::string topic;
    std::string nearMiss;
  };
  // The longer and deeper topics both begin with the real topic, so a client that matches by
  // prefix would wrongly take them. The response row shows that the longer form, ab to ab0, is not
  // limited to stream numbers.
  const std::vector<Case> cases = {
      {Fault::NearMiss::LongerTopic, "v1/feeds/T/streams/202", "v1/feeds/T/streams/2020"},
      {Fault::NearMiss::DeeperTopic, "v1/feeds/T/streams/1302", "v1/feeds/T/streams/1302/x"},
      {Fault::NearMiss::OtherToken, "v1/feeds/T/streams/202", "v1/feeds/T-other/streams/202"},
      {Fault::NearMiss::UnknownStream, "v1/feeds/T/streams/1302", "v1/feeds/T/streams/1305"},
      {Fault::NearMiss::LongerTopic, "v1/feeds/T/response/ab", "v1/feeds/T/response/ab0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nearMiss);
    EXPECT_EQ(SimSocketDevice::nearMissTopic(c.kind, c.topic), c.nearMiss);
  }
}

TEST_F(SimSocketDeviceTest, MessagesTheSocketPublishesByItself) {
  const auto beat = Util::readHeartBeatData(SimSocketDevice::heartBeatPayload(300, 231, 1500000000));
  ASSERT_TRUE(beat && beat->size() == 1u);
  EXPECT_EQ(beat->front()->_id, 300);
  EXPECT_EQ(beat->front()->_value, 231);
  EXPECT_EQ(beat->front()->_at, 1500000000);

  for (const bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "record as text" : "record as object");
    const auto streams = Util::readStreams(device_.provisioningPayload(asText));
    ASSERT_TRUE(streams && streams->size() == 1u);
    EXPECT_EQ(streams->front()->_id, 403);
    ASSERT_TRUE(streams->front()->_value);
    // In the text form the value is a JSON string that holds the record, so it needs a second
    // parse before the two forms can be compared with the same record.
    const Json record = asText ? Json::parse(streams->front()->_value->get<std::string>()) : *streams->front()->_value;
    EXPECT_EQ(record, device_.deviceRecord());
    EXPECT_EQ(record["mac"], device_.state().mac);
  }
}

}  // namespace sim_socket_test
