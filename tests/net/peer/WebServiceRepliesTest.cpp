// SPDX-License-Identifier: GPL-3.0-or-later
// How the web client evaluates replies and failures, and whom it answers.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/Loopback.h"
#include "account/MVSuggestion.h"
#include "finding/MVComment.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "model/MVRemoteUtil.h"
#include "model/MVSceneRemoteSettings.h"
#include "net/MVNetUtil.h"
#include "net/peer/WebServiceFixture.h"
#include "platform/PropertyList.h"
#include "tv/MVStar.h"

namespace webtest {
namespace {

// The services share one fake server, so the path prefix is what tells a user request from an
// official or a guide request.
const std::string kUser = "/iquendar/services/";
const std::string kOfficial = "/iquendarofficial/services/";
const std::string kGuide = "/epg/shmv/tv/";
// An id of 32 characters for the user's remotes; the official calls below take short numeric ids
// such as "123".
const std::string kUserRemoteId(32, 'b');

// Finds out by trying to bind the port on loopback. The socket is closed at once, so the answer
// holds for that moment only. If no socket can be made, bind fails as well and the port counts as
// taken.
bool portFree(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return free;
}

// The machine type is the one part that varies, because the label of the download analytics
// depends on it.
Json remoteJson(int machineType) {
  return Json{{"id", "r1"}, {"name", "TV"}, {"machine", {{"id", "m1"}, {"machineType", machineType}}}};
}

// One row of a reply table: `call` sends a request, `reply` is what the server returns under
// `path`, and `outcome` is the single event expected, in the notation of Heard. "failed 30/1"
// means request type 30 with failure code 1. `path` must be the one the call really asks for, or
// the reply stays queued and is not used.
struct ReplyCase {
  const char* name;
  std::function<void(MVWebService&, WebServiceAnswers)> call;
  std::string path;
  fakes::ScriptedReply reply;
  std::string outcome;
};

class WebServiceRepliesTest : public WebServiceTest {
 protected:
  // Runs the rows one after another on the same client and server. Each row has its own Heard, so
  // a callback that belongs to an earlier row cannot be taken for the answer of the current one.
  void runCases(const std::vector<ReplyCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Queued before the call, so the reply is ready whenever the request arrives.
      server_.enqueue(c.path, c.reply);
      auto heard = std::make_shared<Heard>();
      c.call(service(), answersFor(heard));
      // A failed assertion returns from runCases only: the remaining rows are skipped, while the
      // calling test goes on.
      ASSERT_TRUE(waitForEvents(heard));
      // Lets callbacks that are still queued run too. The comparison with a list of exactly one
      // event then also catches a request that is answered twice.
      loop_->runUntilIdle();
      EXPECT_EQ(heard->events, std::vector<std::string>{c.outcome});
    }
  }
};

// ---------------------------------------------------------------- built-in hook

class RecordingFallbacks : public WebServiceFallbacks {
 public:
  // One text per call in order, such as "before 22", "reply 11 remotes 1" or "failure 20", so that
  // one comparison checks type, point and sequence.
  std::vector<std::string> calls;
  // Returned by all three methods. True tells the client that the hook has dealt with the request,
  // so it does not go on by itself.
  bool answer = false;
  // `data` is a reference to what will be sent, so the change reaches the server. It is made
  // whatever `answer` says, which lets a test look at a changed request that still goes out.
  bool beforeSending(MVWebService&, int64_t type, Json& data, const WebServiceAnswers&) override {
    calls.push_back("before " + std::to_string(type));
    if (type == MVWebService::kSearchOfficialRemoteModel) data["page_index"] = 7;
    return answer;
  }
  // A reply without remotes has a null list here and is noted with 0.
  bool afterReply(MVWebService& service, const WebServiceServerAnswer& reply,
                  const WebServiceAnswers& receiver) override {
    calls.push_back("reply " + std::to_string(reply.type) + " remotes " +
                    std::to_string(reply.remotes ? reply.remotes->size() : 0));
    // No reply table in this file expects code 99, so a failure with it can only come from this
    // hook. The receiver has to be told here, because returning true keeps the client from
    // answering.
    if (answer) service.notifyFailure(receiver, reply.type, 99);
    return answer;
  }
  // Notes the type alone; with `answer` false the client goes on to report its own failure code 1.
  bool afterTransportFailure(MVWebService&, int64_t type, const WebServiceAnswers&) override {
    calls.push_back("failure " + std::to_string(type));
    return answer;
  }
};

using fakes::ScriptedReply;

// Checks per request type which result type means success and which failure code stands for each
// other result.
TEST_F(WebServiceRepliesTest, ResultTypesDecideSuccessAndFailureCodes) {
  const Json object = Json{{"id", 7}};
  // Each of these helpers sends one request of a fixed type. Where a case name below starts with a
  // number, that is the type, and it comes back as the first number of "failed 30/1".
  auto show = [](auto& s, WebServiceAnswers a) { s.fetchProgramInfo(7, a); };
  auto uploadProvider = [](auto& s, WebServiceAnswers a) { s.uploadProviderConfig(std::make_shared<MVStar>(), a); };
  auto recommend = [](auto& s, WebServiceAnswers a) { s.fetchRecommendRemotes(1, 2, a); };
  auto star = [](auto& s, WebServiceAnswers a) { s.fetchStarInfo(Json(3), a); };
  auto registerUser = [](auto& s, WebServiceAnswers a) { s.userRegister(std::make_shared<MVUser>(), a); };
  auto login = [](auto& s, WebServiceAnswers a) { s.userLoginWithEmail("a@b.c", "pw", a); };
  auto retrieve = [](auto& s, WebServiceAnswers a) { s.userRetrievePassword(std::make_shared<MVUser>(), a); };
  auto update = [](auto& s, WebServiceAnswers a) { s.updateUserInfo(std::make_shared<MVUser>(), a); };
  // The comment needs a few values of its own before it can be sent, so it is built anew for each
  // case.
  auto comment = [](auto& s, WebServiceAnswers a) {
    auto c = std::make_shared<MVComment>();
    c->_controller_id = "1";
    s.postComment(c, a);
  };
  auto download = [](auto& s, WebServiceAnswers a) { s.downloadRemote(kUserRemoteId, "u", a); };
  auto suggest = [](auto& s, WebServiceAnswers a) {
    auto c = std::make_shared<MVSuggestion>();
    c->_userId = "u";
    s.postSuggestion(c, a);
  };
  auto watch = [](auto& s, WebServiceAnswers a) { s.uploadWatchRecs(std::nullopt, a); };
  auto webImage = [](auto& s, WebServiceAnswers a) { s.fetchWebImage(a); };
  // Success depends on the type. Result 0 is success for 6 and 11, but types 30, 33, 36 and 37
  // want 2001, 600, 700 and 800 and turn 0 into code 1, even when data came along. Other results
  // map to codes per type: for type 6, -1, -2 and -3 become 5, 6 and 7. A response type of -1
  // gives code 2 for type 9 but code 1 for the guide's type 31. Type 39 ignores the result and
  // asks only whether there is data.
  const std::vector<ReplyCase> cases = {
      {"30 result 0", show, kGuide + "load_tvshow", ScriptedReply::v1(inner(0, 0, object)), "failed 30/1"},
      {"30 result 2001", show, kGuide + "load_tvshow", ScriptedReply::v1(inner(0, 2001, object)), "program"},
      {"33 result 0", uploadProvider, kGuide + "upload_provider_setting", ScriptedReply::v1(inner(0, 0)),
       "failed 33/1"},
      {"33 result 600", uploadProvider, kGuide + "upload_provider_setting", ScriptedReply::v1(inner(0, 600)),
       "uploadProvider"},
      {"36 result 0", recommend, kGuide + "load_provider_remotes",
       ScriptedReply::v1(inner(0, 0, Json::array({{{"id", "r"}}}))), "failed 36/1"},
      {"36 result 700", recommend, kGuide + "load_provider_remotes",
       ScriptedReply::v1(inner(0, 700, Json::array({{{"id", "r"}}}))), "recommend"},
      {"37 result 0", star, kGuide + "load_star", ScriptedReply::v1(inner(0, 0, object)), "failed 37/1"},
      {"37 result 800", star, kGuide + "load_star", ScriptedReply::v1(inner(0, 800, object)), "star"},
      {"2 refused", registerUser, kUser + "users/register", ScriptedReply::v1(inner(0, -1)), "failed 2/3"},
      {"4 refused", login, kUser + "users/login", ScriptedReply::v1(inner(0, -1)), "failed 4/4"},
      {"6 no account", retrieve, kUser + "users/retrieve_password", ScriptedReply::v1(inner(0, -1)), "failed 6/5"},
      {"6 mail failed", retrieve, kUser + "users/retrieve_password", ScriptedReply::v1(inner(0, -2)), "failed 6/6"},
      {"6 not verified", retrieve, kUser + "users/retrieve_password", ScriptedReply::v1(inner(0, -3)),
       "failed 6/7"},
      {"6 done", retrieve, kUser + "users/retrieve_password", ScriptedReply::v1(inner(0, 0)), "retrieve"},
      {"7 result -2", update, kUser + "users/update", ScriptedReply::v1(inner(0, -2)), "failed 7/9"},
      {"7 result 5", update, kUser + "users/update", ScriptedReply::v1(inner(0, 5)), "failed 7/8"},
      {"8 result 2", comment, kUser + "general/comment", ScriptedReply::v1(inner(0, 2)), "failed 8/10"},
      {"8 result 3", comment, kUser + "general/comment", ScriptedReply::v1(inner(0, 3)), "failed 8/11"},
      {"8 result 1", comment, kUser + "general/comment", ScriptedReply::v1(inner(0, 1)), "failed 8/1"},
      {"11 result 3", download, kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 3)), "failed 11/12"},
      {"11 result 2", download, kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 2)), "failed 11/13"},
      {"11 done", download, kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 0, remoteJson(1))),
       "download"},
      {"user type server failure", suggest, kUser + "general/suggest", ScriptedReply::v1(inner(-1, 0)),
       "failed 9/2"},
      {"user type not JSON", suggest, kUser + "general/suggest", ScriptedReply::raw(200, "<html>"), "failed 9/1"},
      {"user type tampered", suggest, kUser + "general/suggest",
       ScriptedReply::raw(200, R"({"md5":"AAAAAAAAAAAAAAAAAAAAAA==","response_params":"H4sIAAAAAAAAAw=="})"),
       "failed 9/1"},
      {"guide type server failure", watch, kGuide + "upload_tv_watch_records", ScriptedReply::v1(inner(-1, 0)),
       "failed 31/1"},
      {"web image without data", webImage, kUser + "general/load_messages2", ScriptedReply::v1(inner(0, 5)),
       "failed 39/1"},
      {"web image with data, any result", webImage, kUser + "general/load_messages2",
       ScriptedReply::v1(inner(0, 5, Json::array({1, 2}))), "webImage"},
      {"status 500 with an envelope", suggest, kUser + "general/suggest",
       [] {
         // The envelope decides and not the HTTP status: with a readable reply and result 0 the
         // request succeeds in spite of the 500. The lambda is called on the spot, so the table
         // can stay constant.
         auto r = ScriptedReply::v1(inner(0, 0));
         r.status = 500;
         return r;
       }(),
       "suggestion"},
  };
  // Many rows share a path. This works because runCases waits for each answer before it queues the
  // next reply.
  runCases(cases);
}

