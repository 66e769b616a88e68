// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the web client tests: a loopback fake server that every
// base address points at, a fresh Documents folder with the shipped
// databases, a ManualRunLoop as the main queue, fixed device facts, an
// analytics spy and a fresh shared client with short time-outs.
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeWebServer.h"
#include "model/MVRemote.h"
#include "net/MVWebService.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "support/ShippedDatabases.h"

namespace webtest {

// Upper bound for the waits of this fixture. It has to stay above the 3000 ms time-outs that SetUp
// gives the client, so that a stalled request ends as a heard failure before the wait itself gives
// up.
constexpr int64_t kWaitMs = 10000;

// Everything a receiver heard, in order, as short texts ("failed 4/4",
// "login"), with the last results kept.
struct Heard {
  std::vector<std::string> events;
  std::shared_ptr<MVUser> user;
  bool userInfoComplete = false;
  std::shared_ptr<MVRemote> remote;
  // Empty until a list arrives, and emptied again when an exact match reports that there are no
  // remotes.
  std::optional<WebRecords<MVRemote>> remotes;
  // Shared by the id list and the web image callbacks, so the later of the two overwrites the
  // earlier.
  Json data;
  size_t count = 0;  // records of the last list or record callback
  std::string path;
};

// Answers filling `heard` for every callback.
inline WebServiceAnswers answersFor(const std::shared_ptr<Heard>& heard) {
  // The callbacks hold `heard` by shared pointer, so the record stays alive as long as any copy of
  // these answers does, even when the test has dropped its own pointer.
  WebServiceAnswers a;
  // Called last in each callback, after the result fields are filled, so whoever sees the event in
  // `events` also finds the result that belongs to it.
  auto note = [heard](std::string text) { heard->events.push_back(std::move(text)); };
  a.requestFailed = [note](MVWebService&, int64_t type, int64_t code) {
    note("failed " + std::to_string(type) + "/" + std::to_string(code));
  };
  a.downloadHelpDocumentFinished = [heard, note](MVWebService&, const std::string& path) {
    heard->path = path;
    note("help");
  };
  a.userRegisterFinished = [heard, note](MVWebService&, std::shared_ptr<MVUser> user) {
    heard->user = std::move(user);
    note("register");
  };
  a.userLoginFinished = [heard, note](MVWebService&, std::shared_ptr<MVUser> user, bool complete) {
    heard->user = std::move(user);
    heard->userInfoComplete = complete;
    note("login");
  };
  a.userRetrievePasswordFinished = [note](MVWebService&) { note("retrieve"); };
  a.updateUserInfoFinished = [note](MVWebService&) { note("update"); };
  a.postCommentFinished = [note](MVWebService&) { note("comment"); };
  a.postSuggestionFinished = [note](MVWebService&) { note("suggestion"); };
  a.fetchSelfRemoteIdListFinished = [heard, note](MVWebService&, const Json& list) {
    heard->data = list;
    note("idList");
  };
  a.downloadRemoteFinished = [heard, note](MVWebService&, std::shared_ptr<MVRemote> remote) {
    heard->remote = std::move(remote);
    note("download");
  };
  a.uploadRemoteFinished = [note](MVWebService&) { note("upload"); };
  a.deleteRemoteFinished = [note](MVWebService&) { note("delete"); };
  // Makes one callback per event name for the three list callbacks with the same signature.
  auto remotes = [heard, note](std::string name) {
    return [heard, note, name](MVWebService&, const WebRecords<MVRemote>& list) {
      heard->remotes = list;
      heard->count = list.size();
      note(name);
    };
  };
  a.searchRemoteFinished = remotes("search");
  a.matchRemoteFinished = remotes("match");
  a.exactMatchRemoteFinished = [heard, note](MVWebService&, const std::optional<WebRecords<MVRemote>>& list) {
    heard->remotes = list;
    // No list counts as 0 like an empty list does; only the event text, "exact none" against
    // "exact", tells the two apart.
    heard->count = list ? list->size() : 0;
    note(list ? "exact" : "exact none");
  };
  a.searchRemoteModelFinished = remotes("model");
  a.fetchRemoteTestKeysFinished = [heard, note](MVWebService&, const WebRecords<MVIrKey>& keys) {
    heard->count = keys.size();
    note("testKeys");
  };
  a.uploadSceneRemoteSettingsFinished = [note](MVWebService&) { note("uploadScene"); };
  a.downloadSceneRemoteSettingsFinished = [note](MVWebService&, std::shared_ptr<MVSceneRemoteSettings>) {
    note("downloadScene");
  };
  // The list callbacks below carry different record types. The generic parameter fits them all
  // because just size() is needed.
  auto counted = [heard, note](std::string name) {
    return [heard, note, name](const auto& list) {
      heard->count = list.size();
      note(name);
    };
  };
  a.fetchTVForecastByTypeFinished = counted("forecastByType");
  a.fetchTVForecastByDateAndChannelFinished = counted("forecastByDate");
  a.fetchChannelInfoFinished = counted("channels");
  a.fetchProgramInfoFinished = [note](std::shared_ptr<MVTvShow>) { note("program"); };
  a.fetchProviderConfigFinished = counted("providerConfig");
  a.fetchChannelConfigFinished = [note](std::shared_ptr<MVRoomConfigSetting>) { note("channelConfig"); };
  a.fetchRecommendRemotesFinished = counted("recommend");
  a.fetchStarInfoFinished = [note](std::shared_ptr<MVStar>) { note("star"); };
  a.uploadWatchRecsFinished = [note] { note("watchRecs"); };
  a.uploadProviderConfigFinished = [note] { note("uploadProvider"); };
  a.uploadChannelConfigFinished = [note] { note("uploadChannel"); };
  a.fetchWebImageFinished = [heard, note](const Json& data) {
    heard->data = data;
    note("webImage");
  };
  return a;
}

// The inner reply object of the older services.
inline Json inner(int responseType, std::optional<int> resultType = std::nullopt, Json data = Json(),
                  std::optional<Json> extra = std::nullopt) {
  // For example, inner(0, 800, obj) gives
  // {"responseType":0,"data":{"resultType":800,"concernObj":obj}}.
  Json reply = Json::object();
  reply["responseType"] = responseType;
  // Without a result type no "data" object is written at all, and `data` and `extra` are dropped
  // even if they were passed.
  if (resultType) {
    Json d = Json::object();
    d["resultType"] = *resultType;
    // Only a null value leaves "concernObj" out. An empty array or object is not null and is sent,
    // which lets a case tell "no data" from "empty data".
    if (!data.is_null()) d["concernObj"] = data;
    if (extra) d["extraParams"] = *extra;
    reply["data"] = d;
  }
  return reply;
}

// GoogleTest builds a new fixture object for each test, so the members start fresh. The
// process-wide objects do not, which is why SetUp installs them and TearDown takes them out again.
class WebServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes local time to UTC, so dates do not depend on the machine; tzset makes the C library
    // take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(documents_.copyShippedDatabases());
    MVDataManager::resetForTesting();
    platform::UserDefaults::resetForTesting(documents_.path().string());
    // The same loop serves as main queue and as source of the clock, so loop_->advance() moves the
    // time the client sees.
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    facts_->setVendorIdentifier("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    platform::setDeviceFacts(facts_);
    platform::setAnalytics(analytics_);
    platform::setHttpClient(http_);
    // Started before baseUrl() is asked for, since the endpoints are built from it.
    ASSERT_TRUE(server_.start());
    // The endpoints and time-outs are settings of the shared client, so the reset has to come
    // before them.
    MVWebService::resetForTesting();
    service().setEndpoints(ServiceEndpoints::allAt(server_.baseUrl()));
    service().setPostTimeoutMs(3000);
    service().setDownloadTimeoutMs(3000);
  }

