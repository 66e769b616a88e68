// SPDX-License-Identifier: GPL-3.0-or-later
// The image bucket through the HTTP object-store adapter against a loopback
// fake server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "fakes/FakeWebServer.h"
#include "net/MVOssDataManager.h"
#include "platform/HttpClient.h"
#include "platform/HttpObjectStore.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "support/AnsweredHttpClient.h"
#include "support/TempDir.h"

namespace {

using platform::ObjectStoreError;

// Upper bound in milliseconds for most waits on the loop. A wait that runs out leaves its result
// empty, so the test fails at the next ASSERT instead of hanging.
constexpr int64_t kWaitMs = 10000;
const std::string kPublicBase = "http://img.example.test/";

// Reads byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts a real store adapter and HTTP client between a fake server and a hand-run main loop.
// Nothing completes until a test runs loop_, so upload() and download() start an operation and
// then drive the loop until its completion has stored a result. Tests that need a bad digest,
// their own time-outs or another endpoint build a HttpObjectStore directly and wait the same way.
class HttpObjectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults, queue and client are process-wide, so they are put in place before a test
    // builds a manager or store.
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    photo_ = (dir_ / "photo.jpg").string();
    // 70003 bytes in all. The different ending makes a copy that lost its tail differ from the
    // original in more than length.
    std::ofstream(photo_, std::ios::binary) << std::string(70000, 'p') << "end";
  }
  void TearDown() override {
    // The manager goes first, while the queue and client it works with are still installed.
    manager_.reset();
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    platform::setMainQueue(nullptr);
  }
  std::string endpoint() const { return server_.baseUrl() + "/oss"; }
  // Each call replaces the fixture's manager, so a reference from an earlier call dangles. The
  // factory ignores the config the manager hands it and uses the one given here.
  MVOssDataManager& manager(platform::ObjectStoreConfig config = {}) {
    manager_ = std::make_unique<MVOssDataManager>(
        MVOssDataManager::Settings{endpoint(), kPublicBase},
        [config](const std::string& endpoint, const platform::ObjectStoreCredentials& credentials,
                 const platform::ObjectStoreConfig&) {
          return std::make_shared<platform::HttpObjectStore>(endpoint, credentials, config);
        });
    return *manager_;
  }
  // What an upload's completion delivered. An empty error means success; the url is filled in on
  // failure too, so it proves nothing by itself.
  struct Upload {
    std::optional<ObjectStoreError> error;
    std::string url;
    bool onMain = false;
  };
  // Returns nullopt only when the completion did not run in time; a failed upload is a filled
  // Upload with its error set.
  std::optional<Upload> upload(MVOssDataManager& m, const std::string& path) {
    std::optional<Upload> result;
    m.asyncUpload(path, [&](const std::optional<ObjectStoreError>& error, const std::string& url) {
      result = Upload{error, url, loop_->isMainThread()};
    });
    loop_->runUntil([&] { return result.has_value(); }, kWaitMs);
    return result;
  }
  // The outer optional tells whether the completion ran, the inner one whether it brought an
  // error. Assigning an empty error still fills the outer one, so success reads as a value holding
  // nothing, and a time-out as no value.
  std::optional<std::optional<ObjectStoreError>> download(MVOssDataManager& m, const std::string& url,
                                                          const std::string& path) {
    std::optional<std::optional<ObjectStoreError>> result;
    m.asyncDownload(url, path, [&](const std::optional<ObjectStoreError>& error) { result = error; });
    loop_->runUntil([&] { return result.has_value(); }, kWaitMs);
    return result;
  }

  // Serves as the main queue, and work on it runs only while a test drives it.
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  testing_support::TempDir dir_;
  fakes::FakeWebServer server_;
  // Kept by its concrete type because tests ask it how many answers have been handled, which the
  // server's own request count cannot tell.
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  std::unique_ptr<MVOssDataManager> manager_;
  std::string photo_;
};