// Goes through the request types the other tables leave out and checks that each ends in its own
// callback. Two rows show the opposite: types 18 and 26 fail with code 1 when the data is missing
// or has the wrong shape.
TEST_F(WebServiceRepliesTest, EverySuccessReachesItsCallback) {
  auto search = std::make_shared<MVSearchPageInfo>();
  search->_keyword = "tv";
  // Shared by the rows of types 18, 19 and 21. The lambdas capture it by reference, which holds
  // because the rows run inside this test.
  auto match = std::make_shared<MVMatchPageInfo>();
  auto remotes = Json::array({remoteJson(1)});
  auto object = Json{{"id", 1}};
  using Call = std::function<void(MVWebService&, WebServiceAnswers)>;
  // Types 18 and 21 use the same path and get the same reply but end in "match" and "model", so
  // the request type and not the path picks the callback. Type 32 takes its records from the
  // "nums" list inside the data object. Type 26 refuses an empty array because it needs an object.
  const std::vector<ReplyCase> cases = {
      {"10", Call([](auto& s, auto a) { s.fetchSelfRemoteIdList("u", a); }), kUser + "remote/get_my_remotes",
       ScriptedReply::v1(inner(0, 0, Json::array({"r1"}))), "idList"},
      {"12", Call([](auto& s, auto a) { s.downloadOfficialRemote("123", "u", a); }),
       kOfficial + "remote/download_remote", ScriptedReply::v1(inner(0, 0, remoteJson(2))), "download"},
      {"13", Call([](auto& s, auto a) {
         // Built inside the call with the anonymous author and an explicitly empty key list. The
         // reply needs no data: result 0 alone makes the upload a success.
         auto r = std::make_shared<MVRemote>();
         r->_author_id = MVRemoteUtil::kAnonymousUserId;
         r->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
         s.uploadRemote(r, a);
       }),
       kUser + "remote/upload_remote", ScriptedReply::v1(inner(0, 0)), "upload"},
      {"15", Call([](auto& s, auto a) { s.deleteRemote("r", "u", a); }), kUser + "remote/delete_remote",
       ScriptedReply::v1(inner(0, 0)), "delete"},
      {"16", Call([&](auto& s, auto a) { s.searchRemote(search, a); }), kUser + "remote/search_remote",
       ScriptedReply::v1(inner(0, 0, remotes)), "search"},
      {"18", Call([&](auto& s, auto a) { s.matchRemote(match, a); }), kUser + "remote/match_remote",
       ScriptedReply::v1(inner(0, 0, remotes)), "match"},
      {"19", Call([&](auto& s, auto a) { s.matchOfficialRemote(match, a); }), kOfficial + "remote/match_remote",
       ScriptedReply::v1(inner(0, 0, remotes)), "match"},
      {"18 without data", Call([&](auto& s, auto a) { s.matchRemote(match, a); }), kUser + "remote/match_remote",
       ScriptedReply::v1(inner(0, 0)), "failed 18/1"},
      {"21", Call([&](auto& s, auto a) { s.searchRemoteModel(match, a); }), kUser + "remote/match_remote",
       ScriptedReply::v1(inner(0, 0, remotes)), "model"},
      {"24", Call([](auto& s, auto a) { s.fetchRemoteTestKeys("123", a); }), kOfficial + "remote/load_test_keys",
       ScriptedReply::v1(inner(0, 0, Json::array({{{"id", "k1"}}}))), "testKeys"},
      {"25", Call([](auto& s, auto a) { s.uploadSceneRemoteSettings(std::make_shared<MVSceneRemoteSettings>(), a); }),
       kUser + "remote/upload_scene_remote_settings", ScriptedReply::v1(inner(0, 0)), "uploadScene"},
      {"26 without an object", Call([](auto& s, auto a) { s.downloadSceneRemoteSettings("u", a); }),
       kUser + "remote/download_scene_remote_settings", ScriptedReply::v1(inner(0, 0, Json::array())),
       "failed 26/1"},
      {"27", Call([](auto& s, auto a) { s.fetchTVForecastingByType(1, a); }), kGuide + "load_forenotices_playing",
       ScriptedReply::v1(inner(0, 0, Json::array({object}))), "forecastByType"},
      {"29", Call([](auto& s, auto a) { s.fetchChannelInfo(Json(1), a); }), kGuide + "load_channels",
       ScriptedReply::v1(inner(0, 0, Json::array({object, object}))), "channels"},
      {"31", Call([](auto& s, auto a) { s.uploadWatchRecs(std::nullopt, a); }), kGuide + "upload_tv_watch_records",
       ScriptedReply::v1(inner(0, 0)), "watchRecs"},
      {"32", Call([](auto& s, auto a) { s.fetchProviderConfig(1, nullptr, a); }),
       kGuide + "load_provider_channel_num_settings",
       ScriptedReply::v1(inner(0, 0, Json{{"nums", Json::array({object})}})), "providerConfig"},
      {"34", Call([](auto& s, auto a) { s.uploadChannelConfig(std::make_shared<MVStar>(), a); }),
       kGuide + "sync_channel_settings_upload", ScriptedReply::v1(inner(0, 0)), "uploadChannel"},
      {"35", Call([](auto& s, auto a) { s.fetchChannelConfig(Json("u"), a); }),
       kGuide + "sync_channel_settings_download", ScriptedReply::v1(inner(0, 0, object)), "channelConfig"},
  };
  runCases(cases);
}

