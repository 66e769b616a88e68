// SPDX-License-Identifier: GPL-3.0-or-later
// The task and common service client against a loopback fake server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Loopback.h"
#include "account/MVDoVavUtil.h"
#include "fakes/FakeWebServer.h"
#include "net/MVDoVavClient.h"
#include "net/MVNetUtil.h"
#include "net/ServiceEndpoints.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WebClientFixture.h"

namespace {

constexpr int64_t kWaitMs = 10000;
// Joined by plain concatenation with paths such as "task/get_gold", so the closing slash is
// needed.
const std::string kBasePath = "/mqir/mvtt/";

// What a completion delivered: the code and up to two numeric results.
struct Outcome {
  // Not a code the tests expect, so an Outcome that was never filled in does not pass for a reply.
  int32_t code = -1;
  int64_t first = 0;
  int64_t second = 0;
  bool onMain = false;
  // onMain is left out, so equal outcomes say nothing about the thread; tests that care check it
  // separately.
  bool operator==(const Outcome& o) const { return code == o.code && first == o.first && second == o.second; }
};

// GoogleTest finds this by argument lookup and prints, say, (10000, 5, 3) when a comparison fails,
// instead of raw bytes.
void PrintTo(const Outcome& o, std::ostream* os) { *os << "(" << o.code << ", " << o.first << ", " << o.second << ")"; }

// Starts an operation whose completion reports an Outcome.
using Start = std::function<void(MVDoVavClient&, std::function<void(Outcome)>)>;

// Gives each test its own client aimed at the fake server. A Start adapter turns one client call,
// whatever its completion's signature, into an Outcome, so one table can run different operations
// through run(). Tests about requests or stored state call the client directly and drive the loop
// themselves.
class TaskClientTest : public testing_support::WebClientFixture {
 protected:
  void SetUp() override {
    WebClientFixture::SetUp();
    // The 3000 ms time-out is shorter than kWaitMs, so an unanswered request ends with the
    // client's own code before a test's wait gives up.
    client_ = std::make_unique<MVDoVavClient>(V2ClientConfig{server_.baseUrl() + kBasePath, 3000});
  }
  void TearDown() override {
    client_.reset();
    // Drops the shared client as well, so the address it was built with does not carry over into
    // the next test.
    MVDoVavClient::resetForTesting();
    WebClientFixture::TearDown();
  }

  // Starts an operation and waits (bounded) for its completion.
  std::optional<Outcome> run(const Start& start) {
    // Start takes the client as an argument, which lets the adapters below be constants outside
    // the fixture.
    return runOperation<Outcome>([&](std::function<void(Outcome)> done) { start(*client_, std::move(done)); });
  }