TEST_F(HttpObjectStoreTest, UploadsAndDownloadsThroughTheService) {
  auto& m = manager();
  auto uploaded = upload(m, photo_);
  ASSERT_TRUE(uploaded);
  EXPECT_FALSE(uploaded->error) << uploaded->error->message;
  EXPECT_TRUE(uploaded->onMain);
  // The key is not known beforehand, so it is taken from the returned URL and then used to check
  // the URL, the request path and the signature.
  const std::string key = MVOssDataManager::getDownloadFileKey(uploaded->url);
  EXPECT_EQ(uploaded->url, kPublicBase + key);

  const auto requests = server_.requests();
  // The bucket is created first, then the object is put. The list was copied before the download
  // below, whose request would make it longer.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].path, "/oss/iquendar-imgs");
  EXPECT_EQ(requests[0].header("x-store-acl"), std::optional<std::string>("public-read"));
  EXPECT_EQ(requests[0].header("x-store-location"), std::optional<std::string>("oss-cn-hangzhou"));
  const auto& put = requests[1];
  EXPECT_EQ(put.path, "/oss/iquendar-imgs/" + key);
  EXPECT_EQ(put.header("Content-Type"), std::optional<std::string>("application/octet-stream"));
  EXPECT_EQ(put.header("Content-MD5"), platform::base64Md5OfFile(photo_));
  // The date is part of what is signed, so the expected signature has to use the one actually
  // sent. As the adapter's own signature() computes it, this checks what goes into the signature
  // and not the algorithm.
  const std::string date = put.header("Date").value_or("");
  EXPECT_EQ(put.header("Authorization"),
            "MVS Lm4TzQe8Hv2NcXa7:" + platform::HttpObjectStore::signature("Qk7bN2rYx5Fm9ZuLc4Hd8JsAe1Vg6T", "PUT",
                                                                           *platform::base64Md5OfFile(photo_),
                                                                           "application/octet-stream", date,
                                                                           "/iquendar-imgs/" + key));
  EXPECT_EQ(server_.storedObject(put.path), readFile(photo_));

  const auto copy = dir_ / "copy.jpg";
  auto fetched = download(m, uploaded->url, copy.string());
  ASSERT_TRUE(fetched);
  EXPECT_FALSE(fetched->has_value());
  EXPECT_EQ(readFile(copy), readFile(photo_));
}

TEST_F(HttpObjectStoreTest, ServiceErrorsReachTheCompletions) {
  // Building the manager is enough to send the bucket request; no upload has to ask for it.
  auto& m = manager();
  // The bucket request, answered and its answer handled.
  ASSERT_TRUE(loop_->runUntil([&] { return http_->handledUnder(server_.baseUrl()) >= 1; }, kWaitMs));

  // The service refuses an object it does not have.
  server_.setDefault("/oss/iquendar-imgs/quarrent/missing.png", fakes::ScriptedReply::raw(404, "NoSuchKey"));
  const auto target = dir_ / "missing.png";
  auto missing = download(m, "http://img.example.test/quarrent/missing.png", target.string());
  ASSERT_TRUE(missing && missing->has_value());
  EXPECT_EQ((*missing)->code, 404);
  // The body of a refusal must not end up as the downloaded file.
  EXPECT_FALSE(std::filesystem::exists(target));

  // This file was never written, so the upload has nothing to read, yet the completion must still
  // come with an error.
  auto gone = upload(m, (dir_ / "gone.jpg").string());
  ASSERT_TRUE(gone && gone->error);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(gone->url.rfind(kPublicBase + "quarrent/", 0), 0u);
}

TEST_F(HttpObjectStoreTest, TheServiceChecksTheDigest) {
  // Goes past the manager so that the test can pass a digest that does not belong to the file.
  auto store = std::make_shared<platform::HttpObjectStore>(endpoint(), platform::ObjectStoreCredentials{"id", "secret"},
                                                           platform::ObjectStoreConfig{});
  std::optional<std::optional<ObjectStoreError>> result;
  store->putObject("iquendar-imgs", "quarrent/x.jpg", photo_, "application/octet-stream",
                   "1B2M2Y8AsgTpgAmY7PhCfg==",  // the digest of no bytes
                   [&](const std::optional<ObjectStoreError>& error) { result = error; });
  ASSERT_TRUE(loop_->runUntil([&] { return result.has_value(); }, kWaitMs));
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->code, 400);
  EXPECT_FALSE(server_.storedObject("/oss/iquendar-imgs/quarrent/x.jpg"));
}