// An exact match has three ends instead of two: a list, the answer that there is none, and a
// failure.
TEST_F(WebServiceRepliesTest, ExactMatchAnswersUnlessTheServerFailed) {
  auto exact = [](auto& s, WebServiceAnswers a) {
    s.exactMatchOfficialRemote(std::make_shared<MVExactMatchPageInfo>(), a);
  };
  const std::string path = kOfficial + "remote/exact_match_remote";
  // Result 1000 hands over the list. Result 0 gives "exact none" although a remote came along, and
  // so does a body that is not JSON, where type 9 would report code 1. Only a readable reply with
  // a response type other than 0 is a failure: -1 gives code 2 and 5 gives code 1, the latter even
  // with result 1000.
  const std::vector<ReplyCase> cases = {
      {"result 1000 with remotes", exact, path,
       ScriptedReply::v1(inner(0, 1000, Json::array({remoteJson(1), remoteJson(2)}))), "exact"},
      {"result 0", exact, path, ScriptedReply::v1(inner(0, 0, Json::array({remoteJson(1)}))), "exact none"},
      {"body not JSON", exact, path, ScriptedReply::raw(200, "oops"), "exact none"},
      {"server failure", exact, path, ScriptedReply::v1(inner(-1, 0)), "failed 20/2"},
      {"other response type", exact, path, ScriptedReply::v1(inner(5, 1000, Json::array())), "failed 20/1"},
  };
  runCases(cases);
}

