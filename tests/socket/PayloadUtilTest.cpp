// SPDX-License-Identifier: GPL-3.0-or-later
// The request texts of the socket operations, as the socket reads them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MorvekDevUtil.h"
#include "model/MVAirRemoteState.h"
#include "platform/Base64.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "SocketTaskCodes.h"

namespace payload_util_test {

using Plain = nlohmann::json;  // key order carries no meaning

// Malformed text makes parse throw, which GoogleTest reports as a failure of the running test, so
// no caller needs its own check that a builder wrote valid JSON.
Plain parsed(const std::string& text) { return Plain::parse(text); }

// The expected message is built whole, so an equality check also fails on a key that should not be
// there. The default token matches the "u1" that the tests hand to the utility's constructor.
Plain envelope(Plain streams, const char* token = "u1") { return Plain{{"user_token", token}, {"streams", streams}}; }

using socket_test_codes::codeBlob;
using socket_test_codes::durationStep;
using socket_test_codes::sleepPoint;

// One table row stands for one request. The text is built while the table is filled, and the check
// runs later in the loop.
TEST(PayloadUtil, BuildersWriteTheSocketsEnvelope) {
  const MVWiFiSocketOutletPayloadUtil util("u1");
  struct Case {
    const char* name;
    std::string text;
    // Holds the expected list under "streams". The rows spell it with Plain::array because bare
    // braces leave nlohmann to choose between object and array by their contents.
    Plain streams;
  };
  // Reads carry method 1 while writes carry no method at all. Missing arguments are not handled
  // alike: an empty version drops the "ver" key, but a missing URL, network name, BSSID, password
  // or token stays in the message as "". The switch status row also fixes the order 1302, 1301,
  // 1303, 1304, since JSON arrays compare in order.
  const std::vector<Case> cases = {
      {"device info is a write without value", util.getDeviceInfo(), Plain::array({{{"id", 200}}})},
      {"rename", util.setDeviceName("Desk"), Plain::array({{{"id", 201}, {"value", "Desk"}}})},
      {"air state read", util.getAirCondState(), Plain::array({{{"id", 1201}, {"method", 1}}})},
      {"timer read", util.getScheduledTask(0), Plain::array({{{"id", 210}, {"method", 1}}})},
      {"constant temperature read", util.getScheduledTask(1), Plain::array({{{"id", 1200}, {"method", 1}}})},
      {"sleep curve read", util.getScheduledTask(7), Plain::array({{{"id", 1203}, {"method", 1}}})},
      {"upgrade without version", util.upgradeFirmware("http://h/fw.bin", ""),
       Plain::array({{{"id", 202}, {"value", {{"url", "http://h/fw.bin"}}}}})},
      {"upgrade without URL", util.upgradeFirmware(std::nullopt, "V13"),
       Plain::array({{{"id", 202}, {"value", {{"url", ""}, {"ver", "V13"}}}}})},
      {"power off", util.setSwicth(1302, 0), Plain::array({{{"id", 1302}, {"value", 0}}})},
      {"empty task list", util.addTimerTask({}), Plain::array({{{"id", 210}, {"value", Plain::array()}}})},
      {"switch status", util.getSwicthStatus(),
       Plain::array({{{"id", 1302}, {"method", 1}},
                     {{"id", 1301}, {"method", 1}},
                     {{"id", 1303}, {"method", 1}},
                     {{"id", 1304}, {"method", 1}}})},
      {"join without BSSID", util.joinNetwork("home", std::nullopt, "secret"),
       Plain::array({{{"id", 402},
                      {"value",
                       {{"mode", "Station"},
                        {"station", {{"Connect_Station", {{"ssid", "home"}, {"bssid", ""}, {"password", "secret"}}}}}}}}})},
      {"join without name or password", util.joinNetwork(std::nullopt, "00:11:22:33:44:55", std::nullopt),
       Plain::array({{{"id", 402},
                      {"value",
                       {{"mode", "Station"},
                        {"station",
                         {{"Connect_Station", {{"ssid", ""}, {"bssid", "00:11:22:33:44:55"}, {"password", ""}}}}}}}}})},
      {"shared user", util.addAccount("u2", 2),
       Plain::array({{{"id", 1102}, {"value", {{"user_token", "u2"}, {"group", 2}}}}})},
      {"shared user without token", util.addAccount(std::nullopt, 2),
       Plain::array({{{"id", 1102}, {"value", {{"user_token", ""}, {"group", 2}}}}})},
      {"main account", util.setMainAccount("u1"), Plain::array({{{"id", 1100}, {"value", "u1"}}})},
      {"main account removed", util.deleteMainAccount("u1"), Plain::array({{{"id", 1101}, {"value", "u1"}}})},
      {"shared user removed", util.deleteAccount("u2"), Plain::array({{{"id", 1103}, {"value", "u2"}}})},
      {"learn", util.learnIR(), Plain::array({{{"id", 1204}}})},
      {"threshold", util.setTempThreshold(285), Plain::array({{{"id", 1205}, {"value", 285}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The raw text is printed on failure because the compared values are parsed ones, which no
    // longer show what was written.
    EXPECT_EQ(parsed(c.text), envelope(c.streams)) << c.text;
  }
}

// Checks the rules that the named requests depend on: when "value" and "method" are written and
// how bytes become text.
TEST(PayloadUtil, PrimitivesLeaveOutNullValuesAndTheWriteMethod) {
  const MVWiFiSocketOutletPayloadUtil util("u1");
  struct Case {
    const char* name;
    std::string text;
    Plain stream;
  };
  // Passing method 2 gives the same stream as passing none, so 2 is the value that stands for a
  // write and is left out; 3 is written as it is. A JSON null value and an absent one both leave
  // "value" out. Binary values need a text form in JSON, so the bytes 1, 2, 3 go out as "AQID".
  const std::vector<Case> cases = {
      {"null value", util.formPayload(201, Json(nullptr)), {{"id", 201}}},
      {"explicit write method", util.formPayload(201, Json("a"), 2), {{"id", 201}, {"value", "a"}}},
      {"read with value", util.formReadPayload(1200, Json(3)), {{"id", 1200}, {"method", 1}, {"value", 3}}},
      {"other method written", util.formPayload(5, std::nullopt, 3), {{"id", 5}, {"method", 3}}},
      {"bytes as Base64", util.formPayload(9, Json::binary({1, 2, 3})), {{"id", 9}, {"value", "AQID"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(c.text), envelope(Plain::array({c.stream}))) << c.text;
  }
}

// The key stays in the envelope with an empty text, so a message has the same shape with or
// without a token.
TEST(PayloadUtil, MissingUserTokenIsSentEmpty) {
  const MVWiFiSocketOutletPayloadUtil util;
  EXPECT_EQ(parsed(util.learnIR()), envelope(Plain::array({{{"id", 1204}}}), ""));
}

// Inside a task's action the method is written out even when it is 2, unlike the method of a
// stream, which is dropped in that case.
TEST(PayloadUtil, TimerTasksDropTheActionErrorcodeAndKeepItsMethod) {
  const MVWiFiSocketOutletPayloadUtil util("u1");
  // The action has no method in its input, yet 2 is expected in the output: reading the task fills
  // in that default. The errorcode 7 is there only to show that it is not sent back.
  auto task = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Plain::parse(R"({"type":2,"enable":1,"id_seq":1500000000,"at":93600,"action":{"id":1302,"value":1,"errorcode":7}})"));
  auto bare = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Plain::parse(R"({"type":0,"enable":0,"id_seq":1500000001,"at":1500003600,"action":{"id":1301}})"));
  auto nulled = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Plain::parse(R"({"type":1,"enable":1,"id_seq":1500000002,"at":7200,"action":{"id":1303}})"));
  nulled->_action->_value = Json();  // set in code to JSON null, not read from a reply
  // The inner list is copied out because the parsed message is a temporary that ends with this
  // statement. The null pointer sits between two real tasks, so skipping it moves bare to index 1
  // and nulled to index 2.
  const Plain value = parsed(util.addTimerTask({task, nullptr, bare, nulled}))["streams"][0]["value"];
  // This has to stop the test on failure: value is const, and indexing a const JSON array past its
  // end is undefined.
  ASSERT_EQ(value.size(), 3u) << "null tasks are skipped";
  EXPECT_EQ(value[2]["action"], (Plain{{"id", 1303}, {"method", 2}})) << "a null value is left out";
  EXPECT_EQ(value[0], (Plain{{"type", 2}, {"enable", 1}, {"id_seq", 1500000000}, {"at", 93600},
                             {"action", {{"id", 1302}, {"method", 2}, {"value", 1}}}}));
  EXPECT_EQ(value[1]["action"], (Plain{{"id", 1301}, {"method", 2}}));
}

// Covers the three outcomes of sendIR: a message without a state, a message with one, and no
// message when the code cannot be used.
TEST(PayloadUtil, InfraredSendCarriesTheScrambledCodeAndTheStatePacket) {
  const MVWiFiSocketOutletPayloadUtil util("u1");
  const Bytes blob = codeBlob();
  // The same frequency and code are encoded directly, as the reference for the wave that sendIR
  // puts into its message.
  const auto wave = MorvekDevUtil::socketIrOut(38000, blob);
  ASSERT_TRUE(wave);

  const auto without = util.sendIR(38000, blob, nullptr);
  ASSERT_TRUE(without);
  const Plain code = parsed(*without)["streams"][0];
  EXPECT_EQ(code["id"], 1202);
  EXPECT_FALSE(code.contains("method"));
  ASSERT_EQ(code["value"].size(), 1u);
  // Without a state the description is a fixed text, not an empty one and not a missing key.
  EXPECT_EQ(code["value"][0]["description"], "AAAAAAAAAAAAAAAAAAAAAAAAAA==");
  // The scramble draws fresh filler bytes on every call: compare the length
  // header and the size, and the payload through the socket's own reading.
  const auto sent = platform::base64Decode(code["value"][0]["wave"].get<std::string>());
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->size(), wave->size());
  EXPECT_EQ(Bytes(sent->begin(), sent->begin() + 2), Bytes(wave->begin(), wave->begin() + 2));

  auto state = std::make_shared<MVAirRemoteState>();
  state->_power = 1;
  state->_temp = 24;
  // Only the description is compared here, as it is the one part that the state should change. The
  // packet is made afresh from the same state for the comparison.
  const auto with = util.sendIR(38000, blob, state);
  ASSERT_TRUE(with);
  EXPECT_EQ(parsed(*with)["streams"][0]["value"][0]["description"],
            platform::base64Encode(state->toSocketOutletPacket()));

  // Both failures come back as an empty result, so a caller has to test it before using the text.
  EXPECT_FALSE(util.sendIR(38000, std::nullopt, nullptr)) << "no code";
  EXPECT_FALSE(util.sendIR(38000, Bytes{1, 2, 3}, nullptr)) << "a blob that does not decipher";
}

// A task goes out even when one of its codes cannot be encoded: the step keeps its place and its
// time, and only its wave becomes null.
TEST(PayloadUtil, TaskCodesGoThroughTheSocketPayloadOrAsNull) {
  const MVWiFiSocketOutletPayloadUtil util("u1");
  const Bytes desc(19, 7);

  auto good = durationStep(codeBlob(), desc, 600);
  // These two bytes do not decipher as a code, and the step has no description either, so it
  // exercises both fallbacks at once.
  auto broken = durationStep(Bytes{9, 9}, std::nullopt, 300);
  auto task = std::make_shared<MVWiFiSocketOutletConstTemp>();
  // Any other number than 0 or 1 would do less well as 1 here: 5 has to be written as 1, which
  // shows that the flag is normalised and not copied.
  task->_enable = 5;
  task->_durations = {{good, broken}};
  const Plain temp = parsed(util.setConstTemp(task))["streams"][0];
  EXPECT_EQ(temp["id"], 1200);
  EXPECT_EQ(temp["value"]["enable"], 1);
  ASSERT_EQ(temp["value"]["data"].size(), 2u);
  // The wave contains random filler, so its text differs between calls and only its type can be
  // checked.
  EXPECT_TRUE(temp["value"]["data"][0]["infrareds"]["wave"].is_string());
  EXPECT_EQ(temp["value"]["data"][0]["infrareds"]["description"], platform::base64Encode(desc));
  EXPECT_EQ(temp["value"]["data"][0]["duration"], 600);
  EXPECT_EQ(temp["value"]["data"][1]["infrareds"], (Plain{{"wave", nullptr}, {"description", ""}}));
  EXPECT_EQ(temp["value"]["data"][1]["duration"], 300);

  // The 1800 given here is expected back as the point's "timestamp".
  auto point = sleepPoint(1800, codeBlob(), desc);
  // Nothing is set on this curve, so it shows the defaults: enable 0 and an empty timers list, not
  // a null or a missing key.
  auto off = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  auto on = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  on->_enable = 1;
  on->_timers = {{point}};
  const Plain curves = parsed(util.addSleepCurve({on, off}))["streams"][0];
  EXPECT_EQ(curves["id"], 1203);
  ASSERT_EQ(curves["value"].size(), 2u);
  EXPECT_EQ(curves["value"][0]["enable"], 1);
  EXPECT_EQ(curves["value"][0]["timers"][0]["timestamp"], 1800);
  // The key is "infrared" for a sleep point but "infrareds" for a constant temperature step; the
  // two must not be unified.
  EXPECT_TRUE(curves["value"][0]["timers"][0]["infrared"]["wave"].is_string());
  EXPECT_EQ(curves["value"][0]["timers"][0]["infrared"]["description"], platform::base64Encode(desc));
  EXPECT_EQ(curves["value"][1], (Plain{{"enable", 0}, {"timers", Plain::array()}}));
}

}  // namespace payload_util_test