TEST_F(HttpObjectStoreTest, TransportFailuresAreRetriedThreeTimes) {
  platform::ObjectStoreConfig config;
  // Both limits are far below the 5000 ms stall, so each attempt ends by time-out before the
  // server answers.
  config.requestTimeoutMs = 150;
  config.transferTimeoutMs = 150;
  auto store = std::make_shared<platform::HttpObjectStore>(endpoint(), platform::ObjectStoreCredentials{"id", "secret"},
                                                           config);
  fakes::ScriptedReply stall = fakes::ScriptedReply::raw(200, "");
  stall.stallMs = 5000;
  // Set as the path's default so that the retries meet the stall as well; a reply that served one
  // request would let the second attempt succeed.
  server_.setDefault("/oss/iquendar-imgs/quarrent/slow.jpg", stall);
  std::optional<std::optional<ObjectStoreError>> result;
  store->getObject("iquendar-imgs", "quarrent/slow.jpg", (dir_ / "slow.jpg").string(),
                   [&](const std::optional<ObjectStoreError>& error) { result = error; });
  ASSERT_TRUE(loop_->runUntil([&] { return result.has_value(); }, kWaitMs));
  ASSERT_TRUE(result->has_value());
  // Failures without an HTTP answer carry -1, while refusals carry the status, such as 404 or 400
  // in the tests above.
  EXPECT_EQ((*result)->code, -1);
  // One first attempt plus three retries, the count that applies when maxRetries is left unset.
  EXPECT_EQ(server_.requestCount(), 4u);
}

// A transfer may take a day, but one the service stops answering (a paused
// service) ends after a request's time without a byte, and says so.
TEST_F(HttpObjectStoreTest, ATransferThatMovesNothingForARequestsTimeEnds) {
  platform::ObjectStoreConfig config;
  // Without retries the first stalled attempt decides the result, and its time is not multiplied.
  config.maxRetries = 0;
  // transferTimeoutMs keeps its default here, so an early end can come only from the request's
  // time.
  config.requestTimeoutMs = 1000;
  auto store = std::make_shared<platform::HttpObjectStore>(endpoint(), platform::ObjectStoreCredentials{"id", "secret"},
                                                           config);
  fakes::ScriptedReply stall = fakes::ScriptedReply::raw(200, "");
  // Longer than the 30000 ms wait below, so the completion cannot be the result of the server
  // answering at last.
  stall.stallMs = 60000;
  server_.setDefault("/oss/iquendar-imgs/quarrent/paused.jpg", stall);
  const std::string picture = (dir_ / "paused.jpg").string();
  std::ofstream(picture, std::ios::binary) << "jpeg bytes";
  std::optional<std::optional<ObjectStoreError>> result;
  store->putObject("iquendar-imgs", "quarrent/paused.jpg", picture, "image/jpeg", "",
                   [&](const std::optional<ObjectStoreError>& error) { result = error; });
  // The transport tells a stall by its speed over its last seconds, which
  // still hold the bytes sent: a few seconds more than the second.
  ASSERT_TRUE(loop_->runUntil([&] { return result.has_value(); }, 30000));
  ASSERT_TRUE(result->has_value()) << "not taken as stored";
  EXPECT_EQ((*result)->code, -1);
}

// A service that takes no connection (paused: its queue of connections
// full, callers' SYNs unanswered) ends the transfer after a request's time,
// not after the transport's minutes of trying to connect.
TEST_F(HttpObjectStoreTest, AServiceThatTakesNoConnectionEndsTheTransferAfterARequestsTime) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the system picks a free one; getsockname below reads it back
  // for the URL.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Connections nobody accepts fill its queue.
  std::vector<int> waiting;
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, because a connect to a full queue would otherwise hold up the test itself. Its
    // result is ignored, since an unfinished connection is expected.
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(c, 0);
    (void)::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The sockets stay open until the transfer has ended; closing them sooner could free places in
    // the queue.
    waiting.push_back(c);
  }
  platform::ObjectStoreConfig config;
  config.maxRetries = 0;
  config.requestTimeoutMs = 1000;
  const std::string paused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/oss";
  auto store = std::make_shared<platform::HttpObjectStore>(paused, platform::ObjectStoreCredentials{"id", "secret"},
                                                           config);
  const std::string picture = (dir_ / "paused.jpg").string();
  std::ofstream(picture, std::ios::binary) << "jpeg bytes";
  std::optional<std::optional<ObjectStoreError>> result;
  store->putObject("iquendar-imgs", "quarrent/paused.jpg", picture, "image/jpeg", "",
                   [&](const std::optional<ObjectStoreError>& error) { result = error; });
  // The outcome is kept and asserted only after the sockets are closed, since a failing ASSERT
  // returns at once and would leak them.
  const bool ended = loop_->runUntil([&] { return result.has_value(); }, 20000);
  for (const int c : waiting) ::close(c);
  ::close(listener);
  ASSERT_TRUE(ended) << "still connecting";
  ASSERT_TRUE(result->has_value()) << "not taken as stored";
  EXPECT_EQ((*result)->code, -1);
}

}  // namespace