// Time-out, broken reply and refused connection must all look the same to the receiver: the type
// of the request with code 1.
TEST_F(WebServiceRepliesTest, TransportFailuresAreCodeOne) {
  // Shortened from 3000 ms to keep the time-out cases quick.
  service().setPostTimeoutMs(200);
  const std::string path = kUser + "general/load_messages2";
  auto stall = ScriptedReply::v1(inner(0, 0, Json(1)));
  // Longer than both the 200 ms set here and the 3000 ms download time-out of the fixture, so the
  // client gives up first whichever of them applies.
  stall.stallMs = 5000;
  auto aborted = ScriptedReply::raw(200, "{\"md5\":");
  // The server breaks off in the middle of a body that is an unfinished object anyway, so no part
  // of it can pass for a reply.
  aborted.abortMidway = true;
  const std::vector<ReplyCase> cases = {
      {"time-out", [](auto& s, WebServiceAnswers a) { s.fetchWebImage(a); }, path, stall, "failed 39/1"},
      {"aborted reply", [](auto& s, WebServiceAnswers a) { s.fetchWebImage(a); }, path, aborted, "failed 39/1"},
      {"download time-out", [](auto& s, WebServiceAnswers a) { s.downloadRemote(kUserRemoteId, "u", a); },
       kUser + "remote/download_remote", stall, "failed 11/1"},
  };
  runCases(cases);

  // Refused: a loopback port where nothing listens.
  service().setEndpoints(ServiceEndpoints::allAt("http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort())));
  // No reply is queued, since the request no longer goes to the fake server.
  auto heard = std::make_shared<Heard>();
  service().fetchTVForecastingByType(0, answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  EXPECT_EQ(heard->events, std::vector<std::string>{"failed 27/1"});
}

// Guards the built-in addresses: a client that was never configured must not reach another
// machine.
TEST_F(WebServiceRepliesTest, DefaultEndpointsStayOnThisMachine) {
  const ServiceEndpoints defaults = ServiceEndpoints::defaults();
  for (const auto& base : {defaults.user, defaults.remote, defaults.official, defaults.guide, defaults.forum,
                           defaults.video}) {
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with" and anything else is npos.
    EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  }
  // The request below really goes to the default address, and a program listening there could
  // answer it. The skip ends the test here, but the address checks above have already run.
  if (!portFree(8080)) GTEST_SKIP() << "port 8080 is in use on this machine";
  service().setEndpoints(defaults);
  auto heard = std::make_shared<Heard>();
  service().userLoginWithEmail("a@b.c", "pw", answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  // Type 4 with code 1: the refused connection is reported like any transport failure and not as a
  // refused login, which would be 4/4.
  EXPECT_EQ(heard->events, std::vector<std::string>{"failed 4/1"});
}

// The flag comes from "extraParams", which lies beside the user in the reply, and a missing value
// counts as not complete.
TEST_F(WebServiceRepliesTest, LoginReportsWhetherTheProfileIsComplete) {
  struct Case {
    const char* name;
    // Nothing here leaves "extraParams" out of the reply altogether, which differs from sending it
    // with false.
    std::optional<Json> extra;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"no further values", std::nullopt, false},
      {"perfect", Json{{"user_info_perfect", true}}, true},
      {"not perfect", Json{{"user_info_perfect", false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case, for example, sends result type 0, "concernObj" {"id":"u1"} and
    // "extraParams" {"user_info_perfect":true}.
    server_.enqueue(kUser + "users/login", ScriptedReply::v1(inner(0, 0, Json{{"id", "u1"}}, c.extra)));
    auto heard = std::make_shared<Heard>();
    service().userLoginWithEmail("a@b.c", "pw", answersFor(heard));
    ASSERT_TRUE(waitForEvents(heard));
    EXPECT_EQ(heard->events, std::vector<std::string>{"login"});
    EXPECT_EQ(heard->userInfoComplete, c.complete);
    // Fatal, because the next line reads through the pointer.
    ASSERT_TRUE(heard->user);
    EXPECT_EQ(heard->user->_id, "u1");
  }
}

// Two requests are under way at once, and each reply must be judged by the type of its own
// request, not by the type sent last.
TEST_F(WebServiceRepliesTest, RepliesSentBackToBackAreEvaluatedByTheirOwnType) {
  // Replies are queued per path, so each request gets its own one in whatever order the two
  // arrive.
  server_.enqueue(kGuide + "sync_channel_settings_download", ScriptedReply::v1(inner(0, 0, Json{{"id", 1}})));
  server_.enqueue(kUser + "remote/download_scene_remote_settings", ScriptedReply::v1(inner(0, 0, Json::object())));
  auto heard = std::make_shared<Heard>();
  service().fetchChannelConfig(Json("u1"), answersFor(heard));
  service().downloadSceneRemoteSettings("u1", answersFor(heard));
  // The client already names the second type while both replies are still to be handled. Judging
  // the channel settings by this value would take them for scene settings.
  EXPECT_EQ(service().currentRequestType(), MVWebService::kDownloadSceneSettings);
  ASSERT_TRUE(waitForEvents(heard, 2));
  std::vector<std::string> events = heard->events;
  // The order in which the two replies come in is not fixed, so the events are sorted before they
  // are compared.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"channelConfig", "downloadScene"}));
}

// An empty list is a valid answer and must replace the cached one, or old forecasts would stay in
// the file.
TEST_F(WebServiceRepliesTest, ForecastsOfADateAreCachedEvenWhenEmpty) {
  const std::string file = MVNetUtil::documentDirectory() + "/forecasts";
  // The order matters: the first round leaves a file with one record, which the empty list of the
  // second round has to overwrite.
  for (const Json& list : {Json::array({{{"id", 1}, {"channel_id", 5}, {"pt", 1500}}}), Json::array()}) {
    SCOPED_TRACE(list.dump());
    // Clears the time of the last fetch, so the value checked at the end must have been written in
    // this round.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey(MVWebService::kForecastsTimeKey));
    // Moves the clock on, so each round has a time of its own that cannot be mistaken for the one
    // before.
    loop_->advance(1000);
    server_.enqueue(kGuide + "load_tv_forenotices", ScriptedReply::v1(inner(0, 0, list)));
    auto heard = std::make_shared<Heard>();
    service().fetchTVForecastingByDate("2016-01-02", std::nullopt, answersFor(heard));
    ASSERT_TRUE(waitForEvents(heard));
    EXPECT_EQ(heard->events, std::vector<std::string>{"forecastByDate"});
    EXPECT_EQ(heard->count, list.size());
    EXPECT_EQ(platform::PropertyList::readFile(file), list);
    // The loop's time is cut to whole milliseconds to match the precision of the stored date.
    EXPECT_EQ(platform::UserDefaults::standard().dateForKey(MVWebService::kForecastsTimeKey),
              std::chrono::time_point_cast<std::chrono::milliseconds>(loop_->now()));
  }
}

// Whatever text the guide sends, the cache file reads back; a reply the file
// cannot hold (a date object past year 9999) is not cached, and the time of
// the last fetch is not renewed for a file that was not written.
TEST_F(WebServiceRepliesTest, ForecastTextsOfAnyKindReadBackAndAnUnwritableReplyLeavesTheCacheAsItWas) {
  const std::string file = MVNetUtil::documentDirectory() + "/forecasts";
  struct Case {
    const char* name;
    Json list;
    std::optional<Json> cached;  // nothing: the file of the case before stays
  };
  // U+0001 and U+FFFF (bytes EF BF BF) each come back as the replacement character U+FFFD (EF BF
  // BD), while the line break \r\n stays as it is. In the second case 253402300800000 ms is the
  // start of 1 January 10000 in UTC, one millisecond past the last moment of 9999. The order
  // matters: the first case writes the file that the second must leave alone.
  const std::vector<Case> cases = {
      {"control characters",
       Json::array({{{"id", 1}, {"pn", "News\x01\r\nLate\xEF\xBF\xBF"}}}),
       Json::array({{{"id", 1}, {"pn", "News\xEF\xBF\xBD\r\nLate\xEF\xBF\xBD"}}})},
      {"a date object past 9999", Json::array({{{"id", 2}, {"pt", {{"$date", 253402300800000}}}}}), std::nullopt},
  };
  // What the file held after the previous case, for the case that expects no new one.
  std::optional<Json> before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read before the clock moves on. If the time were renewed for an unwritten file, it would
    // then be later by 1000 ms and the comparison would show it.
    const auto previousTime = platform::UserDefaults::standard().dateForKey(MVWebService::kForecastsTimeKey);
    loop_->advance(1000);
    server_.enqueue(kGuide + "load_tv_forenotices", ScriptedReply::v1(inner(0, 0, c.list)));
    auto heard = std::make_shared<Heard>();
    service().fetchTVForecastingByDate("2016-01-02", std::nullopt, answersFor(heard));
    ASSERT_TRUE(waitForEvents(heard));
    // Heard in both cases: a reply that cannot be cached is still handed to the receiver.
    EXPECT_EQ(heard->events, std::vector<std::string>{"forecastByDate"});
    const auto read = platform::PropertyList::readFile(file);
    if (c.cached) {
      EXPECT_EQ(read, c.cached);
      EXPECT_EQ(platform::UserDefaults::standard().dateForKey(MVWebService::kForecastsTimeKey),
                std::chrono::time_point_cast<std::chrono::milliseconds>(loop_->now()));
    } else {
      EXPECT_EQ(read, before);
      EXPECT_EQ(platform::UserDefaults::standard().dateForKey(MVWebService::kForecastsTimeKey), previousTime);
    }
    before = read;
  }
}

// For an upload, result -2 with brand fields is no failure. The client takes the brand over into
// the machine, stores it, and only then calls back.
TEST_F(WebServiceRepliesTest, UploadAnsweredWithABrandSavesTheMachineFirst) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = kUserRemoteId;
  remote->_author_id = MVRemoteUtil::kAnonymousUserId;
  remote->_machine_id = "m-upload";
  auto machine = std::make_shared<MVMachine>();
  machine->_id = "m-upload";
  machine->_machineType = 1;
  // Differs from the "B9" of the reply, so the stored value shows which of the two was saved.
  machine->_brand_number = "OLD";
  remote->setMachine(machine);
  remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  server_.enqueue(kUser + "remote/upload_remote",
                  ScriptedReply::v1(inner(0, -2, Json{{"brand_number", "B9"}, {"brand_en", "Nine"}})));
  // Also serves as the sign that the callback has run, since it is empty until then.
  std::optional<std::string> storedAtCallback;
  WebServiceAnswers answers;
  // The store is read inside the callback and not after the wait, because only this proves that
  // the machine was saved first. If the machine or its brand were missing, the value would stay
  // empty and the wait would run out.
  answers.uploadRemoteFinished = [&](MVWebService&) {
    auto stored = MVDataManager::sharedManager()->getMachineByMachineID("m-upload");
    storedAtCallback = stored ? stored->_brand_number : std::nullopt;
  };
  service().uploadRemote(remote, answers);
  ASSERT_TRUE(loop_->runUntil([&] { return storedAtCallback.has_value(); }, kWaitMs));
  EXPECT_EQ(storedAtCallback, "B9");
}

// A download is counted only when its receiver takes the remote, and the label follows the machine
// type.
TEST_F(WebServiceRepliesTest, DownloadAnalyticsFollowTheReceiverOfTheRemote) {
  struct Case {
    int machineType;
    const char* label;
  };
  // Types 1, 2 and 11 have labels of their own; 3 and -1 show that other values, negative ones
  // included, share the last label.
  const std::vector<Case> cases = {{1, "电视"}, {2, "空调"}, {11, "盒子"}, {3, "其他类型"}, {-1, "其他类型"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machineType);
    // The spy keeps the events of all rounds, so each round compares with its own starting count
    // and expects exactly one more.
    const size_t before = analytics_->events().size();
    server_.enqueue(kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 0, remoteJson(c.machineType))));
    auto heard = std::make_shared<Heard>();
    service().downloadRemote(kUserRemoteId, "u", answersFor(heard));
    ASSERT_TRUE(waitForEvents(heard));
    const auto events = analytics_->events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back(), (platform::AnalyticsEvent{"下载遥控器", c.label, ""}));
  }
  // A receiver without the download callback records nothing. The hook
  // shows when the reply has been handled.
  auto hook = std::make_shared<RecordingFallbacks>();
  service().setFallbacks(hook);
  const size_t before = analytics_->events().size();
  server_.enqueue(kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 0, remoteJson(1))));
  auto heard = std::make_shared<Heard>();
  // With the download callback left empty, a successful reply has nobody to go to.
  WebServiceAnswers onlyFailures;
  onlyFailures.requestFailed = answersFor(heard).requestFailed;
  service().downloadRemote(kUserRemoteId, "u", onlyFailures);
  // The hook is not asked before a download is sent, so its first entry is the one for the reply.
  ASSERT_TRUE(loop_->runUntil([&] { return !hook->calls.empty(); }, kWaitMs));
  // The hook is called before the client has finished with the reply. Emptying the queue gives a
  // wrong event or callback the time to appear.
  loop_->runUntilIdle();
  EXPECT_TRUE(heard->events.empty());
  EXPECT_EQ(analytics_->events().size(), before);
}

