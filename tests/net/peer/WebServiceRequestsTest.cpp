// SPDX-License-Identifier: GPL-3.0-or-later
// What the web client sends: server, path and the "data" of the envelope,
// and the calls whose preconditions fail and send nothing.
#include <functional>
#include <string>
#include <vector>

#include "account/MVSuggestion.h"
#include "finding/MVComment.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "model/MVRemoteUtil.h"
#include "model/MVSceneRemoteSettings.h"
#include "net/MVNetUtil.h"
#include "net/peer/WebServiceFixture.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvProvider.h"

namespace webtest {
namespace {

// At 32 characters this id takes the user server route in downloadRemote and fetchRemoteTestKeys,
// while the short "123" in the same calls goes to the official server.
const std::string kUserRemoteId(32, 'a');
// The three prefixes end in a slash and the cases append only the tail, since the recorded path is
// compared as a whole string.
const std::string kUser = "/iquendar/services/";
const std::string kOfficial = "/iquendarofficial/services/";
const std::string kGuide = "/epg/shmv/tv/";

// Builds a new remote on each call with fixed contents apart from the author. The upload case
// calls it once for the request and once for the expected JSON, so both results must serialise
// alike. The author decides the outcome: an upload for kAnonymousUserId goes out, one for
// "someone-else" is refused.
std::shared_ptr<MVRemote> remoteBy(const std::string& author) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = kUserRemoteId;
  remote->_author_id = author;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = "m1";
  machine->_machineType = 1;
  remote->setMachine(machine);
  remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  return remote;
}

// Runs a table of calls one after another through a single service and compares what the fake
// server recorded. The payload objects are shared between cases, and their expected JSON is taken
// while the table is built, before the first call. A call that altered its payload before sending
// would therefore show up as a mismatch.
TEST_F(WebServiceTest, EachOperationSendsItsDataToItsServerAndPath) {
  auto search = std::make_shared<MVSearchPageInfo>();
  search->_keyword = "tv";
  auto match = std::make_shared<MVMatchPageInfo>();
  match->_machineType = 2;
  match->_match_type = 1;
  match->_brand_numbers = Json::array({"B1"});
  auto exact = std::make_shared<MVExactMatchPageInfo>();
  auto user = std::make_shared<MVUser>();
  user->_id = "u1";
  // Password retrieval sends only this address, while the update case sends the whole user object.
  user->_email = "a@b.c";
  auto comment = std::make_shared<MVComment>();
  comment->_controller_id = "123";
  auto suggestion = std::make_shared<MVSuggestion>();
  suggestion->_userId = "u1";
  auto settings = std::make_shared<MVSceneRemoteSettings>();
  auto channel = std::make_shared<MVTvChannel>();
  // The forecast by date sends channel ids and not whole channels, so this channel appears there
  // as the array [5].
  channel->_id = 5;
  auto provider = std::make_shared<MVTvProvider>();
  provider->_id = 9;
  // Downloads and deletions carry the device id as the third element of their array.
  const std::string dev = deviceId();
  // An upload sends the remote's own JSON plus a "visibility" field. The expected value comes from
  // the same MVRemoteUtil helper, so the case follows that rule without fixing a value here.
  auto withVisibility = [](std::shared_ptr<MVRemote> r) {
    Json j = r->toJsonObject();
    j["visibility"] = MVRemoteUtil::checkRemoteVisibility(r);
    return j;
  };

  struct Case {
    // Many of these lambdas capture the test's locals by reference, so the table must not outlive
    // the test body.
    const char* name;
    std::function<void(MVWebService&)> call;
    std::string path;
    // The exact JSON expected under "data", which may be an object, an array, a bare string or a
    // number depending on the call.
    Json data;
  };
  // Several entries pin down how arguments are converted. A missing user id in downloadRemote
  // becomes an empty string, so the array keeps three elements. Forecast type 0 becomes "" while
  // type 3 becomes the string "3". A missing channel list or missing watch records still send a
  // request, with an empty array. The model searches share the match_remote path with the plain
  // matches.
  const std::vector<Case> cases = {
      {"login", [](auto& s) { s.userLoginWithEmail("a@b.c", "pw"); }, kUser + "users/login",
       Json{{"email", "a@b.c"}, {"password", "pw"}}},
      {"retrieve", [&](auto& s) { s.userRetrievePassword(user); }, kUser + "users/retrieve_password",
       Json{{"email", "a@b.c"}}},
      {"update", [&](auto& s) { s.updateUserInfo(user); }, kUser + "users/update", user->toJsonObject()},
      {"comment", [&](auto& s) { s.postComment(comment); }, kUser + "general/comment", comment->toJsonObject()},
      {"suggest", [&](auto& s) { s.postSuggestion(suggestion); }, kUser + "general/suggest",
       suggestion->toJsonObject()},
      {"my remotes", [](auto& s) { s.fetchSelfRemoteIdList("u1"); }, kUser + "remote/get_my_remotes", "u1"},
      {"download user remote", [](auto& s) { s.downloadRemote(kUserRemoteId, std::nullopt); },
       kUser + "remote/download_remote", Json::array({kUserRemoteId, "", dev})},
      {"download official via downloadRemote", [](auto& s) { s.downloadRemote("123", "u"); },
       kOfficial + "remote/download_remote", Json::array({"123", "u", dev})},
      {"download official", [](auto& s) { s.downloadOfficialRemote("123", "u"); },
       kOfficial + "remote/download_remote", Json::array({"123", "u", dev})},
      {"upload remote", [&](auto& s) { s.uploadRemote(remoteBy(MVRemoteUtil::kAnonymousUserId)); },
       kUser + "remote/upload_remote", withVisibility(remoteBy(MVRemoteUtil::kAnonymousUserId))},
      {"user model", [](auto& s) { s.uploadUserModefiedRemoteModel(Json("r1"), "KT-100"); },
       kUser + "remote/upload_user_real_serialnumber", Json::array({"r1", "KT-100"})},
      {"delete", [](auto& s) { s.deleteRemote("r1", "u1"); }, kUser + "remote/delete_remote",
       Json::array({"r1", "u1", dev})},
      {"search", [&](auto& s) { s.searchRemote(search); }, kUser + "remote/search_remote", search->toJsonObject()},
      {"search official", [&](auto& s) { s.searchOfficialRemote(search); }, kOfficial + "remote/search_remote",
       search->toJsonObject()},
      {"match", [&](auto& s) { s.matchRemote(match); }, kUser + "remote/match_remote", match->toJsonObject()},
      {"match official", [&](auto& s) { s.matchOfficialRemote(match); }, kOfficial + "remote/match_remote",
       match->toJsonObject()},
      {"exact", [&](auto& s) { s.exactMatchOfficialRemote(exact); }, kOfficial + "remote/exact_match_remote",
       exact->toJsonObject()},
      {"model", [&](auto& s) { s.searchRemoteModel(match); }, kUser + "remote/match_remote", match->toJsonObject()},
      {"model official", [&](auto& s) { s.searchOfficialRemoteModel(match); }, kOfficial + "remote/match_remote",
       match->toJsonObject()},
      {"official test keys", [](auto& s) { s.fetchRemoteTestKeys("123"); }, kOfficial + "remote/load_test_keys",
       "123"},
      {"user test keys", [](auto& s) { s.fetchRemoteTestKeys(kUserRemoteId); }, kUser + "remote/load_test_keys",
       kUserRemoteId},
      {"upload scene", [&](auto& s) { s.uploadSceneRemoteSettings(settings); },
       kUser + "remote/upload_scene_remote_settings", settings->toJsonObject()},
      {"download scene", [](auto& s) { s.downloadSceneRemoteSettings("u1"); },
       kUser + "remote/download_scene_remote_settings", "u1"},
      {"forecast type 0", [](auto& s) { s.fetchTVForecastingByType(0); }, kGuide + "load_forenotices_playing", ""},
      {"forecast type 3", [](auto& s) { s.fetchTVForecastingByType(3); }, kGuide + "load_forenotices_playing", "3"},
      {"forecast by date", [&](auto& s) { s.fetchTVForecastingByDate("2016-01-02", WebRecords<MVTvChannel>{channel}); },
       kGuide + "load_tv_forenotices", Json{{"channel_ids", {5}}, {"date", "2016-01-02"}}},
      {"forecast no channels", [](auto& s) { s.fetchTVForecastingByDate("2016-01-02", std::nullopt); },
       kGuide + "load_tv_forenotices", Json{{"channel_ids", Json::array()}, {"date", "2016-01-02"}}},
      {"channels", [](auto& s) { s.fetchChannelInfo(Json{{"city", 1}}); }, kGuide + "load_channels",
       Json{{"city", 1}}},
      {"program", [](auto& s) { s.fetchProgramInfo(7); }, kGuide + "load_tvshow", 7},
      {"watch recs", [](auto& s) { s.uploadWatchRecs(WebRecords<MVModel>{}); }, kGuide + "upload_tv_watch_records",
       Json::array()},
      {"watch recs none", [](auto& s) { s.uploadWatchRecs(std::nullopt); }, kGuide + "upload_tv_watch_records",
       Json::array()},
      {"provider config", [&](auto& s) { s.fetchProviderConfig(10, provider); },
       kGuide + "load_provider_channel_num_settings", Json::array({10, provider->toJsonObject()})},
      {"upload provider", [&](auto& s) { s.uploadProviderConfig(provider); }, kGuide + "upload_provider_setting",
       provider->toJsonObject()},
      {"upload channel", [&](auto& s) { s.uploadChannelConfig(provider); }, kGuide + "sync_channel_settings_upload",
       provider->toJsonObject()},
      {"channel config", [](auto& s) { s.fetchChannelConfig(Json("u1")); }, kGuide + "sync_channel_settings_download",
       "u1"},
      {"recommend", [](auto& s) { s.fetchRecommendRemotes(10, 20); }, kGuide + "load_provider_remotes",
       Json::array({10, 20})},
      {"star", [](auto& s) { s.fetchStarInfo(Json(3)); }, kGuide + "load_star", 3},
      {"web image", [](auto& s) { s.fetchWebImage(); }, kUser + "general/load_messages2", 0},
  };
  // Every request ends in some outcome (the fake server answers 404); the
  // delegate hears it once the request has been served.
  auto heard = std::make_shared<Heard>();
  // The local pointer keeps the delegate alive for the whole loop, whatever the service itself
  // holds.
  auto screen = std::make_shared<MVWebServiceDelegate>();
  screen->answers = answersFor(heard);
  service().setDelegate(screen);
  // Events and requests both accumulate over the loop, so the limits grow with the index: the
  // third case, i = 2, waits for 3 events and expects exactly 3 requests. A call that sent two
  // requests would break the count. The assertions end the test at the first such failure, because
  // later counts would be off as well.
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    c.call(service());
    ASSERT_TRUE(waitForEvents(heard, i + 1));
    ASSERT_EQ(server_.requestCount(), i + 1);
    // With the count just checked and each call waited for in turn, the last recorded request
    // belongs to this case.
    const auto request = server_.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    // Guards the dereference on the next line, as a body that held no readable envelope leaves
    // this empty.
    ASSERT_TRUE(request.envelopeRequest.has_value());
    EXPECT_EQ((*request.envelopeRequest)["data"], c.data);
  }
}

