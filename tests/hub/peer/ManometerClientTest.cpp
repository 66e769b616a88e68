// SPDX-License-Identifier: GPL-3.0-or-later
// The blood-pressure service client against a loopback fake server.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeWebServer.h"
#include "hub/MVManometerClient.h"
#include "net/MVNetUtil.h"
#include "net/ServiceEndpoints.h"
#include "platform/UserDefaults.h"
#include "support/Loopback.h"
#include "support/TempDir.h"
#include "support/WebClientFixture.h"

namespace {

// Ends in a slash because the tests append the method name directly.
const std::string kBasePath = "/smarthome/shmv/manometer/";

// What a callback delivered: the code, whether a list came and its size.
struct Outcome {
  int32_t code = -1;
  bool hasList = false;
  size_t count = 0;
  // users() and readings() give only the first three values when they build an Outcome, so this
  // one keeps its default there. Those values go by position, so the order of code, hasList and
  // count must stay.
  bool onMain = false;
  std::vector<std::shared_ptr<MVManometerUser>> users = {};
  std::vector<std::shared_ptr<MVManometerUserMeasureData>> readings = {};
};

class ManometerClientTest : public testing_support::WebClientFixture {
 protected:
  void SetUp() override {
    WebClientFixture::SetUp();
    // The server's address is known only after the base class's SetUp, so the client is made
    // second.
    client_ = std::make_unique<MVManometerClient>(V2ClientConfig{server_.baseUrl() + kBasePath, 3000});
  }
  void TearDown() override {
    client_.reset();
    // One test points the shared client at this test's server. Dropping it keeps that address from
    // reaching the next test.
    MVManometerClient::resetForTesting();
    WebClientFixture::TearDown();
    tzset();  // a test may have pinned the zone
  }

  // Asks for the members and hands the callback's result back as a value, so that a test can read
  // it in a straight line. The result is optional, and callers check it before they read it. No
  // device (nullopt) is a case of its own and is passed on as it is.
  std::optional<Outcome> users(const std::optional<std::string>& device) {
    return runOperation<Outcome>([&](std::function<void(Outcome)> done) {
      client_->getUserList(device, [done](int32_t code, const MVManometerClient::List<MVManometerUser>& list) {
        // A missing list and an empty one both count 0; hasList tells them apart.
        Outcome o{code, list.has_value(), list ? list->size() : 0};
        // The list arrives by reference for the length of the callback, so its records are copied
        // into the outcome before done() passes it on.
        if (list) o.users = *list;
        done(o);
      });
    });
  }
  // The counterpart of users() for one member's readings. The id is 64 bits wide, while page and
  // size are 32.
  std::optional<Outcome> readings(int64_t userId, int32_t page, int32_t size) {
    return runOperation<Outcome>([&](std::function<void(Outcome)> done) {
      client_->getUserMeasureData(
          userId, page, size, [done](int32_t code, const MVManometerClient::List<MVManometerUserMeasureData>& list) {
            Outcome o{code, list.has_value(), list ? list->size() : 0};
            if (list) o.readings = *list;
            done(o);
          });
    });
  }

