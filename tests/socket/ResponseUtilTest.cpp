// SPDX-License-Identifier: GPL-3.0-or-later
// Reading socket replies: the reply text into streams, and the nine readers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVIrData.h"
#include "model/MVAirRemoteState.h"
#include "platform/Base64.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "socket/SocketTaskTime.h"
#include "socket/sim/SimSocketDevice.h"
#include "support/OutsideNumbers.h"
#include "SocketTaskCodes.h"

namespace response_util_test {

using Util = MVWiFiSocketOutletResponseUtil;
using Streams = Util::Streams;

// The result is tested like a pointer before use: it is false when the text does not read as a
// reply, and the readers accept it in that state too.
Streams streamsOf(const std::string& reply) { return Util::readStreams(reply); }

// The code every reader gives for one reply, in a fixed order, counting the calls.
std::vector<int32_t> codesOfEveryReader(const Streams& streams) {
  // The callbacks write into this local by reference, so each reader has to call back before it
  // returns. A reader that calls twice or not at all changes the length and fails the comparison
  // with the expected codes.
  std::vector<int32_t> codes;
  Util::onGetResponse(streams, [&](int32_t c) { codes.push_back(c); });
  Util::onGetDeviceInfo(streams, [&](int32_t c, auto) { codes.push_back(c); });
  Util::onGetAirCondState(streams, [&](int32_t c, auto) { codes.push_back(c); });
  // Sending and learning hand over the signal first and the code second, the reverse of the other
  // readers that deliver a result.
  Util::onSendIR(streams, [&](auto, int32_t c) { codes.push_back(c); });
  Util::onLearnIR(streams, [&](auto, int32_t c) { codes.push_back(c); });
  Util::onGetSwicthStatus(streams, [&](int32_t c, auto) { codes.push_back(c); });
  Util::onGetTimerTask(streams, [&](int32_t c, const auto&) { codes.push_back(c); });
  Util::onGetConstTempTask(streams, [&](int32_t c, auto) { codes.push_back(c); });
  Util::onGetSleepCurveTask(streams, [&](int32_t c, const auto&) { codes.push_back(c); });
  return codes;
}

// Separates "no usable message" from a socket error: with no list to look at, the readers report
// -1, while an errorcode from the socket is a different number.
TEST(ResponseUtil, ReplyTextWithoutAStreamsListGivesNoList) {
  struct Case {
    const char* name;
    std::string payload;
  };
  // The rows fail at different depths: the text is no JSON, the top level is no object, or
  // "streams" is missing or no list. In the UTF-8 row the bytes ff and fe cannot occur in valid
  // UTF-8, so one bad name spoils the whole reply although its structure is complete.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not JSON", "streams"},
      {"not UTF-8", std::string("{\"streams\":[{\"id\":201,\"value\":\"\xff\xfe\"}]}")},
      {"a list", "[{\"id\":201}]"},
      {"a number", "7"},
      {"no streams", R"({"errorcode":0})"},
      {"streams not a list", R"({"streams":{"id":201}})"},
      {"streams null", R"({"streams":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Util::readStreams(c.payload));
    // Heartbeats share the outer shape with replies and must be refused for the same reasons.
    EXPECT_FALSE(Util::readHeartBeatData(c.payload));
    EXPECT_EQ(codesOfEveryReader(Util::readStreams(c.payload)), std::vector<int32_t>(9, -1));
  }
  // A list without entries has no first stream to take a code from, so it ends in the same -1 as
  // no list.
  EXPECT_EQ(codesOfEveryReader(streamsOf(R"({"streams":[]})")), std::vector<int32_t>(9, -1)) << "an empty list";
}

TEST(ResponseUtil, StreamEntriesAreReadByTheRecordRules) {
  // Four entries go in and two come out: the 5 and the "s" are dropped, so the object with id 1.0
  // moves from index 3 to index 1.
  const auto streams = streamsOf(
      R"({"streams":[5,{"id":1302,"value":null},"s",{"id":1.0,"errorcode":3,"value":{"a":1},"method":1}]})");
  ASSERT_TRUE(streams);
  ASSERT_EQ(streams->size(), 2u) << "entries that are not objects are skipped";
  EXPECT_EQ((*streams)[0]->_id, 1302);
  // The first object has neither errorcode nor method, so these two checks pin the defaults: 0 for
  // success and 2 for the method.
  EXPECT_EQ((*streams)[0]->_errorcode, 0);
  EXPECT_EQ((*streams)[0]->_method, 2);
  EXPECT_FALSE((*streams)[0]->_value) << "a null value counts as absent";
  EXPECT_EQ((*streams)[1]->_id, 1) << "a whole number written as a real";
  EXPECT_EQ((*streams)[1]->_errorcode, 3);
  EXPECT_EQ((*streams)[1]->_method, 1);

  const std::string bytes = R"({"streams":[{"id":201}]})";
  // The span only views these bytes, so they need an owner that lives through the call. This
  // checks that raw bytes are accepted as well as a string.
  const Bytes raw(bytes.begin(), bytes.end());
  ASSERT_TRUE(Util::readStreams(std::span<const uint8_t>(raw)));
}

// A message that does not read as a reply answers nothing, whatever its
// kind: the transports then let the request wait for its real answer.
TEST(ResponseUtil, MessagesThatAreNotRepliesReadAsNothing) {
  struct Case {
    const char* name;
    std::string payload;
  };
  // The filler alone already has the permitted length, so the JSON around it takes the message
  // past the limit. The text is otherwise well formed, which leaves its size as the only reason to
  // refuse it.
  const std::string big = R"({"streams":[{"id":200,"value":")" +
                          std::string(Util::kMaxMessageBytes, 'x') + R"("}]})";
  // Each message here has no usable stream at all, which is why the whole of it is refused.
  // 2147483648 is the closest case, one more than the largest signed 32-bit number.
  const std::vector<Case> cases = {
      {"only entries that are not objects", R"({"streams":[1,"x",null]})"},
      {"errorcode a fraction", R"({"streams":[{"id":201,"errorcode":0.5}]})"},
      {"errorcode a text", R"({"streams":[{"id":201,"errorcode":"0"}]})"},
      {"errorcode null", R"({"streams":[{"id":201,"errorcode":null}]})"},
      {"errorcode past 32 bits", R"({"streams":[{"id":201,"errorcode":-1e20}]})"},
      {"errorcode just past 32 bits", R"({"streams":[{"id":201,"errorcode":2147483648}]})"},
      {"id a text", R"({"streams":[{"id":"201"}]})"},
      {"id a list", R"({"streams":[{"id":[201]}]})"},
      {"method a fraction", R"({"streams":[{"id":201,"method":1.5}]})"},
      {"longer than the limit", big},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Util::readStreams(c.payload));
  }
  // Right at the limit a message is still read.
  std::string atLimit = R"({"streams":[{"id":201}]})";
  // JSON allows blanks after the last bracket, so padding changes the size but not the meaning.
  // The text has to start out shorter than the limit, or the unsigned subtraction would wrap
  // round.
  atLimit += std::string(Util::kMaxMessageBytes - atLimit.size(), ' ');
  EXPECT_TRUE(Util::readStreams(atLimit));
}