// ---------------------------------------------------------------- receivers

class Screen : public MVWebServiceDelegate {
 public:
  // The callbacks hold the Heard and not the screen, so they form no ownership cycle and still
  // work after the screen is gone.
  explicit Screen(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) { answers = answersFor(heard_); }
  std::shared_ptr<Heard> heard_;
};

// A request sent without answers of its own belongs to no particular delegate: the receiver is
// looked up when the reply is handled.
TEST_F(WebServiceRepliesTest, TheDelegateCurrentAtTheReplyHearsIt) {
  auto first = std::make_shared<Screen>(std::make_shared<Heard>());
  auto second = std::make_shared<Screen>(std::make_shared<Heard>());
  server_.enqueue(kUser + "general/load_messages2", ScriptedReply::v1(inner(0, 0, Json(1))));
  // The main queue does not run between these three calls, so the reply cannot be handled before
  // the second delegate is in place.
  service().setDelegate(first);
  service().fetchWebImage();
  service().setDelegate(second);
  ASSERT_TRUE(waitForEvents(second->heard_));
  EXPECT_EQ(second->heard_->events, std::vector<std::string>{"webImage"});
  EXPECT_TRUE(first->heard_->events.empty());

  // A delegate that answers only failures hears nothing of a success.
  auto failuresOnly = std::make_shared<MVWebServiceDelegate>();
  auto heard = std::make_shared<Heard>();
  failuresOnly->answers.requestFailed = answersFor(heard).requestFailed;
  service().setDelegate(failuresOnly);
  server_.enqueue(kUser + "general/load_messages2", ScriptedReply::v1(inner(0, 0, Json(1))));
  service().fetchWebImage();
  // A success has no callback to wait for here, so the handled requests are counted instead: the
  // one above and this one.
  ASSERT_TRUE(waitForRequests(2));
  // The failure is answered later than the success (the server waits first).
  auto late = ScriptedReply::v1(inner(-1, 0));
  // The delay puts the failure well behind the success, so a success that was wrongly reported
  // would stand in the list as well.
  late.stallMs = 300;
  server_.enqueue(kUser + "general/load_messages2", late);
  service().fetchWebImage();
  ASSERT_TRUE(waitForEvents(heard));
  EXPECT_EQ(heard->events, std::vector<std::string>{"failed 39/1"});
}