  std::unique_ptr<MVManometerClient> client_;
};

TEST_F(ManometerClientTest, RequestsAreFormPostsOfCodedParameters) {
  struct Case {
    const char* name;
    std::function<void()> start;
    const char* path;
    Json params;
  };
  // Each request is held in a function, so it starts only when the loop reaches its row and its
  // reply is queued. A missing device must be sent as an empty text and not left out. The id 1 <<
  // 40 does not fit in 32 bits, so a narrowing on the way would change the parameters.
  const std::vector<Case> cases = {
      {"users without a device", [&] { users(std::nullopt); }, "get_users", Json{{"device", ""}}},
      {"users of a device", [&] { users(std::string("AC:DE:48:00:11:22")); }, "get_users",
       Json{{"device", "AC:DE:48:00:11:22"}}},
      {"readings", [&] { readings(42, 0, 10); }, "getMeasureDataByUserId",
       Json{{"user_id", 42}, {"page_index", 0}, {"page_size", 10}}},
      {"readings of a large id", [&] { readings(int64_t{1} << 40, 2, 5); }, "getMeasureDataByUserId",
       Json{{"user_id", int64_t{1} << 40}, {"page_index", 2}, {"page_size", 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server_.requestCount();
    // Queued before the start, because the request needs its answer while the call waits. An empty
    // list suits both methods.
    server_.enqueue(kBasePath + c.path, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}));
    c.start();
    const auto requests = server_.requests();
    // Exactly one more request: a repeated or additional one would fail here.
    ASSERT_EQ(requests.size(), before + 1);
    const auto& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kBasePath + c.path);
    // The whole parameter object travels in a single form field. The server's decoded copy of it
    // is compared as JSON below.
    ASSERT_EQ(r.form.size(), 1u);
    EXPECT_EQ(r.form[0].first, "params");
    EXPECT_EQ(r.v2Params, c.params);
    EXPECT_EQ(r.header("Accept-Encoding"), "gzip, deflate");
    // Looks for the type inside the header, so that a charset after it would not matter.
    EXPECT_NE(r.header("Content-Type").value_or("").find("application/x-www-form-urlencoded"), std::string::npos);
  }
}

TEST_F(ManometerClientTest, RepliesBecomeCodesAndLists) {
  const Json member = {{"id", 7}, {"nick", "爸爸"}};
  struct Case {
    const char* name;
    fakes::ScriptedReply reply;
    int32_t code;
    bool hasList;
    size_t count;
  };
  // Each row ends with the code, whether a list comes, and its size. A list comes only with code
  // 10000 and an array as data; a refusal such as 10002 gives none, even when data came along. A
  // reply with no errcode gives 0. A body that cannot be read as a JSON object, a text/html type
  // or status 500 gives 10001 whatever the body says.
  const std::vector<Case> cases = {
      {"empty list enciphered", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}, true), 10000,
       true, 0},
      {"empty list as plain JSON", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}), 10000,
       true, 0},
      {"two members, text/plain", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {member, member}}}, true,
                                                           "text/plain"),
       10000, true, 2},
      {"non-object elements skipped",
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array({member, 3, "x", nullptr, member})}}),
       10000, true, 2},
      {"data missing", fakes::ScriptedReply::v2({{"errcode", 10000}}), 10000, false, 0},
      {"data null", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", nullptr}}), 10000, false, 0},
      {"data an object", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", member}}), 10000, false, 0},
      {"data a number", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", 5}}), 10000, false, 0},
      {"refused with data", fakes::ScriptedReply::v2({{"errcode", 10002}, {"data", {member}}}), 10002, false, 0},
      {"errcode missing", fakes::ScriptedReply::v2({{"data", {member}}}), 0, false, 0},
      {"body not UTF-8", fakes::ScriptedReply::raw(200, std::string("\xff\xfe{\"errcode\":10000}"), "application/json"),
       10001, false, 0},
      {"body a JSON array", fakes::ScriptedReply::raw(200, "[1,2]", "application/json"), 10001, false, 0},
      {"text/html", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}, false, "text/html"),
       10001, false, 0},
      {"status 500", fakes::ScriptedReply::raw(500, R"({"errcode":10000,"data":[]})", "application/json"), 10001,
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each reply goes through both methods, since they must treat it alike. The members carry none
    // of a reading's fields, yet two of them still count as two readings: an object makes a record
    // even when its fields are absent.
    for (const bool ofReadings : {false, true}) {
      SCOPED_TRACE(ofReadings ? "readings" : "members");
      server_.enqueue(kBasePath + (ofReadings ? "getMeasureDataByUserId" : "get_users"), c.reply);
      const auto outcome = ofReadings ? readings(42, 0, 10) : users(std::string("dev"));
      // Stops here if no outcome came, because the lines below read it.
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->code, c.code);
      EXPECT_EQ(outcome->hasList, c.hasList);
      EXPECT_EQ(outcome->count, c.count);
      EXPECT_TRUE(outcome->onMain);
    }
  }
}