TEST(ResponseUtil, AnUnusableStreamAmongUsableOnesReadsAsCode100) {
  // The first stream decides, as always: unusable, it gives 100 everywhere.
  const auto streams = streamsOf(R"({"streams":[{"id":201,"errorcode":0.5,"value":{"name":"x"}},{"id":202}]})");
  ASSERT_TRUE(streams);
  // The sound second stream is what makes this message a reply; the first one alone, with its
  // errorcode of 0.5, would be refused. The bad entry keeps its place so that the first stream
  // stays the first.
  ASSERT_EQ(streams->size(), 2u);
  EXPECT_EQ((*streams)[0]->_id, 201);
  EXPECT_EQ((*streams)[0]->_errorcode, 100);
  // The value is dropped although it was well formed, so no reader can take data from a stream
  // whose code made no sense.
  EXPECT_FALSE((*streams)[0]->_value);
  // The switch status gets its 100 by another way than the rest: neither 201 nor 202 is a switch,
  // so it finds nothing to report.
  EXPECT_EQ(codesOfEveryReader(streams), std::vector<int32_t>(9, 100));
  // The switch status reads every stream: an unusable one is passed over.
  Util::onGetSwicthStatus(streamsOf(R"({"streams":[{"id":1302,"errorcode":"0","value":1},{"id":1301,"value":1}]})"),
                          [](int32_t code, std::shared_ptr<MVWiFiSocketOutletSwitchStatus> status) {
                            EXPECT_EQ(code, 0);
                            // A fatal assertion returns from the lambda only, which is enough to
                            // keep the lines below it from using a null pointer.
                            ASSERT_TRUE(status);
                            EXPECT_EQ(status->_usb, 1);
                            // The errorcode "0" is a text, so the power stream is unusable and its
                            // value 1 must not show; -1 is what an unreported power reads as.
                            EXPECT_EQ(status->_power, -1);
                          });
}