// Answers passed with a request belong to that request: they neither need nor prolong the life of
// the object they were taken from.
TEST_F(WebServiceRepliesTest, AnswersOfARequestOutliveTheScreenThatSentIt) {
  auto delegateHeard = std::make_shared<Heard>();
  // Set only to show that it stays silent, because a request with its own answers does not turn to
  // the delegate.
  auto delegate = std::make_shared<Screen>(delegateHeard);
  service().setDelegate(delegate);
  auto heard = std::make_shared<Heard>();
  {
    auto screen = std::make_shared<Screen>(heard);
    std::weak_ptr<Screen> weakScreen = screen;
    server_.enqueue(kGuide + "load_star", ScriptedReply::v1(inner(0, 800, Json{{"id", 1}})));
    service().fetchStarInfo(Json(1), screen->answers);
    screen.reset();
    // Proves that the request keeps the answers but not the screen itself.
    EXPECT_TRUE(weakScreen.expired());
  }
  ASSERT_TRUE(waitForEvents(heard));
  EXPECT_EQ(heard->events, std::vector<std::string>{"star"});
  EXPECT_TRUE(delegateHeard->events.empty());
}

TEST_F(WebServiceRepliesTest, CancelSilencesTrackedRequestsButNotTheForumPost) {
  service().cancelRequest();  // nothing sent yet: nothing happens

  auto cancelledHeard = std::make_shared<Heard>();
  // A valid success is queued, so the silence checked at the end comes from the cancelling and not
  // from a missing reply.
  server_.enqueue(kUser + "users/register", ScriptedReply::v1(inner(0, 0, Json{{"id", "u"}})));
  auto user = std::make_shared<MVUser>();
  user->_email = "a@b.c";
  // Registering also sends a post to the forum, and that one is not tracked by the client's
  // cancelling.
  service().userRegister(user, answersFor(cancelledHeard));
  service().cancelRequest();
  ASSERT_NE(service().postRequest(), nullptr);  // the fields keep their values
  // The last request stays readable after cancelling; only its handle is marked.
  EXPECT_TRUE(service().postRequest()->handle.cancelled());
  // The forum post has no callback, so its arrival is looked for in the server's own list of
  // requests.
  ASSERT_TRUE(loop_->runUntil(
      [&] {
        for (const auto& r : server_.requests())
          if (r.path == "/iquendar/member.php") return true;
        return false;
      },
      kWaitMs));

  // A later request, answered later by the server, is heard; the cancelled
  // one never is.
  auto heard = std::make_shared<Heard>();
  auto late = ScriptedReply::v1(inner(0, 0, Json(1)));
  // By the time this answer is heard, the cancelled registration has had at least 300 ms to speak
  // up.
  late.stallMs = 300;
  server_.enqueue(kUser + "general/load_messages2", late);
  service().fetchWebImage(answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  loop_->runUntilIdle();
  EXPECT_TRUE(cancelledHeard->events.empty());
}

// The page index starts at -1 and survives only requests of type 17; progress lasts from the
// sending of a request to its answer.
TEST_F(WebServiceRepliesTest, ProgressAndLocalSearchPageFollowTheirRules) {
  EXPECT_EQ(service().localSearchPageIndex(), -1);
  EXPECT_FALSE(service().inProgress());
  auto search = std::make_shared<MVSearchPageInfo>();
  search->_keyword = "tv";
  auto slow = ScriptedReply::v1(inner(0, 0, Json::array()));
  // Holds the answer back long enough for the test to see the request in progress.
  slow.stallMs = 300;
  server_.enqueue(kOfficial + "remote/search_remote", slow);

  service().setLocalSearchPageIndex(4);
  auto heard = std::make_shared<Heard>();
  service().searchOfficialRemote(search, answersFor(heard));
  EXPECT_EQ(service().localSearchPageIndex(), 4);  // type 17 keeps it
  // Progress is waited for and not read straight after the call, since it may only show once the
  // main queue has run.
  ASSERT_TRUE(loop_->runUntil([&] { return service().inProgress(); }, kWaitMs));
  ASSERT_TRUE(waitForEvents(heard));
  EXPECT_FALSE(service().inProgress());
  EXPECT_EQ(heard->events, std::vector<std::string>{"search"});

  // No reply is queued for this request. What it is answered with does not matter here, only that
  // an answer comes.
  service().searchRemote(search, answersFor(heard));
  EXPECT_EQ(service().localSearchPageIndex(), -1);  // any other type resets it
  // The same record is used again, so the first search counts and 2 is the number to wait for.
  // Waiting also ends the request before TearDown.
  ASSERT_TRUE(waitForEvents(heard, 2));
}

// The documents of all languages are saved under one name, so each download replaces the one
// before.
TEST_F(WebServiceRepliesTest, HelpDocumentFollowsTheLanguageAndKeepsTheOldFileOnFailure) {
  const std::string dest = MVNetUtil::documentDirectory() + "/help.pdf";
  struct Case {
    int32_t language;
    std::string file;
  };
  // 0 and 1 have documents of their own, 2 is English, and an unknown value such as -1 falls back
  // to English too.
  const std::vector<Case> cases = {
      {0, "iQuendarHelp.pdf"}, {1, "iQuendarHelpTC.pdf"}, {2, "iQuendarHelpEng.pdf"}, {-1, "iQuendarHelpEng.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MVDataManager::sharedManager()->setCurLang(c.language);
    // The body names the file it stands for, so reading the saved document back shows which one
    // was fetched.
    server_.enqueue("/iquendar/app/" + c.file, ScriptedReply::raw(200, "%PDF " + c.file, "application/pdf"));
    auto heard = std::make_shared<Heard>();
    service().downloadHelpDocument(answersFor(heard));
    ASSERT_TRUE(waitForEvents(heard));
    EXPECT_EQ(heard->events, std::vector<std::string>{"help"});
    EXPECT_EQ(heard->path, dest);
    std::ifstream in(dest, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF " + c.file);
  }
  // A 404 is a failure (1, 1) and the old document stays.
  MVDataManager::sharedManager()->setCurLang(0);
  auto heard = std::make_shared<Heard>();
  // Nothing is queued for this path any more, as the loop used up its reply.
  service().downloadHelpDocument(answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  EXPECT_EQ(heard->events, std::vector<std::string>{"failed 1/1"});
  std::ifstream in(dest, std::ios::binary);
  // The text is that of the last round, language -1, and not that of language 0 which was just
  // asked for.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF iQuendarHelpEng.pdf");
}

// One hook is taken through its three entry points, and the list at the end shows which of them
// each request type reaches.
TEST_F(WebServiceRepliesTest, TheBuiltInHookSeesItsTypesAndMayAnswer) {
  auto hook = std::make_shared<RecordingFallbacks>();
  service().setFallbacks(hook);
  auto match = std::make_shared<MVMatchPageInfo>();
  // Before sending: the hook may change the data that goes out.
  service().searchOfficialRemoteModel(match);
  // The search is sent without answers and with no reply queued, so the handled request is the
  // only thing to wait for.
  ASSERT_TRUE(waitForRequests(1));
  // The 7 written by the hook arrives at the server, so the data is packed only after the hook has
  // seen it.
  EXPECT_EQ((*server_.requests()[0].envelopeRequest)["data"]["page_index"], 7);
  // After a reply: the server's remotes are handed over; an answer stops the plain road.
  hook->answer = true;
  // The single remote of the reply reaches the hook as a list of one, noted as "remotes 1".
  server_.enqueue(kUser + "remote/download_remote", ScriptedReply::v1(inner(0, 0, remoteJson(1))));
  auto heard = std::make_shared<Heard>();
  service().downloadRemote(kUserRemoteId, "u", answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  // The hook's own code 99 is the only event; "download" is missing because the client stopped
  // after the hook's answer.
  EXPECT_EQ(heard->events, std::vector<std::string>{"failed 11/99"});
  // Answered before sending: nothing goes out.
  service().matchOfficialRemote(match, answersFor(heard));
  // `answer` is still true, so the match of type 19 was never sent and the last type remains that
  // of the download.
  EXPECT_EQ(service().currentRequestType(), MVWebService::kDownloadRemote);
  // After a transport failure: an answer replaces failure code 1.
  hook->answer = false;
  service().setEndpoints(ServiceEndpoints::allAt("http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort())));
  auto failed = std::make_shared<Heard>();
  service().exactMatchOfficialRemote(std::make_shared<MVExactMatchPageInfo>(), answersFor(failed));
  ASSERT_TRUE(waitForEvents(failed));
  // With `answer` false again the hook only looks on, and the plain code 1 is reported.
  EXPECT_EQ(failed->events, std::vector<std::string>{"failed 20/1"});
  // Not every type passes every point: 11 is seen only after its reply, 19 only before sending
  // because it was answered there, and 20 both before sending and after the failed transport.
  EXPECT_EQ(hook->calls, (std::vector<std::string>{"before 22", "reply 11 remotes 1", "before 19", "before 20",
                                                   "failure 20"}));
}

}  // namespace
}  // namespace webtest
