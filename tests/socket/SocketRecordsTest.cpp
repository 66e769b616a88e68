// SPDX-License-Identifier: GPL-3.0-or-later
// The socket records: equality of sockets, the firmware number, construction
// defaults and the JSON the records write.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletSensorData.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"

namespace socket_records_test {

using Text = std::optional<std::string>;

// An empty optional ({}) leaves the field absent, which the tables below keep apart from an empty
// string. The name and the other fields stay at their construction defaults, so just these three
// can decide a comparison.
std::shared_ptr<MVWiFiSocketOutlet> socketOf(Text mac, Text token, Text ip) {
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_mac = std::move(mac);
  socket->_token = std::move(token);
  socket->_ip = std::move(ip);
  return socket;
}

// The asking socket picks the field to compare by: its MAC if it has one, else its token, else its
// address. There is no falling back once a field is picked, so two different MACs are unequal
// although the tokens match. This makes isEqual one-sided: a socket with a MAC rejects one
// without, while a token-only socket accepts a partner that has a MAC.
TEST(SocketRecords, EqualityIsDecidedByTheAskingSocket) {
  struct Case {
    const char* name;
    std::shared_ptr<MVWiFiSocketOutlet> a;
    std::shared_ptr<MVWiFiSocketOutlet> b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"MAC ignoring case, tokens differ", socketOf("AA:BB:CC:DD:EE:FF", "t1", {}),
       socketOf("aa:bb:cc:dd:ee:ff", "t2", {}), true},
      {"different MACs, same token", socketOf("AA:BB:CC:DD:EE:01", "t1", {}), socketOf("AA:BB:CC:DD:EE:02", "t1", {}),
       false},
      {"MAC against a socket without one", socketOf("AA:BB:CC:DD:EE:FF", "t1", {}), socketOf({}, "t1", {}), false},
      {"token only, other has a MAC", socketOf({}, "t1", {}), socketOf("AA:BB:CC:DD:EE:FF", "t1", {}), true},
      {"empty MAC counts as none", socketOf("", "t1", {}), socketOf("11:22:33:44:55:66", "t1", {}), true},
      {"tokens compare exactly", socketOf({}, "Token", {}), socketOf({}, "token", {}), false},
      {"address only", socketOf({}, {}, "10.0.0.7"), socketOf({}, "t9", "10.0.0.7"), true},
      {"empty token falls to the address", socketOf({}, "", "10.0.0.7"), socketOf({}, {}, "10.0.0.7"), true},
      {"nothing set equals nothing", socketOf({}, {}, {}), socketOf({}, {}, {}), false},
      {"all empty equals nothing", socketOf("", "", ""), socketOf("", "", ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->isEqual(c.b), c.equal);
    // The hashes must agree in each row, also the unequal ones. Equal pairs may differ in token or
    // lack a MAC, so a hash taken from any one of these fields would give equal sockets different
    // hashes.
    EXPECT_EQ(c.a->hash(), c.b->hash());
  }
  const auto bare = socketOf({}, {}, {});
  EXPECT_FALSE(bare->isEqual(bare)) << "a socket with no identity is not even equal to itself";
}

// Empty parts between underscores are dropped before counting: "a__b_c9" gives a, b, c9, and the
// third part yields 9. The number is read after the part's first character and stops at the first
// non-digit, so V3x gives 3 and Vx3 gives 0. Fewer than three parts also give 0.
TEST(SocketRecords, VersionCodeReadsTheThirdPart) {
  struct Case {
    Text version;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"a__b_c9", 9}, {"a_b", 0},      {std::nullopt, 0}, {"MV_S1_V12", 12}, {"MV_S1_V", 0},
      {"_MV_S1_V7_", 7}, {"MV_S1_V3x", 3}, {"MV_S1_Vx3", 0}, {"", 0},        {"MV_S1_V12_beta", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.value_or("(absent)"));
    MVWiFiSocketOutlet socket;
    socket._version = c.version;
    EXPECT_EQ(socket.versionCode(), c.code);
  }
}

// An empty reply leaves -1 in the four switch fields, which keeps "not reported" apart from a
// reported 0. The wifi field is the exception and starts at 0.
TEST(SocketRecords, SwitchStatusStartsUnread) {
  const auto status = MVWiFiSocketOutletSwitchStatus::objectWithDictionary(Json::object());
  EXPECT_EQ(status->_power, -1);
  EXPECT_EQ(status->_usb, -1);
  EXPECT_EQ(status->_repeat, -1);
  EXPECT_EQ(status->_light, -1);
  EXPECT_EQ(status->_wifi, 0);
}

TEST(SocketRecords, TimerTaskActionWithoutValueWritesNoValue) {
  const auto task = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Json{{"type", 1}, {"enable", 1}, {"id_seq", 1500000000}, {"at", 3600}, {"action", {{"id", 1302}}}});
  ASSERT_TRUE(task->_action);
  EXPECT_EQ(task->_action->_id, 1302);
  const Json action = task->toJsonObject()["action"];
  EXPECT_FALSE(action.contains("value")) << platform::dumpJson(action);
  // The input names no method, so the 2 comes from the record itself.
  EXPECT_EQ(action["method"], 2);

  // A JSON null value counts as none as well.
  const auto nulled = MVWiFiSocketOutletTimerTask::objectWithDictionary(Json{{"action", {{"id", 1302}, {"value", nullptr}}}});
  EXPECT_FALSE(nulled->toJsonObject()["action"].contains("value"));
}

TEST(SocketRecords, SensorRecordsKeepTheServiceTimeTextAndWriteDates) {
  const auto reading = MVWiFiSocketOutletSensorData::objectWithDictionary(
      Json{{"type", 1}, {"value", 231}, {"device_token", "d1"}, {"at", "2016-05-17 08:30:00"}});
  EXPECT_EQ(reading->_at, "2016-05-17 08:30:00");
  EXPECT_EQ(reading->toJsonObject()["at"], "2016-05-17 08:30:00");

  const auto page = MVWiFiSocketOutletSensorDataPageInfo::objectWithDictionary(
      Json{{"period", 3600}, {"device_token", "d1"}, {"start", "2016-05-17 00:00:00"}, {"end", "2016-05-18 00:00:00"}});
  // The start and end have to be present before the written text can be compared. Reading and
  // writing must use the same time zone, or the text would come back shifted.
  ASSERT_TRUE(page->_start && page->_end);
  const Json written = page->toJsonObject();
  EXPECT_EQ(written["start"], "2016-05-17 00:00:00");
  EXPECT_EQ(written["end"], "2016-05-18 00:00:00");
}

}  // namespace socket_records_test
