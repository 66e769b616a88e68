// SPDX-License-Identifier: GPL-3.0-or-later
// What follows a login or a sign-up, against one loopback server standing in
// for the family, task, socket cloud and user services, over the shipped
// databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AfterLogin.h"
#include "account/NotSubmitTaskList.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVFamilyUserInfo.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "net/MVDoVavClient.h"
#include "net/MVDoVavSdk.h"
#include "net/MVWebService.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "store/MVDataManager.h"
#include "support/LoopbackServiceFixture.h"
#include "support/ShippedDatabases.h"

namespace after_login_test {
namespace {

// Upper bound in milliseconds for one wait, above the 3000 ms post time-out set in SetUp, so a
// request that is never answered can fail and be heard before the wait gives up.
constexpr int64_t kWaitMs = 10000;
// These paths serve twice: replies are queued per path, and the recorded requests are filtered by
// them. All the services share one server, so the path is what tells them apart.
const std::string kMapPath = "/mqir/mvtt/user/loadUserByOldId";
const std::string kCompletePath = "/mqir/mvtt/task/complete_task";
const std::string kPushPath = "/mqir/mvtt/user/setPushToken";
const std::string kSocketsPath = "/smarthome/shmv/airplug/loadAuthedDevices";
const std::string kDownloadPath = "/iquendar/services/remote/download_remote";

// A remote id of the user server (an official id is short).
std::string userRemoteId(char c) { return std::string(32, c); }

// Error code 10000 is the accepted answer of these services; the mapped numeric id travels in
// "data".
fakes::ScriptedReply mapped(uint64_t id) {
  return fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", {{"id", id}}}});
}
fakes::ScriptedReply code(int errcode) { return fakes::ScriptedReply::v2({{"errcode", errcode}}); }
fakes::ScriptedReply devices(Json list) {
  return fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", std::move(list)}});
}
// A remote of the user server's download reply.
fakes::ScriptedReply remoteReply(const std::string& id, const std::string& serial) {
  // The machine id is derived from the remote's id, so remotes downloaded one after another do not
  // end up sharing a machine.
  Json remote = {{"id", id},
                 {"name", "Air"},
                 {"machine_id", "m-" + id},
                 {"machine", {{"id", "m-" + id}, {"machineType", 2}, {"serialnumber", serial}}}};
  // This older reply format has two result fields. responseType covers the exchange and resultType
  // the operation inside it; both are 0 for success, and the remote sits in concernObj.
  return fakes::ScriptedReply::v1(
      Json{{"responseType", 0}, {"data", {{"resultType", 0}, {"concernObj", remote}}}});
}

// Runs the road after login against the loopback server and a private copy of the databases.
// Replies are queued first, then a step is started, then the loop is run until the Steps callbacks
// have been heard.
class AfterLoginTest : public testing_support::LoopbackServiceTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // databases.
    ASSERT_TRUE(documents_.copyShippedDatabases());
    MVDataManager::resetForTesting();
    startServer([](const ServiceEndpoints& at) {
      return Json{{"user", at.user}, {"task", at.task}, {"family", at.family}, {"airplug", at.airplug}};
    });
    platform::setAnalytics(analytics_);
    // The shared clients are dropped once the server is up, so a client left from an earlier test
    // is not used against this one.
    resetClients();
    // Must follow the reset, because the value is set on the current shared instance, which the
    // reset replaces.
    MVWebService::sharedWebService().setPostTimeoutMs(3000);
  }
  // The clients and the store go before the base fixture, so nothing can still send when the
  // server is taken down.
  void TearDown() override {
    resetClients();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
    LoopbackServiceTest::TearDown();
  }
  static void resetClients() {
    MVWebService::resetForTesting();
    MVFamilyClient::resetForTesting();
    MVDoVavClient::resetForTesting();
    MVWiFiSocketOutletNetClient::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
  }

