// SPDX-License-Identifier: GPL-3.0-or-later
// The box's application store against a loopback web server: the form of
// each query, its header, the reply types taken and what a failure gives.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedBoxTransport.h"
#include "platform/UserDefaults.h"
#include "support/Loopback.h"
#include "support/WebClientFixture.h"
#include "tv/MVBoxService.h"

namespace box_store_test {

// Sends the application-store queries of MVBoxService to a scripted web server and checks both the
// request that arrived and the result handed back. A test queues a reply, passes a query to run,
// and gets the completion's arguments as an Outcome. The flag has the opposite sense to the box
// commands: here true means failure, and the object is then std::monostate. The store's address
// comes from the user defaults, so it is set before any query is made.
struct Outcome {
  MVBoxResult object;
  bool flag = false;
  bool onMain = false;
};

class BoxStoreTest : public testing_support::WebClientFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the server's address is needed for the setting below.
    WebClientFixture::SetUp();
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"appstore", server_.baseUrl() + "/store/"}}));
    service_ = MVBoxService::create(MVBoxService::Config(), std::make_shared<testing_support::ScriptedBoxTransport>());
  }
  void TearDown() override {
    // The service goes before the fixture it was using is torn down.
    service_.reset();
    WebClientFixture::TearDown();
  }

  // Turns a completion-style query into a returned value. The result is optional, so callers check
  // it before opening it.
  std::optional<Outcome> run(const std::function<void(MVBoxService&, MVBoxCompletion)>& query) {
    return runOperation<Outcome>([&](std::function<void(Outcome)> done) {
      // `done` is captured by value, because the completion may run after this lambda has
      // returned. Only the object and the flag are filled in here.
      query(*service_, [done](const MVBoxResult& object, bool flag) { done(Outcome{object, flag}); });
    });
  }

  std::shared_ptr<MVBoxService> service_;
};

TEST_F(BoxStoreTest, QueriesPostTheirFields) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Row {
    const char* name;
    std::function<void(MVBoxService&, MVBoxCompletion)> query;
    // A list of pairs and not a map, so the order of the fields is compared too.
    Fields fields;
  };
  // Category 0 asks for the top two and drops the page, so page 3 is not sent. Category 5 sends
  // both category and page. An absent name is still sent, as an empty field.
  const std::vector<Row> rows = {
      {"category 0", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByCategory(0, 3, c); }, {{"top", "2"}}},
      {"category 5 page 2", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByCategory(5, 2, c); },
       {{"category", "5"}, {"page", "2"}}},
      {"top two", [](MVBoxService& s, MVBoxCompletion c) { s.fetchTop2AppWithBlock(c); }, {{"top", "2"}}},
      {"name absent", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByName(std::nullopt, 1, c); },
       {{"name", ""}, {"page", "1"}}},
      {"name", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByName("电视", 4, c); }, {{"name", "电视"}, {"page", "4"}}},
      {"id 9", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByID(9, c); }, {{"id", "9"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server_.enqueue("/store/queryapp.php", fakes::ScriptedReply::raw(200, R"({"apps":[1]})", "application/json"));
    // The server counts requests across all rows; the difference shows that each query posts
    // exactly once.
    const size_t before = server_.requestCount();
    const auto outcome = run(row.query);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->onMain);
    EXPECT_FALSE(outcome->flag);
    // The reply is handed over as the decoded JSON, with its "apps" wrapper still in place.
    EXPECT_EQ(std::get<Json>(outcome->object), (Json{{"apps", {1}}}));
    ASSERT_EQ(server_.requestCount(), before + 1);
    const auto request = server_.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/store/queryapp.php");
    EXPECT_EQ(request.form, row.fields);
    EXPECT_EQ(request.header("Accept-Encoding"), "gzip, deflate");
  }
}

TEST_F(BoxStoreTest, ReplyTypesAndFailures) {
  struct Row {
    const char* name;
    fakes::ScriptedReply reply;
    std::optional<Json> object;
  };
  // Both the content type and the body decide. Plain text and XML types are taken as long as the
  // body is JSON, so "<apps/>" fails under a type that worked in the row above it. "{}" is valid
  // JSON but fails because it comes as text/html.
  const std::vector<Row> rows = {
      {"plain text", fakes::ScriptedReply::raw(200, "[1,2]", "text/plain"), Json::array({1, 2})},
      {"xml type", fakes::ScriptedReply::raw(200, "{\"a\":1}", "application/xml"), Json{{"a", 1}}},
      {"not JSON", fakes::ScriptedReply::raw(200, "<apps/>", "application/xml"), std::nullopt},
      {"another type", fakes::ScriptedReply::raw(200, "{}", "text/html"), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server_.enqueue("/store/queryapp.php", row.reply);
    const auto outcome = run([](MVBoxService& s, MVBoxCompletion c) { s.fetchTop2AppWithBlock(c); });
    ASSERT_TRUE(outcome);
    if (row.object) {
      EXPECT_FALSE(outcome->flag);
      EXPECT_EQ(std::get<Json>(outcome->object), *row.object);
    } else {
      EXPECT_TRUE(outcome->flag);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome->object));
    }
  }
  // Nothing listening: a transport failure.
  EXPECT_TRUE(platform::UserDefaults::standard().setObject(
      "ServiceEndpoints",
      Json{{"appstore", "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/"}}));
  const auto outcome = run([](MVBoxService& s, MVBoxCompletion c) { s.fetchAppByID(1, c); });
  ASSERT_TRUE(outcome);
  // A connection that cannot be made looks the same to the caller as a reply that was refused: the
  // flag is set and there is no object.
  EXPECT_TRUE(outcome->flag);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome->object));
}

}  // namespace box_store_test
