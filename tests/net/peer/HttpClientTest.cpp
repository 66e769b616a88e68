// SPDX-License-Identifier: GPL-3.0-or-later
// The libcurl client against a loopback fake server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "support/Loopback.h"
#include "fakes/FakeWebServer.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "support/TempDir.h"

namespace {

// An upper limit and not a delay: a wait ends as soon as its condition holds. It must exceed the
// stalls that a test expects to sit out.
constexpr int64_t kWaitMs = 10000;

// A missing file reads as empty text, so whether a file exists has to be checked separately.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The queue must be installed before the first request, because completions are delivered
  // through it.
  void SetUp() override {
    platform::setMainQueue(loop_);
    ASSERT_TRUE(server_.start());
  }
  void TearDown() override {
    // The client goes first, ending its transfers while the server and the main queue still exist.
    client_.reset();
    server_.stop();
    platform::setMainQueue(nullptr);
  }
  // Posts and waits for the completion on the main queue.
  std::optional<platform::HttpResult> post(const std::string& path, const platform::HttpFields& fields,
                                           platform::HttpOptions options = {}) {
    std::optional<platform::HttpResult> result;
    bool onMain = false;
    client_->postForm(server_.baseUrl() + path, fields, options, [&](const platform::HttpResult& r) {
      // Noted inside the callback, since the thread it runs on can't be told afterwards.
      onMain = loop_->isMainThread();
      result = r;
    });
    loop_->runUntil([&] { return result.has_value(); }, kWaitMs);
    // A wait that ran out isn't reported as a wrong thread: post() then returns no value, and the
    // caller's assertion shows it.
    EXPECT_TRUE(!result || onMain);
    return result;
  }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  fakes::FakeWebServer server_;
  std::unique_ptr<platform::CurlHttpClient> client_ = std::make_unique<platform::CurlHttpClient>();
  testing_support::TempDir dir_;
};

TEST_F(HttpClientTest, PostsTheFormFieldsInOrder) {
  server_.setDefault("/echo", fakes::ScriptedReply::raw(200, "done"));
  platform::HttpOptions options;
  options.headers = {{"X-Tag", "t1"}};
  // The values hold characters with a meaning in form bodies. Sent raw, the & in "x y&z" would
  // start a third field and the + in the JSON would be read as a space, so both comparisons below
  // depend on correct escaping.
  auto result = post("/echo", {{"client_request_params", R"({"md5":"a+b/=="})"}, {"second", "x y&z"}}, options);
  ASSERT_TRUE(result && result->ok());
  EXPECT_EQ(std::string(result->response->body.begin(), result->response->body.end()), "done");
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  ASSERT_EQ(requests[0].form.size(), 2u);
  EXPECT_EQ(requests[0].form[0], (std::pair<std::string, std::string>{"client_request_params", R"({"md5":"a+b/=="})"}));
  EXPECT_EQ(requests[0].form[1], (std::pair<std::string, std::string>{"second", "x y&z"}));
  // Searched for and not compared as a list, because the client library sends headers of its own.
  bool tagged = false;
  for (const auto& [name, value] : requests[0].headers) tagged |= (name == "X-Tag" && value == "t1");
  EXPECT_TRUE(tagged);
}

TEST_F(HttpClientTest, AnyStatusComesWithItsContentType) {
  for (int status : {200, 404, 500}) {
    server_.enqueue("/s", fakes::ScriptedReply::raw(status, "body", "text/x-test"));
    auto result = post("/s", {});
    // ok() speaks of the transport alone. A 404 or 500 that arrives in full is a successful
    // exchange, and the caller has to look at the status.
    ASSERT_TRUE(result && result->ok()) << status;
    EXPECT_EQ(result->response->status, status);
    EXPECT_EQ(result->response->contentType, "text/x-test");
  }
}

TEST_F(HttpClientTest, TransportErrors) {
  fakes::ScriptedReply stall = fakes::ScriptedReply::raw(200, "late");
  stall.stallMs = 3000;
  server_.setDefault("/stall", stall);
  platform::HttpOptions shortWait;
  // 200 ms for the whole exchange against a reply held back for 3000 ms, so the overall limit ends
  // it.
  shortWait.timeoutMs = 200;
  auto timedOut = post("/stall", {}, shortWait);
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(timedOut->error, platform::HttpError::TimedOut);
  // A long whole time, but a second without a byte: stalled.
  platform::HttpOptions longButStalled;
  // The overall limit lies beyond the wait of 10000 ms, so only the stall limit can end this
  // request in time: after about 1000 ms of silence, before the reply at 3000 ms.
  longButStalled.timeoutMs = 60000;
  longButStalled.stallMs = 1000;
  auto stalled = post("/stall", {}, longButStalled);
  ASSERT_TRUE(stalled);
  EXPECT_EQ(stalled->error, platform::HttpError::TimedOut);

  fakes::ScriptedReply aborted = fakes::ScriptedReply::raw(200, "partial");
  aborted.abortMidway = true;
  server_.setDefault("/abort", aborted);
  auto closed = post("/abort", {});
  ASSERT_TRUE(closed);
  // Just the failure is required, because how a cut connection is reported can vary.
  EXPECT_FALSE(closed->ok());

  // Calls postForm directly because post() puts the fake server's address in front. Nothing
  // listens on the chosen port, so the connection itself fails.
  std::optional<platform::HttpResult> refused;
  client_->postForm("http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/x", {}, {},
                    [&](const platform::HttpResult& r) { refused = r; });
  ASSERT_TRUE(loop_->runUntil([&] { return refused.has_value(); }, kWaitMs));
  EXPECT_EQ(refused->error, platform::HttpError::Connect);
}