  std::unique_ptr<MVDoVavClient> client_;
};

// Only code and first are given, so second keeps its 0.
const Start kGold = [](MVDoVavClient& c, std::function<void(Outcome)> done) {
  c.getUserTaskGold(42, [done](int32_t code, int32_t gold) { done({code, gold}); });
};
const Start kFirstGold = [](MVDoVavClient& c, std::function<void(Outcome)> done) {
  c.getTaskFirstGold(std::string("dev"),
                     [done](int32_t code, int32_t gold, int32_t average) { done({code, gold, average}); });
};
// A null list and an empty one both count 0; second tells them apart, as (code, 0, 0) against
// (code, 0, 1).
const Start kProvinces = [](MVDoVavClient& c, std::function<void(Outcome)> done) {
  c.getAllProvince([done](int32_t code, const MVDoVavClient::List<MVTaskProvince>& list) {
    // The count, and whether a list came at all.
    done({code, list ? static_cast<int64_t>(list->size()) : 0, list ? 1 : 0});
  });
};
const Start kEnable = [](MVDoVavClient& c, std::function<void(Outcome)> done) {
  c.getTaskEnable([done](int32_t code, bool enable) { done({code, enable ? 1 : 0}); });
};

// One scripted reply and the Outcome it must become. The path is relative to kBasePath and has to
// be the one that start requests, or the reply is never used.
struct ReplyCase {
  const char* name;
  const char* path;
  Start start;
  fakes::ScriptedReply reply;
  Outcome expected;
};

// Works on its own copy, so a reply can be wrapped in place within a table.
fakes::ScriptedReply gzipped(fakes::ScriptedReply reply) {
  reply.gzip = true;
  return reply;
}

TEST_F(TaskClientTest, RepliesBecomeCodesAndResults) {
  // The service's errcode passes through unchanged, also for a refusal (10901). Data of the wrong
  // type does not alter the code: the text "120" gives 10000 with gold 0, and an object in place
  // of the province array gives 10000 with no list.
  const std::vector<ReplyCase> cases = {
      {"gold number", "task/get_gold", kGold, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", 120}}),
       {10000, 120}},
      {"gold text", "task/get_gold", kGold, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", "120"}}),
       {10000, 0}},
      {"gold refused", "task/get_gold", kGold, fakes::ScriptedReply::v2({{"errcode", 10901}}), {10901, 0}},
      {"first gold", "task/get_first_gold", kFirstGold,
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"gold", 5}, {"average", 3}}}}), {10000, 5, 3}},
      {"first gold without data", "task/get_first_gold", kFirstGold, fakes::ScriptedReply::v2({{"errcode", 10000}}),
       {10000, 0, 0}},
      {"provinces", "common/province", kProvinces,
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array({{{"id", 1}}, {{"id", 2}}})}}),
       {10000, 2, 1}},
      {"provinces of another shape", "common/province", kProvinces,
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", 1}}}}), {10000, 0, 0}},
      {"enable", "task/get_enable", kEnable,
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"enable", true}}}}), {10000, 1}},
      {"enciphered reply", "task/get_gold", kGold,
       fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", 7}}, true, "text/plain"), {10000, 7}},
      {"gzip reply", "task/get_first_gold", kFirstGold,
       gzipped(fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"gold", 9}, {"average", 1}}}})),
       {10000, 9, 1}},
      {"gzip enciphered reply", "task/get_gold", kGold,
       gzipped(fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", 8}}, true)), {10000, 8}},
      {"charset parameter", "task/get_gold", kGold,
       fakes::ScriptedReply::raw(200, R"({"errcode":10000,"data":3})", "application/json; charset=utf-8"),
       {10000, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued before the operation starts, so that it is there when the request arrives.
    server_.enqueue(kBasePath + c.path, c.reply);
    const auto outcome = run(c.start);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, c.expected);
    EXPECT_TRUE(outcome->onMain);
  }
}

TEST_F(TaskClientTest, UnreadableRefusedAndMissingRepliesGiveClientCodes) {
  struct FailureCase {
    const char* name;
    fakes::ScriptedReply reply;
    int32_t code;
  };
  // 16006 means an accepted reply whose body is not a JSON object; 16005 means the reply was
  // refused before its body counted. The text/html and HTTP 500 cases carry a good body to show
  // that the type or status alone decides. HTML sent as text/plain gets as far as parsing, since
  // that type is accepted.
  const std::vector<FailureCase> cases = {
      {"JSON array", fakes::ScriptedReply::raw(200, "[1,2]", "application/json"), 16006},
      {"JSON null", fakes::ScriptedReply::raw(200, "null", "application/json"), 16006},
      {"HTML as text/plain", fakes::ScriptedReply::raw(200, "<html>down</html>", "text/plain"), 16006},
      {"text/html", fakes::ScriptedReply::raw(200, R"({"errcode":10000,"data":1})", "text/html"), 16005},
      {"HTTP 500 with an object", fakes::ScriptedReply::raw(500, R"({"errcode":10000,"data":1})", "application/json"),
       16005},
  };
  const std::vector<std::pair<const char*, Start>> operations = {
      {"task/get_gold", kGold}, {"task/get_first_gold", kFirstGold}, {"common/province", kProvinces},
      {"task/get_enable", kEnable}};
  for (const auto& c : cases) {
    // Each failure runs against each operation, 5 times 4 runs, so an operation that handled
    // errors in its own way would show up.
    for (const auto& [path, start] : operations) {
      SCOPED_TRACE(std::string(c.name) + " " + path);
      server_.enqueue(kBasePath + path, c.reply);
      const auto outcome = run(start);
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->code, c.code);
      EXPECT_EQ(outcome->first, 0);
      // For the provinces a 0 here also says that the list was null, not just empty.
      EXPECT_EQ(outcome->second, 0);
    }
  }
}

TEST_F(TaskClientTest, NoReplyGives16005) {
  // Refused: nothing listens on the port.
  client_->setBaseUrl("http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + kBasePath);
  auto refused = run(kGold);
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, (Outcome{16005, 0, 0}));

  // A stall past the injected time-out.
  client_->setBaseUrl(server_.baseUrl() + kBasePath);
  client_->setTimeoutMs(200);
  fakes::ScriptedReply stall = fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", 1}});
  // Beyond the 200 ms limit but within kWaitMs. A client that ignored its time-out would deliver
  // (10000, 1, 0) and fail the comparison, not just run out the wait.
  stall.stallMs = 8000;
  server_.enqueue(kBasePath + "task/get_gold", stall);
  auto stalled = run(kGold);
  ASSERT_TRUE(stalled);
  EXPECT_EQ(*stalled, (Outcome{16005, 0, 0}));
}