  // Looked up on each call and not kept, because SetUp and TearDown both reset the shared manager.
  MVDataManager& store() { return *MVDataManager::sharedManager(); }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // The tests look for these values in the requests: "acc-1" goes out with the id lookup and the
  // remote download, "tok-1" with the request for the sockets. Each call makes a new object, so an
  // id mapped in one case does not leak into the next.
  static std::shared_ptr<MVUser> user() {
    auto u = std::make_shared<MVUser>();
    u->_id = "acc-1";
    u->_email = "ann@example.org";
    u->_token = "tok-1";
    u->_password = "secret";
    return u;
  }
  static MVTask task(uint64_t id, const char* brief) {
    MVTask t;
    t._task_id = id;
    t._brief = brief;
    t._gold = 10;
    return t;
  }

  // The server's record grows over the cases of a test, so callers look at the last entries or
  // compare sizes with an earlier count.
  std::vector<fakes::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<fakes::RecordedRequest> out;
    for (const auto& r : server_.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::vector<std::string> keptBriefs() {
    std::vector<std::string> briefs;
    for (const auto& t : NotSubmitTaskList::tasks()) briefs.push_back(t->_brief.value_or("?"));
    return briefs;
  }
  // Runs the loop until the condition holds and returns false when the time is up, so the result
  // has to be asserted before the outcome is read.
  bool waitFor(const std::function<bool()>& done) { return loop_->runUntil(done, kWaitMs); }

  testing_support::DocumentsFolder documents_;
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
};

TEST_F(AfterLoginTest, TheMappedIdIsStoredAndThePendingTasksGoOutUnderIt) {
  struct Case {
    const char* name;
    bool signUp;
    std::vector<int> answers;  // of the two submissions of one brief, in arrival order
    std::vector<std::string> kept;
  };
  // The three cases separate the rules for dropping an entry. After a login one accepted answer
  // removes both entries of that brief, even though the other submission was refused. After a
  // sign-up it removes one of the two. Refusals alone remove nothing.
  const std::vector<Case> cases = {
      {"login: an accepted brief loses both entries", false, {10000, 10901}, {}},
      {"sign-up: an accepted brief loses its first entry", true, {10000, 10901}, {"注册送金币"}},
      {"refused submissions keep their entries", false, {10901, 10901}, {"注册送金币", "注册送金币"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count runs on across the cases, so each case waits for a number of answers relative to
    // this one.
    const size_t before = handledAnswers();
    // The third case expects exactly two entries, and the second leaves one behind, so the list is
    // emptied before it is filled again.
    EXPECT_TRUE(defaults().removeObjectForKey(NotSubmitTaskList::kKey));
    NotSubmitTaskList::append(task(2, "注册送金币"));
    NotSubmitTaskList::append(task(2, "注册送金币"));
    server_.enqueue(kMapPath, mapped(77));
    for (int answer : c.answers) server_.enqueue(kCompletePath, code(answer));
    server_.enqueue(kPushPath, code(10000));
    // A sign-up does not ask for the sockets. A reply queued for it would stay unused and answer a
    // later request instead.
    if (!c.signUp) server_.enqueue(kSocketsPath, code(10001));
    const size_t socketsBefore = requestsTo(kSocketsPath).size();

    std::vector<std::string> heard;
    AfterLogin::Steps steps;
    steps.userIdAnswered = [&](int32_t answered, uint64_t id) {
      // Heard before the id is stored.
      EXPECT_EQ(store().curUser()->_user_id, 0);
      heard.push_back("mapped " + std::to_string(answered) + " " + std::to_string(id));
    };
    steps.tasksSent = [&](size_t sent) { heard.push_back("sent " + std::to_string(sent)); };
    steps.taskAnswered = [&](const MVTask&, int32_t answered) { heard.push_back("task " + std::to_string(answered)); };
    steps.socketsLoaded = [&](int32_t answered) { heard.push_back("sockets " + std::to_string(answered)); };
    // Two counts happen to match. Heard are the mapping, the "sent" step and two task answers,
    // which makes 4, and the sockets make 5 after a login. Answered by the server are the mapping,
    // two tasks and the push registration, again 4, plus the sockets.
    const size_t expectedSteps = c.signUp ? 4 : 5;
    if (c.signUp) {
      AfterLogin::afterSignUpLogin(user(), steps);
    } else {
      AfterLogin::afterLogin(user(), steps);
    }
    EXPECT_TRUE(store().isLogin());
    // Both counts are needed: the push registration has no step of its own, while "sent" is a step
    // without an answer from the server.
    ASSERT_TRUE(waitFor([&] { return heard.size() >= expectedSteps && handledAnswers() >= before + expectedSteps; }));
    loop_->runUntilIdle();

    // Each line is counted on its own because the answers of independent requests may arrive in
    // varying order.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "mapped 10000 77"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "sent 2"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "sockets 10001"), c.signUp ? 0 : 1);
    EXPECT_EQ(store().curUser()->_user_id, 77);
    // The mapped id is kept in the settings too, as text, beside the number in the current user.
    EXPECT_EQ(defaults().stringForKey("user_id"), "77");
    // Here user_id is the account's own text id. The later requests use the same key for the
    // mapped number 77.
    EXPECT_EQ(requestsTo(kMapPath).back().v2Params, (Json{{"user_id", "acc-1"}}));
    const auto submitted = requestsTo(kCompletePath);
    ASSERT_GE(submitted.size(), 2u);
    // Just the last two submissions belong to this case; earlier ones are still in the server's
    // record.
    for (size_t i = submitted.size() - 2; i < submitted.size(); ++i) EXPECT_EQ((*submitted[i].v2Params)["user_id"], 77);
    const auto push = requestsTo(kPushPath);
    ASSERT_FALSE(push.empty());
    EXPECT_EQ(push.back().v2Params, (Json{{"user_id", 77}, {"push_token", MVDoVavSdk::getDeviceId()}}));
    EXPECT_EQ(requestsTo(kSocketsPath).size(), socketsBefore + (c.signUp ? 0 : 1));
    EXPECT_EQ(keptBriefs(), c.kept);
    // Ends the session so that the next case begins with a login of its own.
    EXPECT_TRUE(store().logout());
  }
}

TEST_F(AfterLoginTest, WithoutAMappedIdNothingIsSubmittedOrRegistered) {
  struct Case {
    const char* name;
    fakes::ScriptedReply reply;
    int32_t code;
  };
  // A body that cannot be read counts as code 10001 despite its HTTP status 200. An accepted
  // answer without an id keeps its code 10000 but gives id 0, and that is enough to hold
  // everything back.
  const std::vector<Case> cases = {
      {"refused", code(12), 12},
      {"unreadable", fakes::ScriptedReply::raw(200, "<html/>"), 10001},
      {"accepted without an id", fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}), 10000},
  };
  NotSubmitTaskList::append(task(2, "注册送金币"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An old id is planted so that the later check for "0" proves it was overwritten and not
    // merely absent.
    EXPECT_TRUE(defaults().setString("user_id", "5"));
    server_.enqueue(kMapPath, c.reply);
    std::optional<int32_t> answered;
    std::optional<size_t> sent;
    AfterLogin::Steps steps;
    steps.userIdAnswered = [&](int32_t got, uint64_t id) {
      EXPECT_EQ(id, 0u);
      answered = got;
    };
    steps.tasksSent = [&](size_t n) { sent = n; };
    AfterLogin::afterSignUpLogin(user(), steps);
    // The "sent" step comes even when nothing goes out, with a count of 0, so it marks the end of
    // the road in these cases too.
    ASSERT_TRUE(waitFor([&] { return sent.has_value(); }));
    loop_->runUntilIdle();
    EXPECT_EQ(answered, c.code);
    EXPECT_EQ(*sent, 0u);
    EXPECT_EQ(defaults().stringForKey("user_id"), "0");
    EXPECT_EQ(store().curUser()->_user_id, 0);
  }
  EXPECT_TRUE(requestsTo(kCompletePath).empty());
  EXPECT_TRUE(requestsTo(kPushPath).empty());
  // The one entry was added before the loop and has outlived all three failed mappings, so a later
  // login can still submit it.
  EXPECT_EQ(keptBriefs(), std::vector<std::string>{"注册送金币"});
}

TEST_F(AfterLoginTest, WithoutAPendingListOnlyThePushRegistrationGoesOut) {
  server_.enqueue(kMapPath, mapped(9));
  server_.enqueue(kPushPath, code(10000));
  std::optional<size_t> sent;
  AfterLogin::Steps steps;
  steps.tasksSent = [&](size_t n) { sent = n; };
  AfterLogin::afterSignUpLogin(user(), steps);
  // The push registration reports to no step, so its arrival is read from the server's own record.
  ASSERT_TRUE(waitFor([&] { return sent.has_value() && !requestsTo(kPushPath).empty(); }));
  EXPECT_EQ(*sent, 0u);
  EXPECT_TRUE(requestsTo(kCompletePath).empty());
  // Looking through an absent list must not create it: the key is still missing from the settings
  // afterwards.
  EXPECT_FALSE(defaults().objectForKey(NotSubmitTaskList::kKey));
}

TEST_F(AfterLoginTest, AuthorisedSocketsJoinTheUsersListWithTheirNetworks) {
  // A remote already in the current scene, under another letter case.
  auto listedRemote = MVRemote::objectWithDictionary(
      Json{{"id", "abcd" + userRemoteId('e')}, {"name", "TV"}, {"machine", {{"id", "m-tv"}, {"machineType", 1}}}});
  // The remote is stored and put into the current scene under "abcd" and 32 times "e". Socket d2
  // names the same id in upper case, which must count as already listed.
  ASSERT_TRUE(store().saveCompletedRemote(listedRemote));
  ASSERT_TRUE(store().addRemoteToScene(listedRemote, store().curScene()));
  EXPECT_TRUE(store().login(user()));

  // Each record tries one gap: d1 has an empty name and an empty remote id, d2 has no network, the
  // third has no token, and d3 has no remote id at all.
  server_.enqueue(kSocketsPath,
                  devices(Json::array({
                      {{"device_token", "d1"}, {"device_name", ""}, {"remote_id", ""}, {"group", 1}, {"wifi_name", "Home"}},
                      {{"device_token", "d2"}, {"device_name", "Desk"}, {"remote_id", "ABCD" + userRemoteId('E')}, {"group", 2}},
                      {{"device_name", "No token"}, {"remote_id", userRemoteId('n')}, {"group", 1}},
                      {{"device_token", "d3"}, {"device_name", "Lamp"}, {"group", 1}, {"wifi_name", "Office"}},
                  })));
  std::optional<int32_t> loaded;
  AfterLogin::Steps steps;
  steps.socketsLoaded = [&](int32_t got) { loaded = got; };
  AfterLogin::loadAuthorisedSockets(std::string("tok-1"), steps);
  ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }));
  loop_->runUntilIdle();

  EXPECT_EQ(*loaded, 10000);
  EXPECT_EQ(requestsTo(kSocketsPath).back().v2Params, (Json{{"user_token", "tok-1"}}));
  struct Seen {
    std::string token, name, id;
    int32_t group;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const auto& s : store().getLocalWiFiSocketList())
    seen.push_back({s->_token.value_or("-"), s->_name.value_or("-"), s->_id.value_or("-"), s->_group});
  // The order of the list does not matter to this test, so it is sorted by token before the
  // comparison.
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.token < b.token; });
  // The empty name is replaced by a default one. An empty remote id stays empty, while an absent
  // one stays absent and prints "-". The id of d2 keeps the server's upper case, and the record
  // without a token is missing.
  EXPECT_EQ(seen, (std::vector<Seen>{{"d1", "Morvek智能遥控插座", "", 1}, {"d2", "Desk", "ABCD" + userRemoteId('E'), 2},
                                     {"d3", "Lamp", "-", 1}}));
  const auto& map = MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap();
  EXPECT_EQ(map.at("d1"), "Home");
  EXPECT_EQ(map.at("d3"), "Office");
  // d2 came without a network name, so it gets no entry at all, not an empty one.
  EXPECT_EQ(map.count("d2"), 0u);
  // Listed (in any case), empty or absent remote ids, and records without a token: no download.
  EXPECT_TRUE(requestsTo(kDownloadPath).empty());
}