// Checks refusals twice. After each call the service must show no request in progress, and at the
// end a single real request must be the only one the server has seen, which would expose anything
// sent late.
TEST_F(WebServiceTest, FailedPreconditionsSendNothing) {
  // Nobody is logged in: a remote of another author is not the user's.
  auto other = remoteBy("someone-else");
  // These three objects stay as constructed. The first test sends the same kinds of object once
  // _controller_id, _userId and _keyword are set.
  auto noController = std::make_shared<MVComment>();
  auto noUser = std::make_shared<MVSuggestion>();
  auto blankSearch = std::make_shared<MVSearchPageInfo>();
  struct Case {
    const char* name;
    std::function<void(MVWebService&)> call;
  };
  // Empty and absent ids are refused alike, and a null Json counts as missing data. The model name
  // "mv123" is refused, whereas "KT-100" goes out in the first test. The last case calls
  // doPostRequest directly with a type that has no address.
  const std::vector<Case> cases = {
      {"empty id", [](auto& s) { s.downloadRemote("", "u"); }},
      {"no id", [](auto& s) { s.downloadRemote(std::nullopt, "u"); }},
      {"empty official id", [](auto& s) { s.downloadOfficialRemote("", "u"); }},
      {"delete without user", [](auto& s) { s.deleteRemote("r1", std::nullopt); }},
      {"remote of another user", [&](auto& s) { s.uploadRemote(other); }},
      {"generated model name", [](auto& s) { s.uploadUserModefiedRemoteModel(Json("r1"), "mv123"); }},
      {"empty model name", [](auto& s) { s.uploadUserModefiedRemoteModel(Json("r1"), ""); }},
      {"comment without controller", [&](auto& s) { s.postComment(noController); }},
      {"suggestion without user", [&](auto& s) { s.postSuggestion(noUser); }},
      {"no record", [](auto& s) { s.updateUserInfo(nullptr); }},
      {"empty id list user", [](auto& s) { s.fetchSelfRemoteIdList(""); }},
      {"search without keyword", [&](auto& s) { s.searchRemote(blankSearch); }},
      {"empty test key id", [](auto& s) { s.fetchRemoteTestKeys(""); }},
      {"empty scene user", [](auto& s) { s.downloadSceneRemoteSettings(""); }},
      {"missing data", [](auto& s) { s.fetchChannelInfo(std::nullopt); }},
      {"null data", [](auto& s) { s.fetchStarInfo(Json()); }},
      {"no provider setting", [](auto& s) { s.uploadProviderConfig(nullptr); }},
      {"type without address", [](auto& s) { s.doPostRequest(40, Json(1)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(service());
    // Read straight after the call, without running the loop. The service is reused, so state left
    // behind by one case would also fail the next.
    EXPECT_EQ(service().postRequest(), nullptr);
    EXPECT_EQ(service().currentRequestType(), 0);
  }
  // One request that does go out, to see that none went before it.
  auto heard = std::make_shared<Heard>();
  service().fetchWebImage(answersFor(heard));
  ASSERT_TRUE(waitForEvents(heard));
  // Has to hold before element 0 is read below.
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.requests()[0].path, kUser + "general/load_messages2");
}

// Registration makes two requests, but the caller should hear one event. Only the user server gets
// a scripted reply; the forum request gets the fake server's default answer, and that must not
// surface as an event.
TEST_F(WebServiceTest, RegisteringPostsTheForumFormThenTheUserServerAndReportsOnlyTheLatter) {
  auto user = std::make_shared<MVUser>();
  user->_email = "a@b.c";
  user->_nickName = "Ann";
  user->_password = "pw";
  // Queued before the call so that the reply is ready when the request arrives. The id "u9" in it
  // must come back as the reported user's _id.
  server_.enqueue(kUser + "users/register", fakes::ScriptedReply::v1(inner(0, 0, Json{{"id", "u9"}})));
  auto heard = std::make_shared<Heard>();
  service().userRegister(user, answersFor(heard));
  // Checked before any waiting, while the registration is still the current request.
  EXPECT_EQ(service().currentRequestType(), MVWebService::kUserRegister);
  ASSERT_TRUE(waitForEvents(heard));
  // The event proves only that the user server answered. The forum request is not reported, so its
  // arrival needs a wait of its own.
  ASSERT_TRUE(waitForRequests(2));
  // Lets pending callbacks run before the events are compared; otherwise a second, unwanted event
  // could arrive after the check and go unnoticed.
  loop_->runUntilIdle();
  EXPECT_EQ(heard->events, std::vector<std::string>{"register"});
  ASSERT_TRUE(heard->user);
  EXPECT_EQ(heard->user->_id, "u9");

  // The forum request is looked up by path, so this check does not depend on which of the two
  // arrived first.
  std::optional<fakes::RecordedRequest> forum;
  for (const auto& r : server_.requests())
    if (r.path == "/iquendar/member.php") forum = r;
  ASSERT_TRUE(forum);
  // The form is compared as an ordered list of pairs, so field order counts. The value of "params"
  // is JSON text compared character by character, including its key order, with the user's fields
  // nested in a second "params" object.
  EXPECT_EQ(forum->form, (std::vector<std::pair<std::string, std::string>>{
                             {"client", "iphone"},
                             {"action", "register_bbs"},
                             {"params", R"({"app_version":90,"params":{"email":"a@b.c","nickName":"Ann","password":"pw"}})"}}));
}

}  // namespace
}  // namespace webtest