// A call and the request it must produce. Empty params mean that the "params" field must be
// absent, which is not the same as an empty object.
struct RequestCase {
  const char* name;
  std::function<void(MVDoVavClient&)> start;
  std::string path;
  std::optional<Json> params;
};

TEST_F(TaskClientTest, RequestsGoToTheirPathsWithTheirArguments) {
  auto address = std::make_shared<MVTaskUserAddress>();
  address->_user_id = 9;
  address->_name = "Ana";
  auto task = std::make_shared<MVTask>();
  task->_task_id = 2;
  task->_user_id = 9;
  // The completions are null throughout, so this also shows that a request is sent when nobody
  // wants its result. An absent device token or province id is sent as "", not left out. The
  // address id 5000000000 is above the 32-bit maximum of 4294967295, so a narrowed id would show.
  const std::vector<RequestCase> cases = {
      {"push token", [](MVDoVavClient& c) { c.setUmengPushToken(9, std::string("tok"), nullptr); },
       "user/setPushToken", Json{{"user_id", 9}, {"push_token", "tok"}}},
      {"gold", [](MVDoVavClient& c) { c.getUserTaskGold(9, nullptr); }, "task/get_gold", Json{{"user_id", 9}}},
      {"products", [](MVDoVavClient& c) { c.getTaskProductList(nullptr); }, "task/get_products", std::nullopt},
      {"exchange", [](MVDoVavClient& c) { c.exchangeTaskProduct(9, 2, 5000000000LL, nullptr); }, "task/exchange",
       Json{{"user_id", 9}, {"product_id", 2}, {"address_id", 5000000000LL}}},
      {"address", [](MVDoVavClient& c) { c.getTaskUserAddress(9, nullptr); }, "task/get_address",
       Json{{"user_id", 9}}},
      {"submit address", [address](MVDoVavClient& c) { c.submitTaskAddress(address, nullptr); },
       "task/submit_address", Json{{"user_id", 9}, {"address", address->toJsonObject()}}},
      {"complete task", [task](MVDoVavClient& c) { c.completeTask(task, nullptr); }, "task/complete_task",
       task->toJsonObject()},
      {"completed tasks", [](MVDoVavClient& c) { c.getUserCompletedTask(9, nullptr); }, "task/get_completed_tasks",
       Json{{"user_id", 9}}},
      {"first gold", [](MVDoVavClient& c) { c.getTaskFirstGold(std::nullopt, nullptr); }, "task/get_first_gold",
       Json{{"device_token", ""}}},
      {"provinces", [](MVDoVavClient& c) { c.getAllProvince(nullptr); }, "common/province", std::nullopt},
      {"cities without id", [](MVDoVavClient& c) { c.getAllCity(std::nullopt, nullptr); }, "common/city",
       Json{{"province_id", ""}}},
      {"areas", [](MVDoVavClient& c) { c.getAllArea(std::string("c7"), nullptr); }, "common/area",
       Json{{"city_id", "c7"}}},
      {"enable", [](MVDoVavClient& c) { c.getTaskEnable(nullptr); }, "task/get_enable", std::nullopt},
      {"notices", [](MVDoVavClient& c) { c.loadNoticeMessage(nullptr); }, "common/load_messges", std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    server_.enqueue(kBasePath + c.path, fakes::ScriptedReply::v2({{"errcode", 10000}}));
    c.start(*client_);
    // Each case sends one request, so case 0 waits for the first answer, case 1 for the second,
    // and requests().at(i) is the current case's request. Skipping a case or adding a second
    // request would shift the index.
    ASSERT_TRUE(loop_->runUntil([&] { return handledAnswers() > i; }, kWaitMs));
    const auto request = server_.requests().at(i);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kBasePath + c.path);
    EXPECT_EQ(request.header("Accept-Encoding"), std::optional<std::string>("gzip, deflate"));
    if (c.params) {
      ASSERT_TRUE(request.field("params"));
      EXPECT_EQ(request.v2Params, c.params);
    } else {
      EXPECT_FALSE(request.field("params"));
    }
  }
}