TEST(ResponseUtil, HeartbeatReadings) {
  // Seven entries leave three. The null, the text "231", the fraction 0.5 and the time 1e10 each
  // cost their entry, while 231.0 and 1.5e9 are whole numbers in another spelling and are kept as
  // 231 and 1500000000.
  const auto readings = Util::readHeartBeatData(
      R"({"streams":[{"id":1302,"value":1,"at":1500000000},null,{"id":300,"value":231.0,"at":1500000001},)"
      R"({"id":300,"value":"231"},{"id":301,"value":1,"at":1.5e9},{"id":1301,"value":0.5},{"id":1303,"at":1e10}]})");
  ASSERT_TRUE(readings);
  // The checks below index up to 2, so a wrong count has to end the test here.
  ASSERT_EQ(readings->size(), 3u) << "readings with a text, a fraction or a count past 32 bits are left out";
  EXPECT_EQ((*readings)[0]->_id, 1302);
  EXPECT_EQ((*readings)[0]->_value, 1);
  EXPECT_EQ((*readings)[0]->_at, 1500000000);
  EXPECT_EQ((*readings)[1]->_id, 300);
  EXPECT_EQ((*readings)[1]->_value, 231);
  EXPECT_EQ((*readings)[2]->_id, 301);
  EXPECT_EQ((*readings)[2]->_at, 1500000000);
}