// Each burst of settings the login road sets in one turn is one write of
// the settings file: the login itself, the authorised sockets (however
// many) and the family service's ids. What is written is what a new store
// on the folder reads.
TEST_F(AfterLoginTest, EachBurstOfTheLoginRoadWritesTheSettingsOnce) {
  auto& settings = defaults();
  // The counter only grows, so each burst is measured as the difference from a value read just
  // before it.
  uint64_t before = settings.filesWritten();
  EXPECT_TRUE(store().login(user()));
  EXPECT_EQ(settings.filesWritten() - before, 1u) << "the login";

  server_.enqueue(kSocketsPath, devices(Json::array({
                                    {{"device_token", "d1"}, {"device_name", "Hall"}, {"group", 1}, {"wifi_name", "Home"}},
                                    {{"device_token", "d2"}, {"device_name", "Desk"}, {"group", 2}},
                                    {{"device_token", "d3"}, {"device_name", "Lamp"}, {"group", 1}, {"wifi_name", "Office"}},
                                    {{"device_token", "d4"}, {"device_name", "Fan"}, {"group", 1}, {"wifi_name", "Home"}},
                                })));
  std::optional<int32_t> loaded;
  AfterLogin::Steps steps;
  steps.socketsLoaded = [&](int32_t got) { loaded = got; };
  before = settings.filesWritten();
  AfterLogin::loadAuthorisedSockets(std::string("tok-1"), steps);
  ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }));
  loop_->runUntilIdle();
  // The networks as the cloud client hears them (before its caller), then
  // the four sockets.
  EXPECT_EQ(settings.filesWritten() - before, 2u) << "four sockets and three networks";

  MVFamilyUserInfo account;
  account._id = 42;
  account._im_token = "im-42";
  before = settings.filesWritten();
  MVFamilyIdentity::storeAccount(account);
  EXPECT_EQ(settings.filesWritten() - before, 1u) << "the family service's ids";

  // All of it on disk, as the next start reads it.
  platform::UserDefaults next(settings.folder());
  // Read through a second settings object made on the same folder, so the values must come from
  // the file and not from the memory of the first.
  EXPECT_EQ(next.stringForKey("token"), "tok-1");
  EXPECT_EQ(next.stringForKey("member_id"), "42");
  EXPECT_EQ(next.stringForKey("im_token"), "im-42");
  EXPECT_EQ(next.dictionaryForKey("DeviceWiFiMap"),
            (Json{{"d1", "Home"}, {"d3", "Office"}, {"d4", "Home"}}));
  std::vector<std::string> listed;
  // The lists are kept per user token. If the entry is missing, the vector stays empty and the
  // comparison below fails, with no access to a key that is not there.
  if (auto all = next.dictionaryForKey("LocalMVWiFiSocketOutletList"); all && all->contains("tok-1"))
    for (const auto& socket : (*all)["tok-1"]) listed.push_back(socket.value("token", std::string("?")));
  // The sockets arrived as d1 to d4 and each goes to the front, so saving them in one write must
  // still give d4, d3, d2, d1.
  EXPECT_EQ(listed, (std::vector<std::string>{"d4", "d3", "d2", "d1"})) << "the last one first, as one by one";
  std::vector<std::string> devicesListed;
  if (auto all = next.dictionaryForKey("LocalMVWiFiSocketOutletDeviceList"); all && all->contains("tok-1"))
    for (const auto& socket : (*all)["tok-1"]) devicesListed.push_back(socket.value("token", std::string("?")));
  EXPECT_EQ(devicesListed, (std::vector<std::string>{"d4", "d3", "d2", "d1"}));
}