  void TearDown() override {
    // The client goes first, then its connections, then the server; the queue and the clock are
    // removed last, when nothing is left to use them.
    MVWebService::resetForTesting();
    // Gives up the platform's share of the HTTP client, so that resetting http_ next can really
    // destroy it.
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
    platform::setDeviceFacts(nullptr);
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Looks the client up on each call instead of keeping a reference, which would not survive
  // resetForTesting().
  MVWebService& service() { return MVWebService::sharedWebService(); }

  // Runs the main queue until `heard` has `n` events (bounded).
  bool waitForEvents(const std::shared_ptr<Heard>& heard, size_t n = 1) {
    // Counts from the creation of `heard`, not from this call: a test that reuses the record for a
    // second request waits for 2.
    return loop_->runUntil([&] { return heard->events.size() >= n; }, kWaitMs);
  }
  // Runs the main queue until the server has answered `n` requests and the
  // client has handled each of those answers (bounded).
  bool waitForRequests(size_t n) {
    // The count also runs on over the whole test, and requests sent to other base addresses are
    // left out of it.
    return loop_->runUntil([&] { return http_->handledUnder(server_.baseUrl()) >= n; }, kWaitMs);
  }

  std::string deviceId() const { return MVNetUtil::getUserDeviceUUID(); }

  // Declared first and therefore destroyed last, so the folder outlives the other members.
  testing_support::DocumentsFolder documents_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<platform::SettableDeviceFacts> facts_ = std::make_shared<platform::SettableDeviceFacts>();
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  fakes::FakeWebServer server_;
};

}  // namespace webtest