TEST(ResponseUtil, CodesOfTheFirstStream) {
  struct Case {
    const char* name;
    std::string reply;
    std::vector<int32_t> codes;  // response, info, air, send, learn, switch, timer, temp, sleep
  };
  // A rename reply carries no state packet and no switch, so those two readers give 100 even when
  // the socket reports success. They also give 100 for errorcode 5, where the other readers pass
  // the 5 on. In the last row the 9 belongs to the second stream and must not appear anywhere.
  const std::vector<Case> cases = {
      {"a rename accepted", R"({"streams":[{"id":201}]})", {0, 0, 100, 0, 0, 100, 0, 0, 0}},
      {"socket errorcode", R"({"streams":[{"id":201,"errorcode":5}]})", {5, 5, 100, 5, 5, 100, 5, 5, 5}},
      {"only the first stream counts", R"({"streams":[{"id":201},{"id":202,"errorcode":9}]})",
       {0, 0, 100, 0, 0, 100, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codesOfEveryReader(streamsOf(c.reply)), c.codes);
  }
}

TEST(ResponseUtil, DeviceInformation) {
  struct Case {
    const char* name;
    std::string reply;
    int32_t code;
    std::optional<std::string> name_;  // nothing: no record
  };
  // The name is replaced only when its capitals match; the same words in small letters come
  // through untouched. A value that is no object gives code 0 without a record, so a caller cannot
  // take code 0 as proof that there is one. With errorcode 4 the record is withheld even though
  // the value is complete.
  const std::vector<Case> cases = {
      {"product name", R"({"streams":[{"id":200,"value":{"name":"MorVek S1","mac":"AA"}}]})", 0,
       "Morvek智能遥控插座"},
      {"small letters stay", R"({"streams":[{"id":200,"value":{"name":"morvek s1"}}]})", 0, "morvek s1"},
      {"other name", R"({"streams":[{"id":200,"value":{"name":"Desk"}}]})", 0, "Desk"},
      {"value not an object", R"({"streams":[{"id":200,"value":"Desk"}]})", 0, std::nullopt},
      {"socket error", R"({"streams":[{"id":200,"errorcode":4,"value":{"name":"Desk"}}]})", 4, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted because the checks inside the callback would pass unnoticed if it were not called.
    int calls = 0;
    Util::onGetDeviceInfo(streamsOf(c.reply), [&](int32_t code, std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
      ++calls;
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(info != nullptr, c.name_.has_value());
      // The check above does not stop the callback, so both sides are tested again before the
      // record is used.
      if (info && c.name_) {
        EXPECT_EQ(info->_name, c.name_);
      }
    });
    EXPECT_EQ(calls, 1);
  }
}

TEST(ResponseUtil, AirConditionerState) {
  MVAirRemoteState state;
  state._power = 1;
  state._mode = 4;
  state._temp = 22;
  const std::string packet = platform::base64Encode(state.toSocketOutletPacket());
  // A copy of the good packet with only its first byte changed, so the length cannot be the reason
  // when it is refused.
  Bytes notZero = state.toSocketOutletPacket();
  notZero[0] = 1;
  // The description is pasted in unescaped, so it must not hold a quote or a backslash; the Base64
  // texts and the "%%%" used here have neither.
  auto reply = [](const std::string& description, int errorcode = 0) {
    return R"({"streams":[{"id":1201,"errorcode":)" + std::to_string(errorcode) + R"(,"value":{"description":")" +
           description + R"("}}]})";
  };
  struct Case {
    const char* name;
    std::string reply;
    int32_t code;
  };
  // Every failure ends in the same 100, and the socket's own errorcode 5 is not passed on. The 18
  // zero bytes do start with 0, so that row can only fail on its length.
  const std::vector<Case> cases = {
      {"packet", reply(packet), 0},
      {"socket error", reply(packet, 5), 100},
      {"18 bytes", reply(platform::base64Encode(Bytes(18, 0))), 100},
      {"not starting with 0", reply(platform::base64Encode(notZero)), 100},
      {"not Base64", reply("%%%"), 100},
      {"no value", R"({"streams":[{"id":1201}]})", 100},
      {"description not text", R"({"streams":[{"id":1201,"value":{"description":5}}]})", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Util::onGetAirCondState(streamsOf(c.reply), [&](int32_t code, std::shared_ptr<MVAirRemoteState> got) {
      ++calls;
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(got != nullptr, c.code == 0);
      if (got) {
        // The states are compared through their packets, which makes this a round trip: encode,
        // reply, read, encode again.
        EXPECT_EQ(got->toSocketOutletPacket(), state.toSocketOutletPacket());
      }
    });
    EXPECT_EQ(calls, 1);
  }
}