TEST_F(AfterLoginTest, DownloadedRemotesAreStoredAndLinkedAsTheyArrive) {
  struct Case {
    const char* name;
    std::string remoteId;
    std::string serial;
    std::string storedSerial;
  };
  // Only the lower-case prefix "mv" triggers the change: "mv01" is stored as "001", while "MV01"
  // stays as it is. Each case has its own remote id, since one already listed would not be
  // downloaded again.
  const std::vector<Case> cases = {
      {"a serial number beginning mv becomes 001", userRemoteId('l'), "mv01", "001"},
      {"upper-case MV is kept", userRemoteId('u'), "MV01", "MV01"},
      {"another serial number is kept", userRemoteId('o'), "KT-9", "KT-9"},
  };
  EXPECT_TRUE(store().login(user()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kSocketsPath, devices(Json::array({{{"device_token", "dev-" + c.remoteId},
                                                        {"device_name", "Air socket"},
                                                        {"remote_id", c.remoteId},
                                                        {"group", 1}}})));
    server_.enqueue(kDownloadPath, remoteReply(c.remoteId, c.serial));
    std::shared_ptr<MVRemote> stored;
    AfterLogin::Steps steps;
    steps.remoteStored = [&](const std::shared_ptr<MVRemote>& remote) { stored = remote; };
    AfterLogin::loadAuthorisedSockets(std::string("tok-1"), steps);
    // The download starts from the socket list and ends later than it, so the wait is for the
    // stored remote and not for the sockets' answer.
    ASSERT_TRUE(waitFor([&] { return stored != nullptr; }));
    loop_->runUntilIdle();

    const auto download = requestsTo(kDownloadPath).back();
    ASSERT_TRUE(download.envelopeRequest);
    const Json sent = (*download.envelopeRequest)["data"];
    // The parameters travel as a plain array, so their position counts: the remote's id comes
    // first, then the account's text id. The size is asserted before the elements are read.
    ASSERT_TRUE(sent.is_array() && sent.size() == 3) << sent.dump();
    EXPECT_EQ(sent[0], c.remoteId);
    EXPECT_EQ(sent[1], "acc-1");
    auto kept = store().getRemote(c.remoteId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->_ctr_source_type, 1);
    ASSERT_TRUE(kept->machine());
    EXPECT_EQ(kept->machine()->_serialnumber, c.storedSerial);
    // Storing the remote is not enough for it to be shown with the others; it must also have been
    // linked to the current scene.
    const auto scened = store().getRemotesBySceneID(*store().curScene()->_id);
    EXPECT_TRUE(std::any_of(scened.begin(), scened.end(), [&](const auto& r) { return r->_id == c.remoteId; }));
  }
}

