// SPDX-License-Identifier: GPL-3.0-or-later
// The family service operations against a loopback fake server: what each
// posts, how replies become codes and records, the join that goes through
// the loopback messaging service first, and the photo upload to the image
// bucket.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "family/MVFamilyClient.h"
#include "family/MVYuntxIMHelper.h"
#include "net/MVOssDataManager.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "support/Loopback.h"
#include "support/LoopbackServiceFixture.h"

namespace family_service_client_test {

// Exercises the family client from the outgoing request to the callback, mostly with tables of
// cases that run in a loop against one server. Each case queues a scripted reply, starts the call,
// runs the main loop until the callback has filled a local, and then compares the code, the record
// and the recorded request. The join tests add a loopback messaging service, whose group must be
// joined before the family service is asked. The photo test points object storage at the same
// server. Shared instances keep their settings, so they are reset whenever an endpoint or the
// messaging client changes.
constexpr int64_t kWaitMs = 10000;
const std::string kBase = "/mqir/mvtt/";

using Client = MVFamilyClient;
using Groups = std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>;
using Members = std::optional<std::vector<std::shared_ptr<MVFamilyMemberInfo>>>;

class FamilyServiceClient : public testing_support::LoopbackServiceTest {
 protected:
  void SetUp() override {
    startServer([](const ServiceEndpoints& at) { return Json{{"family", at.family}}; });
    MVFamilyClient::resetForTesting();
  }
  // The messaging part runs only if startMessaging did. The device and the helper are reset first
  // and the client is dropped, then waitIdle lets the worker thread finish before the service
  // itself is released. The base fixture goes last, after the shared clients have been reset.
  void TearDown() override {
    if (messaging_) {
      platform::MessagingDevice::shared().resetForTesting();
      MVYuntxIMHelper::resetForTesting();
      me_.reset();
      messaging_->waitIdle();
      messaging_.reset();
    }
    MVOssDataManager::resetForTesting();
    MVFamilyClient::resetForTesting();
    LoopbackServiceTest::TearDown();
  }

  Client& client() { return Client::sharedClient(); }

  // Runs the main queue until `done` says so; whether it did in time.
  bool waitFor(const std::function<bool()>& done) { return loop_->runUntil(done, kWaitMs); }

  // The application's messaging client logged in as "me" on a loopback
  // service whose worker completes on its own thread.
  void startMessaging() {
    // With Worker delivery, completions arrive off the main thread, which gives the main-thread
    // checks in the join test something to prove.
    messaging_ = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Worker,
                                                            (dir_ / "media").string());
    me_ = messaging_->makeClient();
    auto& device = platform::MessagingDevice::shared();
    // Clears what an earlier test left before the new client is set; the helper is likewise
    // renewed before it becomes the delegate, so device and helper belong to the same session.
    device.resetForTesting();
    device.setClient(me_);
    MVYuntxIMHelper::resetForTesting();
    device.setDelegate(MVYuntxIMHelper::sharedInstance());
    std::optional<int32_t> code;
    MVYuntxIMHelper::sharedInstance()->login("me", "我", [&code](int32_t c) { code = c; });
    // Login is asynchronous too. Waiting for its code here means that a test which calls
    // startMessaging begins with "me" logged in.
    ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
    ASSERT_EQ(*code, 0);
  }

  // Counts matching requests since the server started, not since the last call, so a test with
  // several cases compares the count before and after.
  size_t posts(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == kBase + path ? 1 : 0;
    return n;
  }

  std::shared_ptr<platform::LoopbackMessagingService> messaging_;
  std::shared_ptr<platform::LoopbackMessagingClient> me_;
};

// The same object whatever the order of its keys.
nlohmann::json unordered(const std::optional<Json>& value) {
  // nlohmann::json sorts its keys, so dumping and parsing again gives both sides of a comparison
  // the same order. A missing value becomes JSON null, which differs from an empty object.
  return value ? nlohmann::json::parse(value->dump()) : nlohmann::json();
}

// Sets the four fields that the joinFamily request carries, so the expected bodies in the request
// and join tests can be written out from these values.
MVFamilyGroupJoinParam joinParam() {
  MVFamilyGroupJoinParam p;
  p._member_id = 7;
  p._family_id = 42;
  p._member_name = "Ann";
  p._groupId = "g42";
  return p;
}

// ---------------------------------------------------------------- requests