TEST_F(TaskClientTest, MissingArgumentsAnswerAtOnceAndSendNothing) {
  std::optional<Outcome> address;
  client_->submitTaskAddress(nullptr, [&](int32_t code, int64_t id) { address = Outcome{code, id}; });
  // The loop has not run yet, so the completion must have been called from within
  // submitTaskAddress.
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, (Outcome{10002, 0}));

  std::optional<int32_t> task;
  client_->completeTask(nullptr, [&](int32_t code) { task = code; });
  EXPECT_EQ(task, 10002);

  // Lets work that was only queued run first; otherwise a request still waiting on the loop would
  // escape the count.
  loop_->runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(TaskClientTest, SubmittedAddressGivesTheNewId) {
  // An id too large for 32 bits, so a narrowing anywhere between the reply and the completion
  // changes the result.
  server_.enqueue(kBasePath + "task/submit_address",
                  fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", 6000000000LL}}}}));
  auto outcome = run([](MVDoVavClient& c, std::function<void(Outcome)> done) {
    // An address with no fields set is still sent; the client itself turns away only a null
    // pointer.
    c.submitTaskAddress(std::make_shared<MVTaskUserAddress>(),
                        [done](int32_t code, int64_t id) { done({code, id}); });
  });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (Outcome{10000, 6000000000LL}));
}

TEST_F(TaskClientTest, MissingModelReportSendsTheTrimmedModelOnly) {
  // Nothing is left after trimming, so this is dropped just like the absent model in the next
  // call.
  client_->reportMissingRemoteModel(1, 7, std::string(" \t\n "));
  client_->reportMissingRemoteModel(1, 7, std::nullopt);
  client_->reportMissingRemoteModel(1, 7, std::string("  RM-1\n"));
  // The report has no completion, so the count of handled answers is the only sign that it is
  // done. Draining the loop afterwards gives a wrongly sent second report a chance to show.
  ASSERT_TRUE(loop_->runUntil([&] { return handledAnswers() >= 1; }, kWaitMs));
  loop_->runUntilIdle();
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kBasePath + "common/missing_model");
  EXPECT_EQ(requests[0].v2Params, (Json{{"appliance_type", 1}, {"brand_id", 7}, {"model", "RM-1"}}));
}

TEST_F(TaskClientTest, NoticesAreStoredBeforeTheCompletionWhenThereAreAny) {
  auto& defaults = platform::UserDefaults::standard();
  struct NoticeCase {
    const char* name;
    Json data;
    size_t count;
    bool stored;
  };
  // The empty list has to come first: both cases share the same defaults, and the record stored by
  // the second would make the first look stored.
  const std::vector<NoticeCase> cases = {
      {"empty list", Json::array(), 0, false},
      {"one buy record", Json::array({{{"id", "n1"}, {"type", 0}, {"name", "socket"}}}), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kBasePath + "common/load_messges", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", c.data}}));
    std::optional<size_t> count;
    bool storedFirst = false;
    client_->loadNoticeMessage([&](int32_t code, const MVDoVavClient::List<MVNoticeMessage>& list) {
      EXPECT_EQ(code, 10000);
      // A failing ASSERT here leaves only the lambda; count then stays empty and the wait below
      // fails the test.
      ASSERT_TRUE(list);
      // Read inside the completion, because a look after the wait could not tell storing before it
      // from storing after it.
      storedFirst = defaults.objectForKey(MVDoVavUtil::kBuyKey).has_value();
      count = list->size();
    });
    ASSERT_TRUE(loop_->runUntil([&] { return count.has_value(); }, kWaitMs));
    EXPECT_EQ(*count, c.count);
    EXPECT_EQ(storedFirst, c.stored);
    // A record of type 0 goes under the buy key alone, and an empty list stores nothing under
    // either key.
    EXPECT_FALSE(defaults.objectForKey(MVDoVavUtil::kNoticeKey).has_value());
  }
}

TEST_F(TaskClientTest, SharedClientUsesTheConfiguredTaskBase) {
  EXPECT_EQ(ServiceEndpoints::defaults().task, "http://127.0.0.1:8080/mqir/mvtt/");
  EXPECT_EQ(ServiceEndpoints::allAt(server_.baseUrl()).task, server_.baseUrl() + kBasePath);
  // The stored entry replaces the whole task base, so the result ends in "/other/" with no
  // kBasePath added.
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                               Json{{"task", server_.baseUrl() + "/other/"}}));
  // Forces the next sharedClient() to be built anew, after the override is in place.
  MVDoVavClient::resetForTesting();
  EXPECT_EQ(MVDoVavClient::sharedClient().http().config().baseUrl, server_.baseUrl() + "/other/");
  // The shared client's own time-out, not the 3000 ms that the fixture gives client_.
  EXPECT_EQ(MVDoVavClient::sharedClient().http().config().timeoutMs, 60000);
}

}  // namespace