TEST_F(HttpClientTest, CancelledRequestsNeverComplete) {
  fakes::ScriptedReply stall = fakes::ScriptedReply::raw(200, "late");
  stall.stallMs = 300;
  server_.setDefault("/slow", stall);
  server_.setDefault("/fast", fakes::ScriptedReply::raw(200, "fast"));
  bool cancelledCompleted = false;
  bool otherCompleted = false;
  auto handle = client_->postForm(server_.baseUrl() + "/slow", {}, {},
                                  [&](const platform::HttpResult&) { cancelledCompleted = true; });
  // The loop hasn't run since the request was made, so no completion can have been delivered
  // before the cancel.
  handle.cancel();
  // A later request completes; by then the cancelled one would have too.
  fakes::ScriptedReply later = stall;
  // Started after the cancelled request and held twice as long, 600 ms against 300 ms, so its
  // completion shows that the other reply's time has passed.
  later.stallMs = 600;
  server_.setDefault("/later", later);
  client_->postForm(server_.baseUrl() + "/later", {}, {}, [&](const platform::HttpResult&) { otherCompleted = true; });
  ASSERT_TRUE(loop_->runUntil([&] { return otherCompleted; }, kWaitMs));
  // Delivers whatever is still queued, so that a completion waiting behind the later one would be
  // noticed.
  loop_->runUntilIdle();
  EXPECT_FALSE(cancelledCompleted);
  EXPECT_TRUE(handle.cancelled());
}

// A test waiting on the main queue for a request sees it when the server
// has it, whether its reply comes soon or stalls past the wait, and whether
// it opens a connection or follows an answered request on a kept one.
TEST_F(HttpClientTest, AWaitForARequestEndsWhenTheServerHasItThoughItsReplyStalls) {
  server_.setDefault("/fast", fakes::ScriptedReply::raw(200, "fast"));
  fakes::ScriptedReply stalled = fakes::ScriptedReply::raw(200, "late");
  stalled.stallMs = 60000;  // ends at stop()
  platform::HttpOptions patient;
  // As long as the stall, so the client doesn't give up during the wait and complete with an
  // error.
  patient.timeoutMs = 60000;
  struct Row {
    const char* name;
    bool afterAnAnswer;
  };
  // The second row first finishes a request, which leaves a connection the client may use again;
  // the first row has to open one.
  for (const Row& row : {Row{"first request", false}, Row{"after an answered one", true}}) {
    SCOPED_TRACE(row.name);
    if (row.afterAnAnswer) {
      auto answered = post("/fast", {});
      ASSERT_TRUE(answered && answered->ok());
    }
    // Taken after the answered request, so that one doesn't satisfy the wait below.
    const size_t before = server_.requestCount();
    server_.enqueue("/stalled", stalled);
    bool completed = false;
    client_->postForm(server_.baseUrl() + "/stalled", {}, patient,
                      [&](const platform::HttpResult&) { completed = true; });
    // The reply is due long after this wait would run out, so success means the arrival of the
    // request ended the wait.
    ASSERT_TRUE(loop_->runUntil([&] { return server_.requestCount() == before + 1; }, kWaitMs));
    EXPECT_EQ(server_.requests().back().path, "/stalled");
    EXPECT_FALSE(completed);
    EXPECT_EQ(loop_->pendingCount(), 0u) << "the server queues no task on the main queue";
  }
}

