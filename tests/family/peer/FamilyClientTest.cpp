// SPDX-License-Identifier: GPL-3.0-or-later
// The family service client against a loopback fake server.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "family/MVFamilyClient.h"
#include "net/ServiceEndpoints.h"
#include "platform/UserDefaults.h"
#include "support/Loopback.h"
#include "support/LoopbackServiceFixture.h"

namespace {

// Checks how getNewUserIdByOldId turns an HTTP exchange into a code and an id: what is sent, what
// each shape of reply becomes, and what a failed connection gives. A test queues a reply for the
// path, then calls map, which starts the request, runs the main loop and hands back what the
// callback saw. The shared client is reset around each test, and once more where a test moves the
// endpoint.
constexpr int64_t kWaitMs = 10000;
const std::string kBasePath = "/mqir/mvtt/";
const std::string kPath = kBasePath + "user/loadUserByOldId";

struct Mapped {
  int32_t code = -1;
  uint64_t id = 0;
  bool onMain = false;
};

class FamilyClientTest : public testing_support::LoopbackServiceTest {
 protected:
  void SetUp() override {
    startServer([](const ServiceEndpoints& at) { return Json{{"family", at.family}}; });
    MVFamilyClient::resetForTesting();
  }
  void TearDown() override {
    MVFamilyClient::resetForTesting();
    LoopbackServiceTest::TearDown();
  }

  // Makes the asynchronous call look synchronous: the callback fills a local while the loop runs
  // here. An empty result means no callback came within kWaitMs, so callers assert on it before
  // reading.
  std::optional<Mapped> map(const std::optional<std::string>& accountId) {
    std::optional<Mapped> outcome;
    MVFamilyClient::sharedClient().getNewUserIdByOldId(accountId, [&](int32_t code, uint64_t id) {
      outcome = Mapped{code, id, loop_->isMainThread()};
    });
    loop_->runUntil([&] { return outcome.has_value(); }, kWaitMs);
    return outcome;
  }

};

TEST_F(FamilyClientTest, SendsTheAccountIdTextUnderTheFamilyBase) {
  const std::vector<std::pair<std::optional<std::string>, Json>> cases = {
      {std::string("abc"), Json{{"user_id", "abc"}}},
      {std::nullopt, Json{{"user_id", ""}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    server_.enqueue(kPath, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", 1}}}}));
    ASSERT_TRUE(map(cases[i].first));
    // The server keeps its requests across the loop and each map call sends one, so case i is
    // found at index i.
    const auto request = server_.requests().at(i);
    EXPECT_EQ(request.path, kPath);
    EXPECT_EQ(request.v2Params, cases[i].second);
  }
  EXPECT_EQ(ServiceEndpoints::defaults().family, "http://127.0.0.1:8080/mqir/mvtt/");
}

TEST_F(FamilyClientTest, RepliesBecomeACodeAndAnId) {
  struct Case {
    const char* name;
    fakes::ScriptedReply reply;
    int32_t code;
    uint64_t id;
  };
  // 18446744073709551615 fits neither a signed 64-bit integer nor, exactly, a double, so it comes
  // through intact only if the id is read as unsigned.
  const uint64_t largest = std::numeric_limits<uint64_t>::max();
  // An accepted reply without a usable id keeps code 10000 and gives id 0, so the code alone does
  // not prove an id. A refusal passes its own code on and drops the id: errcode 12 with id 9
  // becomes 12 and 0. An unreadable body or status 500 becomes 10001, even when the body says
  // 10000.
  const std::vector<Case> cases = {
      {"plain id", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", 77}}}}), 10000, 77},
      {"largest unsigned id", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", largest}}}}), 10000,
       largest},
      {"encoded reply", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", 5}}}}, true, "text/plain"),
       10000, 5},
      {"data not an object", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array({1})}}), 10000, 0},
      {"data without id", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"name", "x"}}}}), 10000, 0},
      {"no data", fakes::ScriptedReply::v2({{"errcode", 10000}}), 10000, 0},
      {"refused", fakes::ScriptedReply::v2({{"errcode", 12}, {"data", {{"id", 9}}}}), 12, 0},
      {"unreadable reply", fakes::ScriptedReply::raw(200, "<html>down</html>", "text/plain"), 10001, 0},
      {"server error", fakes::ScriptedReply::raw(500, R"({"errcode":10000})", "application/json"), 10001, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kPath, c.reply);
    const auto outcome = map(std::string("u1"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, c.code);
    EXPECT_EQ(outcome->id, c.id);
    EXPECT_TRUE(outcome->onMain);
  }
}

TEST_F(FamilyClientTest, AClosedPortGives10001) {
  EXPECT_TRUE(platform::UserDefaults::standard().setObject(
      "ServiceEndpoints",
      Json{{"family", "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + kBasePath}}));
  // Must follow the stored endpoint, so that the next shared client is built with the closed port.
  MVFamilyClient::resetForTesting();
  const auto outcome = map(std::string("u1"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->code, 10001);
  EXPECT_EQ(outcome->id, 0u);
  EXPECT_TRUE(outcome->onMain);
}

}  // namespace