TEST(ResponseUtil, SwitchStatus) {
  struct Case {
    const char* name;
    std::string reply;
    int32_t code;
    std::vector<int32_t> status;  // power, usb, repeat, wifi; empty: no status
  };
  // One usable switch stream is enough for code 0; with none the code is 100 and there is no
  // status. A switch that was not reported reads -1, except wifi, which reads 0. A reported switch
  // without a value reads 0 instead. In the first row repeat arrives as 2 and is stored as 1, and
  // in the fourth the text "1" reads as 1 while the failed power stream leaves -1.
  const std::vector<Case> cases = {
      {"all four", R"({"streams":[{"id":1302,"value":1},{"id":1301,"value":0},{"id":1303,"value":2},{"id":1304,"value":1}]})",
       0, {1, 0, 1, 1}},
      {"only power", R"({"streams":[{"id":1302,"value":1}]})", 0, {1, -1, -1, 0}},
      {"all failed", R"({"streams":[{"id":1302,"errorcode":3},{"id":1301,"errorcode":3},{"id":1303,"errorcode":3},{"id":1304,"errorcode":3}]})",
       100, {}},
      {"failed ones skipped", R"({"streams":[{"id":1302,"errorcode":3,"value":1},{"id":1301,"value":"1"}]})", 0,
       {-1, 1, -1, 0}},
      {"other streams only", R"({"streams":[{"id":201,"value":1}]})", 100, {}},
      {"value absent reads 0", R"({"streams":[{"id":1303}]})", 0, {-1, -1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Util::onGetSwicthStatus(streamsOf(c.reply), [&](int32_t code, std::shared_ptr<MVWiFiSocketOutletSwitchStatus> s) {
      ++calls;
      EXPECT_EQ(code, c.code);
      // An empty status vector stands for "no status expected", so this compares presence first
      // and stops before the fields are read.
      ASSERT_EQ(s != nullptr, !c.status.empty());
      if (s) {
        EXPECT_EQ((std::vector<int32_t>{s->_power, s->_usb, s->_repeat, s->_wifi}), c.status);
      }
    });
    EXPECT_EQ(calls, 1);
  }
}

TEST(ResponseUtil, TimerTasks) {
  struct Case {
    const char* name;
    std::string reply;
    int32_t code;
    // Nothing and 0 are different outcomes here: nothing means that no list was delivered, 0 that
    // the list came and was empty.
    std::optional<size_t> tasks;
  };
  // The tasks sit in a second "streams" list inside the value of the first stream. When that inner
  // list is missing the code is still 0, so only the absent list tells the caller that no tasks
  // were read. Errorcode 6 withholds the list even though one was sent.
  const std::vector<Case> cases = {
      {"value without streams", R"({"streams":[{"id":210,"value":{"list":[]}}]})", 0, std::nullopt},
      {"value not an object", R"({"streams":[{"id":210,"value":[]}]})", 0, std::nullopt},
      {"socket error", R"({"streams":[{"id":210,"errorcode":6,"value":{"streams":[]}}]})", 6, std::nullopt},
      {"empty list", R"({"streams":[{"id":210,"value":{"streams":[]}}]})", 0, 0},
      {"two tasks", R"({"streams":[{"id":210,"value":{"streams":[{"type":1,"action":{"id":1302,"value":1}},{"type":0}]}}]})",
       0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Util::onGetTimerTask(streamsOf(c.reply), [&](int32_t code, const std::optional<MVWiFiSocketOutletTimerTaskList>& list) {
      ++calls;
      EXPECT_EQ(code, c.code);
      ASSERT_EQ(list.has_value(), c.tasks.has_value());
      if (!list) return;
      EXPECT_EQ(list->size(), *c.tasks);
      // Only the first task is looked into. The second has no action and still counts towards the
      // expected size of 2.
      if (!list->empty()) {
        ASSERT_TRUE(list->front()->_action);
        EXPECT_EQ(list->front()->_action->_id, 1302);
        EXPECT_EQ(list->front()->_action->_value, Json(1));
      }
    });
    EXPECT_EQ(calls, 1);
  }
}

TEST(ResponseUtil, ATaskWhoseActionValueNoIntegerHoldsIsLeftOut) {
  // The action's number of the one task read; nothing: the task is left out.
  const std::vector<std::optional<int64_t>> expected = {
      0, -1, 2147483647, 2147483648LL, 4294967296LL, -4294967298LL, 1, std::nullopt, std::nullopt, 42,
  };
  // The helper pairs each number with its expected reading. The large ones show that the value is
  // not cut to 32 bits: 4294967296 would turn into 0 and -4294967298 into -2.
  testing_support::forEachOutsideNumber(expected, [](const Json& number, std::optional<int64_t> read, size_t) {
    const Json task = {{"type", 0}, {"at", 1623837600}, {"action", {{"id", 1302}, {"value", number}}}};
    const Json reply = {{"streams", Json::array({{{"id", 210}, {"value", {{"streams", Json::array({task})}}}}})}};
    // Kept outside the callback so that the checks can run after the reader has returned and end
    // this case when they fail.
    std::optional<MVWiFiSocketOutletTimerTaskList> list;
    Util::onGetTimerTask(streamsOf(reply.dump()), [&](int32_t code, const auto& tasks) {
      EXPECT_EQ(code, 0);
      list = tasks;
    });
    ASSERT_TRUE(list);
    // An unreadable number costs the task, not the reply: the code stays 0 and a list still
    // arrives, here with no entry.
    ASSERT_EQ(list->size(), read ? 1u : 0u);
    // The list is empty in this case, and calling front() on it would be undefined.
    if (!read) return;
    // A numeric text is no number, and reads as its integer.
    EXPECT_EQ(SocketTaskTime::actionNumber(list->front()), number.is_string() ? std::nullopt : read);
    EXPECT_EQ(SocketTaskTime::actionInteger(list->front()), *read);
  });
}

TEST(ResponseUtil, LearnedSignal) {
  // The wave comes from the simulated socket, so the reader is tested on a signal built from known
  // input: the 38 given here has to come back as a frequency of 38000.
  const std::string wave =
      platform::base64Encode(SimSocketDevice::learnedReply(socket_test_codes::kLearnedPlain, 1000, 38));
  struct Case {
    const char* name;
    std::string reply;
    int32_t code;
    bool signal;
  };
  // Code 0 says only that the socket accepted the request. A wave that cannot be read leaves the
  // signal null without changing the code, so callers have to check both. With errorcode 2 the
  // signal is withheld even though its wave is the good one.
  const std::vector<Case> cases = {
      {"learned", R"({"streams":[{"id":1204,"value":{"wave":")" + wave + R"("}}]})", 0, true},
      {"unreadable wave", R"({"streams":[{"id":1204,"value":{"wave":"AAAA"}}]})", 0, false},
      {"not Base64", R"({"streams":[{"id":1204,"value":{"wave":"!"}}]})", 0, false},
      {"socket error", R"({"streams":[{"id":1204,"errorcode":2,"value":{"wave":")" + wave + R"("}}]})", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Util::onLearnIR(streamsOf(c.reply), [&](std::shared_ptr<MVIrData> signal, int32_t code) {
      ++calls;
      EXPECT_EQ(code, c.code);
      ASSERT_EQ(signal != nullptr, c.signal);
      if (signal) {
        EXPECT_EQ(signal->_freq, 38000);
      }
    });
    EXPECT_EQ(calls, 1);
  }
  // The reply holds the same readable wave that gave a signal above, to show that the reader for
  // sending does not decode it and delivers just the code.
  Util::onSendIR(streamsOf(R"({"streams":[{"id":1202,"value":{"wave":")" + wave + R"("}}]})"),
                 [](std::shared_ptr<MVIrData> signal, int32_t code) {
                   EXPECT_FALSE(signal);
                   EXPECT_EQ(code, 0);
                 });
}

// There is nothing to expect here; the test passes when each reader returns without a crash or an
// exception. The reply is a valid one, so the readers have a result to deliver and no one to
// deliver it to.
TEST(ResponseUtil, MissingCallbacksAreNotCalled) {
  const auto streams = streamsOf(R"({"streams":[{"id":201}]})");
  Util::onGetResponse(streams, nullptr);
  Util::onGetDeviceInfo(streams, nullptr);
  Util::onGetAirCondState(streams, nullptr);
  Util::onSendIR(streams, nullptr);
  Util::onLearnIR(streams, nullptr);
  Util::onGetSwicthStatus(streams, nullptr);
  Util::onGetTimerTask(streams, nullptr);
  Util::onGetConstTempTask(streams, nullptr);
  Util::onGetSleepCurveTask(streams, nullptr);
}

}  // namespace response_util_test