TEST_F(HttpClientTest, ConcurrentRequestsCompleteIndependently) {
  fakes::ScriptedReply slow = fakes::ScriptedReply::raw(200, "slow");
  slow.stallMs = 500;
  server_.setDefault("/slow", slow);
  server_.setDefault("/fast", fakes::ScriptedReply::raw(200, "fast"));
  std::vector<std::string> order;
  client_->postForm(server_.baseUrl() + "/slow", {}, {}, [&](const platform::HttpResult&) { order.push_back("slow"); });
  client_->postForm(server_.baseUrl() + "/fast", {}, {}, [&](const platform::HttpResult&) { order.push_back("fast"); });
  // The slow request starts first and its reply is held for 500 ms. A client that handled one
  // request at a time would give slow, fast.
  ASSERT_TRUE(loop_->runUntil([&] { return order.size() == 2; }, kWaitMs));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(HttpClientTest, DownloadLandsOnlyWhenCompleteAndSuccessful) {
  const auto dest = dir_ / "help.pdf";
  const auto temp = dir_ / "help.pdf.part";
  // The old content is the witness: a failed download must leave it readable and may not truncate
  // or remove it.
  std::ofstream(dest) << "old";
  auto download = [&](const std::string& path) {
    std::optional<platform::HttpResult> result;
    client_->download(server_.baseUrl() + path, dest.string(), temp.string(), {},
                      [&](const platform::HttpResult& r) { result = r; });
    loop_->runUntil([&] { return result.has_value(); }, kWaitMs);
    return result;
  };
  server_.setDefault("/missing", fakes::ScriptedReply::raw(404, "error page"));
  auto missing = download("/missing");
  // The transfer itself succeeds, so ok() holds, yet the error page must not replace the document
  // and the partial file must be gone.
  ASSERT_TRUE(missing && missing->ok());
  EXPECT_EQ(missing->response->status, 404);
  EXPECT_EQ(readFile(dest), "old");
  EXPECT_FALSE(std::filesystem::exists(temp));

  fakes::ScriptedReply cut = fakes::ScriptedReply::raw(200, "partial", "application/pdf");
  // Status 200 alone isn't enough either: the body breaks off, so the file already there stays.
  cut.abortMidway = true;
  server_.setDefault("/cut", cut);
  auto broken = download("/cut");
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->ok());
  EXPECT_EQ(readFile(dest), "old");

  server_.setDefault("/file", fakes::ScriptedReply::raw(200, "new document", "application/pdf"));
  auto fine = download("/file");
  ASSERT_TRUE(fine && fine->ok());
  EXPECT_EQ(readFile(dest), "new document");
}

TEST_F(HttpClientTest, EnvelopedPostIsOpenedByTheFakeServer) {
  server_.setDefault("/v1", fakes::ScriptedReply::v1(Json{{"responseType", 0}}));
  // The field holds ordinary JSON and no envelope. The server still answers, but must not mark the
  // request as an enveloped one.
  auto result = post("/v1", {{"client_request_params", R"({"not":"an envelope"})"}});
  ASSERT_TRUE(result && result->ok());
  EXPECT_FALSE(server_.requests().back().envelopeRequest);
}

TEST(HttpClientShutdown, DestroyingTheClientSendsNoCompletion) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  fakes::FakeWebServer server;
  ASSERT_TRUE(server.start());
  fakes::ScriptedReply stall = fakes::ScriptedReply::raw(200, "late");
  stall.stallMs = 2000;
  server.setDefault("/stall", stall);
  bool completed = false;
  // Declared outside the block so that it outlives the client created inside.
  platform::HttpRequestHandle handle;
  {
    // Destroyed at the end of this block while the reply is still held back for 2000 ms, so the
    // request is certain to be unfinished.
    platform::CurlHttpClient client;
    handle = client.postForm(server.baseUrl() + "/stall", {}, {}, [&](const platform::HttpResult&) { completed = true; });
  }
  // A completion queued during the client's destruction would run here.
  loop->runUntilIdle();
  EXPECT_FALSE(completed);
  handle.cancel();  // a handle that outlives its client is harmless
  EXPECT_TRUE(handle.cancelled());
  server.stop();
  platform::setMainQueue(nullptr);
}

TEST(HttpClientLibrary, ALibraryThatCannotServeIsNamedWithTheReason) {
  struct Case {
    const char* library;
    bool usable;
    const char* reason;  // in the line on standard error
  };
  // The first and last rows need libcurl and zlib installed under these names. The missing
  // library's reason is the dynamic loader's own wording; for zlib, which loads but lacks the
  // functions, it is the start of a function name.
  const Case cases[] = {
      {"libcurl.so.4", true, ""},
      {"libcurl-missing.so.4", false, "cannot open shared object file"},
      // Loads, but is no libcurl (as one too old would lack an entry point).
      {"libz.so.1", false, "curl_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    // Captured around this single call, so the text compared below holds nothing from earlier
    // output.
    testing::internal::CaptureStderr();
    const bool usable = platform::CurlHttpClient::libraryUsable(c.library);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(usable, c.usable);
    if (c.usable) {
      EXPECT_EQ(said, "");
      continue;
    }
    // One line for each failure, carrying both the library's name and the reason, so that a log
    // reader needs no second message to understand it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.library), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
  }
}

}  // namespace