TEST_F(ManometerClientTest, NothingListeningGives10001Once) {
  // Replaces the fixture's client with one whose port has no listener, so the connection itself
  // fails and no reply is ever parsed.
  client_ = std::make_unique<MVManometerClient>(
      V2ClientConfig{"http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + kBasePath, 3000});
  int calls = 0;
  int32_t code = -1;
  // Starts as true, so the false expected at the end can come only from the callback.
  bool listed = true;
  // The callback writes to locals by reference, so the test has to pump the loop before it leaves
  // this scope.
  client_->getUserList(std::nullopt, [&](int32_t c, const MVManometerClient::List<MVManometerUser>& list) {
    ++calls;
    code = c;
    listed = list.has_value();
  });
  ASSERT_TRUE(loop_->runUntil([&] { return calls > 0; }, kCompletionWaitMs));
  // A little more pumping shows no second callback follows.
  loop_->runUntil([] { return false; }, 50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(code, 10001);
  EXPECT_FALSE(listed);
}

TEST_F(ManometerClientTest, RecordsTakeTheirFieldsAndDates) {
  // The service's dates carry no zone and are read as local time, so the zone is pinned before the
  // first reply is parsed. It lasts to the end of the test body; TearDown then calls tzset() once
  // more.
  testing_support::ScopedEnv zone("TZ", "CST-8");
  tzset();
  // The id is above the 32-bit range. The unknown key must do no harm to the fields around it.
  const Json father = {{"id", 9000000000LL},
                       {"name", "张三"},
                       {"nick", "爸爸"},
                       {"device", "dev-1"},
                       {"gender", 1},
                       {"portrait", "p3"},
                       {"height", 172},
                       {"weight", 70},
                       {"birthday", "1960-05-04 00:00:00"},
                       {"last_time", "2016-03-01 08:30:00"},
                       {"unknown", "ignored"}};
  // The same member with a last_time that is no date. Only that field may be lost; the id and
  // height are checked again below to show it.
  Json mother = father;
  mother["last_time"] = "yesterday";
  mother["nick"] = "妈妈";
  server_.enqueue(kBasePath + "get_users",
                  fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {father, mother}}}, true));
  const auto members = users(std::string("dev-1"));
  ASSERT_TRUE(members);
  ASSERT_EQ(members->users.size(), 2u);
  const auto& a = *members->users[0];
  EXPECT_EQ(a._id, 9000000000LL);
  EXPECT_EQ(a._name, "张三");
  EXPECT_EQ(a._nick, "爸爸");
  EXPECT_EQ(a._device, "dev-1");
  EXPECT_EQ(a._gender, 1);
  EXPECT_EQ(a._portrait, "p3");
  EXPECT_EQ(a._height, 172);
  EXPECT_EQ(a._weight, 70);
  ASSERT_TRUE(a._last_time);
  // 08:30 in UTC+8 is 00:30 UTC. A parse in another zone would miss this number by whole hours.
  EXPECT_EQ(*a._last_time, Date(std::chrono::seconds(1456792200)));  // 2016-03-01 00:30 UTC
  ASSERT_TRUE(a._birthday);
  // The birthday lies before 1970, so it is a negative time. Formatting it back shows that the
  // round trip holds there too.
  EXPECT_EQ(MVNetUtil::formatDateTime(*a._birthday), "1960-05-04 00:00:00");
  const auto& b = *members->users[1];
  EXPECT_FALSE(b._last_time);
  EXPECT_EQ(b._nick, "妈妈");
  EXPECT_EQ(b._id, 9000000000LL);
  EXPECT_EQ(b._height, 172);

  const Json reading = {{"user_id", 9000000000LL}, {"high", 131}, {"low", 82}, {"heart_beat", 70},
                        {"vessel_age", 50},        {"time", "2016-03-02 21:05:00"}};
  Json undated = reading;
  // Well formed, but no such day exists. It must give no date, rather than roll over to 1 March as
  // mktime would do.
  undated["time"] = "2016-02-30 10:00:00";
  server_.enqueue(kBasePath + "getMeasureDataByUserId",
                  fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {reading, undated}}}));
  const auto list = readings(9000000000LL, 0, 10);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->readings.size(), 2u);
  const auto& r = *list->readings[0];
  EXPECT_EQ(r._user_id, 9000000000LL);
  EXPECT_EQ(r._high, 131);
  EXPECT_EQ(r._low, 82);
  EXPECT_EQ(r._heart_beat, 70);
  EXPECT_EQ(r._vessel_age, 50);
  ASSERT_TRUE(r._time);
  EXPECT_EQ(MVNetUtil::formatDateTime(*r._time), "2016-03-02 21:05:00");
  EXPECT_FALSE(list->readings[1]->_time);
  EXPECT_EQ(list->readings[1]->_high, 131);
}

TEST_F(ManometerClientTest, SharedClientUsesTheConfiguredManometerBase) {
  EXPECT_EQ(ServiceEndpoints::defaults().manometer, "http://127.0.0.1:8080/smarthome/shmv/manometer/");
  EXPECT_EQ(ServiceEndpoints::allAt(server_.baseUrl()).manometer, server_.baseUrl() + kBasePath);
  // The path differs from both the default and kBasePath, so the check below passes only if the
  // stored setting is used.
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"manometer", server_.baseUrl() + "/bp/"}}));
  // Drops the shared client, so that the next sharedClient() is made from the setting just stored.
  MVManometerClient::resetForTesting();
  EXPECT_EQ(MVManometerClient::sharedClient().http().config().baseUrl, server_.baseUrl() + "/bp/");
  EXPECT_EQ(MVManometerClient::sharedClient().http().config().acceptEncoding, "gzip, deflate");
}

}  // namespace