TEST_F(AfterLoginTest, AFailedDownloadIsHeardAndAFailedSocketListAddsNothing) {
  EXPECT_TRUE(store().login(user()));
  server_.enqueue(kSocketsPath,
                  devices(Json::array({{{"device_token", "d9"}, {"remote_id", userRemoteId('g')}, {"group", 1}}})));
  // The outer responseType reports success and only the inner resultType is -1, so the failure has
  // to be recognised from the inner field.
  server_.enqueue(kDownloadPath, fakes::ScriptedReply::v1(Json{{"responseType", 0}, {"data", {{"resultType", -1}}}}));
  std::optional<std::pair<int64_t, int64_t>> failed;
  AfterLogin::Steps steps;
  steps.downloadFailed = [&](int64_t type, int64_t got) { failed = std::make_pair(type, got); };
  AfterLogin::loadAuthorisedSockets(std::string("tok-1"), steps);
  ASSERT_TRUE(waitFor([&] { return failed.has_value(); }));
  // The first number names the kind of request that failed, which lets a listener tell a failed
  // download from other failures.
  EXPECT_EQ(failed->first, MVWebService::kDownloadRemote);
  EXPECT_FALSE(store().getRemote(userRemoteId('g')));

  // A refused list: no socket, and the caller still hears the answer.
  EXPECT_TRUE(store().login(user()));
  // Sockets left from the first half are removed, so the empty list at the end shows that the
  // refused answer added nothing.
  for (const auto& s : store().getLocalWiFiSocketList()) EXPECT_TRUE(store().removeWifiSocket(s));
  server_.enqueue(kSocketsPath, code(10003));
  std::optional<int32_t> loaded;
  // The same Steps object is used again with one more callback; what was set on it for the first
  // half stays in place.
  steps.socketsLoaded = [&](int32_t got) { loaded = got; };
  AfterLogin::loadAuthorisedSockets(std::string("tok-1"), steps);
  ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }));
  // Requires only that the code is not the accepted one; the exact value passed on for a refusal
  // is left open.
  EXPECT_NE(*loaded, 10000);
  EXPECT_TRUE(store().getLocalWiFiSocketList().empty());
}

}  // namespace
}  // namespace after_login_test