TEST_F(FamilyServiceClient, EachOperationPostsItsParamsToItsPath) {
  struct Case {
    const char* name;
    std::function<void(Client&, std::function<void()>)> call;
    std::string path;
    Json params;
  };
  // Adapts the plain done signal to the callback of operations that answer with a code alone.
  // Operations that also return a record need their own lambda in the table.
  auto code = [](std::function<void()> done) { return [done](int32_t) { done(); }; };
  MVFamilyGroupSignUpParam signUp;
  signUp._host_id = 5;
  signUp._name = "Home";
  MVFamilyCommunityGroupParam community;
  community._im_token = "g1";
  community._lat = 1.5;
  community._lon = 2.25;
  // Only the two ids are set and the expected body has just those two keys, so this case also
  // shows that unset fields such as the alias stay out of the post.
  MVFamilyMemberInfo member;
  member._member_id = 3;
  member._family_id = 4;
  // A trip through a double would turn it into 9007199254740992, and the comparison of the bodies
  // would fail.
  const int64_t big = 9007199254740993;  // beyond double precision
  // Each row pairs a call with the path and the exact body it must produce. Texts passed as
  // nullopt still appear in the body, as empty strings: version, portrait_url, code and
  // family_alias. Watch the argument order in the portrait row: modifyGroupMemberPortrait takes
  // the family id before the member id, while the other member calls take the member id first, and
  // swapped ids would still compile.
  const std::vector<Case> cases = {
      {"account id", [](Client& c, auto done) { c.getNewUserIdByOldId("a1", [done](int32_t, uint64_t) { done(); }); },
       "user/loadUserByOldId", {{"user_id", "a1"}}},
      {"device sign-up", [](Client& c, auto done) { c.signUp("pc", std::nullopt, [done](int32_t, auto&) { done(); }); },
       "quarrent/signUp4Quarrent", {{"device", "pc"}, {"version", ""}}},
      {"account sign-up",
       [big](Client& c, auto done) { c.wexoSignUp(big, "Ann", std::nullopt, [done](int32_t, auto&) { done(); }); },
       "quarrent/signUp4Iquendar", {{"user_id", big}, {"name", "Ann"}, {"portrait_url", ""}}},
      {"group sign-up", [&](Client& c, auto done) { c.signUpGroup(signUp, [done](int32_t, auto&) { done(); }); },
       "quarrent/signUpFamily", {{"host_id", 5}, {"name", "Home"}}},
      {"auth code", [](Client& c, auto done) { c.generateAuthCode(42, [done](int32_t, auto&) { done(); }); },
       "quarrent/authCode", {{"family_id", 42}}},
      {"group name", [&](Client& c, auto done) { c.modifyGroupName(42, "Ours", code(done)); },
       "quarrent/modifyFamilyName", {{"family_id", 42}, {"family_name", "Ours"}}},
      {"group portrait", [&](Client& c, auto done) { c.modifyGroupPortrait(42, "http://p/1.jpg", code(done)); },
       "quarrent/modifyFamilyPortrait", {{"family_id", 42}, {"portrait_url", "http://p/1.jpg"}}},
      {"peek", [](Client& c, auto done) { c.peekGroup("123456", [done](int32_t, auto&) { done(); }); },
       "quarrent/peekFamily", {{"code", "123456"}}},
      {"peek without a code", [](Client& c, auto done) { c.peekGroup(std::nullopt, [done](int32_t, auto&) { done(); }); },
       "quarrent/peekFamily", {{"code", ""}}},
      {"service join", [&](Client& c, auto done) { c.joinGroup_(joinParam(), code(done)); }, "quarrent/joinFamily",
       {{"member_id", 7}, {"family_id", 42}, {"member_name", "Ann"}, {"groupId", "g42"}}},
      {"load", [](Client& c, auto done) { c.loadGroup(42, [done](int32_t, auto&) { done(); }); }, "quarrent/loadFamily",
       {{"family_id", 42}}},
      {"members", [](Client& c, auto done) { c.loadGroupMember(42, [done](int32_t, auto&) { done(); }); },
       "quarrent/loadMembers", {{"family_id", 42}}},
      {"groups of a member", [](Client& c, auto done) { c.loadGroupForMember(7, [done](int32_t, auto&) { done(); }); },
       "quarrent/loadFamilies", {{"member_id", 7}}},
      {"groups of a user", [](Client& c, auto done) { c.loadGroupForUser(8, [done](int32_t, auto&) { done(); }); },
       "quarrent/loadFamiliesByUserId", {{"user_id", 8}}},
      {"member name", [&](Client& c, auto done) { c.modifyGroupMemberName(7, 42, "Bea", code(done)); },
       "quarrent/modifyFamilyMemberName", {{"member_id", 7}, {"family_id", 42}, {"member_name", "Bea"}}},
      {"alias", [&](Client& c, auto done) { c.modifyGroupAlias(7, 42, std::nullopt, code(done)); },
       "quarrent/modifyFamilyAlias", {{"member_id", 7}, {"family_id", 42}, {"family_alias", ""}}},
      {"quit", [&](Client& c, auto done) { c.quitGroup(7, 42, code(done)); }, "quarrent/quitFamily",
       {{"member_id", 7}, {"family_id", 42}}},
      {"delete member", [&](Client& c, auto done) { c.deleteGroupMember(7, 42, code(done)); },
       "quarrent/deleteFamilyMember", {{"member_id", 7}, {"family_id", 42}}},
      {"member portrait: family id first",
       [&](Client& c, auto done) { c.modifyGroupMemberPortrait(42, 7, "http://p/2.jpg", code(done)); },
       "quarrent/modifyFamilyMemberPortrait", {{"family_id", 42}, {"member_id", 7}, {"portrait_url", "http://p/2.jpg"}}},
      {"member record", [&](Client& c, auto done) { c.modifyGroupMember(member, code(done)); },
       "quarrent/modifyFamilyMember", {{"member_id", 3}, {"family_id", 4}}},
      {"delete group", [&](Client& c, auto done) { c.deleteGroup(42, code(done)); }, "quarrent/deleteFamily",
       {{"family_id", 42}}},
      {"community sign-up",
       [&](Client& c, auto done) { c.signUpCommunityGroup(community, [done](int32_t, auto&) { done(); }); },
       "quarrent/signUpCommunityFamily", {{"im_token", "g1"}, {"lat", 1.5}, {"lon", 2.25}}},
      {"community load",
       [&](Client& c, auto done) { c.loadCommunityGroup(community, [done](int32_t, auto&) { done(); }); },
       "quarrent/loadCommunityFamily", {{"im_token", "g1"}, {"lat", 1.5}, {"lon", 2.25}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // A bare errcode is enough, because this test looks at the request and ignores what the
    // callback receives.
    server_.enqueue(kBase + c.path, fakes::ScriptedReply::v2({{"errcode", 10000}}));
    bool done = false;
    c.call(client(), [&done] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The request list grows by one per case, so index i belongs to this case. An operation that
    // posted twice would shift the following ones and make them fail.
    const auto request = server_.requests().at(i);
    EXPECT_EQ(request.path, kBase + c.path);
    // Compared without regard to key order, so a change in the order of the fields passes, but an
    // extra, missing or differently typed field does not.
    EXPECT_EQ(unordered(request.v2Params), unordered(c.params));
    EXPECT_EQ(request.header("Accept-Encoding"), "gzip, deflate");
  }
}

// ---------------------------------------------------------------- replies

TEST_F(FamilyServiceClient, RepliesBecomeCodesAndRecordsOnlyOfTheExpectedKind) {
  // One group record serves the load, list, sign-up and member cases, so the ids checked in the
  // lambdas below, 42 and 7, come from here.
  const Json group = {{"id", 42}, {"name", "Home"}, {"im_token", "g42"},
                      {"members", Json::array({{{"member_id", 7}, {"name", "Ann"}}})}};
  const Json account = {{"id", 7}, {"user_id", 8}, {"im_token", "me"}};
  struct Outcome {
    int32_t code = -1;
    bool result = false;
    bool onMain = false;
  };
  struct Case {
    const char* name;
    std::string path;
    fakes::ScriptedReply reply;
    std::function<void(Client&, std::function<void(Outcome)>)> call;
    int32_t code;
    // Tells whether the callback must receive a usable record, independently of the code: some
    // rows expect 10000 and no record, others a code other than 10000 together with one.
    bool result;
  };
  // Checks the fields only when a group arrived, since many rows expect none. A failed ASSERT
  // leaves the callback before done is called, so the wait in the loop then fails as well.
  auto load = [](Client& c, std::function<void(Outcome)> done) {
    c.loadGroup(42, [done](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& g) {
      if (g) {
        EXPECT_EQ(g->_id, 42);
        ASSERT_TRUE(g->_members);
        ASSERT_EQ(g->_members->size(), 1u);
        EXPECT_EQ(g->_members->at(0)->_member_id, 7);
      }
      done({code, g != nullptr});
    });
  };
  // Looks only at whether a list was delivered. An object in place of the list must leave the
  // optional empty, not yield a list of one.
  auto byUser = [](Client& c, std::function<void(Outcome)> done) {
    c.loadGroupForUser(8, [done](int32_t code, const Groups& g) { done({code, g.has_value()}); });
  };
  auto signUp = [](Client& c, std::function<void(Outcome)> done) {
    c.wexoSignUp(8, "Ann", "", [done](int32_t code, const std::shared_ptr<MVFamilyUserInfo>& u) {
      if (u) {
        EXPECT_EQ(u->_id, 7);
        EXPECT_EQ(u->_user_id, 8);
        EXPECT_EQ(u->_im_token, "me");
      }
      done({code, u != nullptr});
    });
  };
  // An empty parameter will do, because the reply is scripted. The result is true only if the id
  // 42 made it into the record, so an empty record would not pass.
  auto signUpGroup = [](Client& c, std::function<void(Outcome)> done) {
    c.signUpGroup(MVFamilyGroupSignUpParam(), [done](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& g) {
      done({code, g && g->_id == 42});
    });
  };
  auto peek = [](Client& c, std::function<void(Outcome)> done) {
    c.peekGroup("123456", [done](int32_t code, const std::shared_ptr<MVFamilyGroupBriefInfo>& b) {
      done({code, b && b->_family_id == 42 && b->_im_token == "g42"});
    });
  };
  auto members = [](Client& c, std::function<void(Outcome)> done) {
    c.loadGroupMember(42, [done](int32_t code, const Members& m) { done({code, m && m->size() == 1}); });
  };
  // The reply holds {"code": 123456} under data, and the callback must get the bare number 123456:
  // the value is taken out of its object and keeps its JSON type.
  auto authCode = [](Client& c, std::function<void(Outcome)> done) {
    c.generateAuthCode(42, [done](int32_t code, const std::optional<Json>& a) {
      done({code, a && *a == Json(123456)});
    });
  };
  using R = fakes::ScriptedReply;
  const Json peeked = {{"family_id", 42}, {"im_token", "g42"}, {"name", "Home"}};
  // Codes that let a record through differ by operation: 10000 for the loads, also 12011 for
  // account sign-up and 12000 for group sign-up. The same 12000 on an account sign-up is passed
  // on, but without the account. Data that is absent, null or of the wrong kind leaves the code
  // alone and gives no record. A missing errcode reads as 0, the text "10000" as 10000, and
  // 10000.7 is cut to 10000. A body that is no JSON object, or status 500, gives 10001.
  const std::vector<Case> cases = {
      {"load: a group", "quarrent/loadFamily", R::v2({{"errcode", 10000}, {"data", group}}), load, 10000, true},
      {"load: V2-coded reply", "quarrent/loadFamily", R::v2({{"errcode", 10000}, {"data", group}}, true, "text/plain"),
       load, 10000, true},
      {"load: 10000 without data", "quarrent/loadFamily", R::v2({{"errcode", 10000}}), load, 10000, false},
      {"load: null data", "quarrent/loadFamily", R::v2({{"errcode", 10000}, {"data", nullptr}}), load, 10000, false},
      {"load: a list where a group belongs", "quarrent/loadFamily",
       R::v2({{"errcode", 10000}, {"data", Json::array({group})}}), load, 10000, false},
      {"load: no errcode", "quarrent/loadFamily", R::v2({{"data", group}}), load, 0, false},
      {"load: errcode as text", "quarrent/loadFamily", R::v2({{"errcode", "10000"}, {"data", group}}), load, 10000, true},
      {"load: errcode with a fraction", "quarrent/loadFamily", R::v2({{"errcode", 10000.7}, {"data", group}}), load,
       10000, true},
      {"load: refused with data", "quarrent/loadFamily", R::v2({{"errcode", 12345}, {"data", group}}), load, 12345,
       false},
      {"load: an HTML page", "quarrent/loadFamily", R::raw(200, "<html>proxy</html>", "text/html"), load, 10001, false},
      {"load: not JSON", "quarrent/loadFamily", R::raw(200, "nonsense", "text/plain"), load, 10001, false},
      {"load: a JSON list", "quarrent/loadFamily", R::raw(200, "[1,2]", "application/json"), load, 10001, false},
      {"load: not UTF-8", "quarrent/loadFamily", R::raw(200, "{\"errcode\":\"\xff\xfe\"}", "application/json"), load,
       10001, false},
      {"load: status 500", "quarrent/loadFamily", R::raw(500, R"({"errcode":10000})", "application/json"), load, 10001,
       false},
      {"by user: a list", "quarrent/loadFamiliesByUserId", R::v2({{"errcode", 10000}, {"data", Json::array({group})}}),
       byUser, 10000, true},
      {"by user: an object where a list belongs", "quarrent/loadFamiliesByUserId",
       R::v2({{"errcode", 10000}, {"data", group}}), byUser, 10000, false},
      {"account sign-up 12011", "quarrent/signUp4Iquendar", R::v2({{"errcode", 12011}, {"data", account}}), signUp,
       12011, true},
      {"account sign-up 10000", "quarrent/signUp4Iquendar", R::v2({{"errcode", 10000}, {"data", account}}), signUp,
       10000, true},
      {"account sign-up 12000 is no account code", "quarrent/signUp4Iquendar",
       R::v2({{"errcode", 12000}, {"data", account}}), signUp, 12000, false},
      {"group sign-up 12000", "quarrent/signUpFamily", R::v2({{"errcode", 12000}, {"data", group}}), signUpGroup, 12000,
       true},
      {"peek: found", "quarrent/peekFamily", R::v2({{"errcode", 10000}, {"data", peeked}}), peek, 10000, true},
      {"peek: invalid code", "quarrent/peekFamily", R::v2({{"errcode", 12012}, {"data", peeked}}), peek, 12012, false},
      {"members", "quarrent/loadMembers", R::v2({{"errcode", 10000}, {"data", group["members"]}}), members, 10000,
       true},
      {"auth code as it comes", "quarrent/authCode", R::v2({{"errcode", 10000}, {"data", {{"code", 123456}}}}),
       authCode, 10000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kBase + c.path, c.reply);
    std::optional<Outcome> outcome;
    // Wraps every call's callback in one place, so the thread is noted at the moment the client
    // calls back and not after the wait, which runs on the main thread anyway.
    c.call(client(), [&](Outcome o) {
      o.onMain = loop_->isMainThread();
      outcome = o;
    });
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->code, c.code);
    EXPECT_EQ(outcome->result, c.result);
    EXPECT_TRUE(outcome->onMain);
  }
}

TEST_F(FamilyServiceClient, AClosedPortGives10001) {
  EXPECT_TRUE(platform::UserDefaults::standard().setObject(
      "ServiceEndpoints",
      Json{{"family", "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + kBase}}));
  // The client made in SetUp's wake would keep the running server's address; the reset makes the
  // next one read the closed port.
  MVFamilyClient::resetForTesting();
  std::optional<int32_t> code;
  // Starts as true so that the final check proves the callback really passed a null group.
  bool group = true;
  client().loadGroup(42, [&](int32_t c, const std::shared_ptr<MVFamilyGroupInfo>& g) {
    code = c;
    group = g != nullptr;
  });
  ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
  EXPECT_EQ(*code, 10001);
  EXPECT_FALSE(group);
}

// ---------------------------------------------------------------- joining

TEST_F(FamilyServiceClient, JoiningGoesThroughTheMessagingGroupFirst) {
  startMessaging();
  struct Case {
    const char* name;
    // Empty lets the loopback service carry out the join itself; a value replaces its answer and
    // leaves the group's members as they were.
    std::optional<int32_t> messagingAnswer;  // forced code of the messaging join
    int32_t serviceCode;
    int32_t code;
    bool posted;
    bool member;  // "me" in the messaging group afterwards
  };
  // Code 590017 counts as success, so the post goes out although the forced answer added nobody to
  // the group. Any detail of the failure 171099 is lost: the caller gets 10001 and the service is
  // not asked. When the service refuses with 12345, that code reaches the caller and the messaging
  // join is not undone, so "me" remains a member.
  const std::vector<Case> cases = {
      {"joined", std::nullopt, 10000, 10000, true, true},
      {"already a member counts as joined", 590017, 10000, 10000, true, false},
      {"messaging join failed", 171099, 10000, 10001, false, false},
      {"service refused: the messaging membership stays", std::nullopt, 12345, 12345, true, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    MVFamilyGroupJoinParam param = joinParam();
    // A group of its own for each case, g0 to g3, so that a membership left by one case cannot
    // satisfy or spoil the check of the next.
    param._groupId = "g" + std::to_string(i);
    // The forced answer holds for one join: the last case sets none and joins normally, right
    // after the case that was forced to fail.
    if (c.messagingAnswer) me_->answerJoinWith(*c.messagingAnswer);
    // Nothing is queued when no post is expected. A leftover 10000 from the failed messaging join
    // would otherwise be there to answer the next case, which needs 12345.
    if (c.posted) server_.enqueue(kBase + "quarrent/joinFamily", fakes::ScriptedReply::v2({{"errcode", c.serviceCode}}));
    const size_t before = posts("quarrent/joinFamily");
    std::optional<int32_t> code;
    bool onMain = false;
    client().joinGroup(param, [&](int32_t result) {
      onMain = loop_->isMainThread();
      code = result;
    });
    ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
    EXPECT_EQ(*code, c.code);
    // The messaging join completes on the worker thread, so the client has to bring the result
    // back to the main thread itself.
    EXPECT_TRUE(onMain);
    // Catches both a post that should not have been made and one made twice.
    EXPECT_EQ(posts("quarrent/joinFamily") - before, c.posted ? 1u : 0u);
    if (c.posted) {
      EXPECT_EQ(unordered(server_.requests().back().v2Params),
                unordered(Json{{"member_id", 7}, {"family_id", 42}, {"member_name", "Ann"}, {"groupId", *param._groupId}}));
    }
    // Asks the messaging service itself, since the callback's code says nothing about membership:
    // it is 10000 both with and without "me" in the group.
    const auto members = messaging_->groupMembers(*param._groupId);
    EXPECT_EQ(std::find(members.begin(), members.end(), "me") != members.end(), c.member);
  }
}

TEST_F(FamilyServiceClient, AJoinWithoutAMessagingClientAnswers10001OnALaterTurn) {
  // Leaves the device without a client, whatever ran before, so the join has nothing to go
  // through.
  platform::MessagingDevice::shared().resetForTesting();
  MVYuntxIMHelper::resetForTesting();
  std::optional<int32_t> code;
  client().joinGroup(joinParam(), [&](int32_t c) { code = c; });
  // The callback must not run inside joinGroup, even though the failure is known at once. A caller
  // can thus finish its own setup after the call before any answer arrives.
  EXPECT_FALSE(code.has_value());
  ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
  EXPECT_EQ(*code, 10001);
  EXPECT_EQ(posts("quarrent/joinFamily"), 0u);
  // TearDown skips the helper here, because messaging_ was never created, so the test resets it
  // itself.
  MVYuntxIMHelper::resetForTesting();
}

// ---------------------------------------------------------------- photos

TEST_F(FamilyServiceClient, APhotoGoesToTheImageBucket) {
  const std::string photo = (dir_ / "Card.JPG").string();
  // The temporary stream closes at the end of this statement, so all 2000 bytes are in the file
  // before the upload reads it.
  std::ofstream(photo, std::ios::binary) << std::string(2000, 'j');
  const std::string publicBase = server_.baseUrl() + "/pub/";
  struct Case {
    const char* name;
    std::string endpoint;
    int32_t code;
  };
  // The public base stays the same in both cases and only the upload endpoint changes, so the
  // second row isolates a failed upload.
  const std::vector<Case> cases = {
      {"stored", server_.baseUrl() + "/oss", 10000},
      {"storage unreachable",
       "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/oss", 10001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ObjectStorageEndpoint", Json(c.endpoint)));
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ObjectStoragePublicBase", Json(publicBase)));
    // Comes after both settings are stored, so that the manager made for this case picks up its
    // endpoint and not that of the case before.
    MVOssDataManager::resetForTesting();
    std::optional<int32_t> code;
    std::optional<std::string> url;
    bool onMain = false;
    client().saveUserPhoto(photo, [&](int32_t result, const std::optional<std::string>& u) {
      onMain = loop_->isMainThread();
      code = result;
      url = u;
    });
    ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
    EXPECT_EQ(*code, c.code);
    EXPECT_TRUE(onMain);
    if (c.code == 10000) {
      ASSERT_TRUE(url);
      // The object name is 32 lowercase hex digits under quarrent/, with nothing of "Card" in it,
      // and the extension JPG has become jpg.
      EXPECT_TRUE(std::regex_match(*url, std::regex(publicBase + "quarrent/[0-9a-f]{32}\\.jpg"))) << *url;
    } else {
      // A failed upload must give no URL, so that a caller cannot store a link to a photo that was
      // never put there.
      EXPECT_FALSE(url);
    }
  }
}

}  // namespace family_service_client_test
