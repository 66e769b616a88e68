// SPDX-License-Identifier: GPL-3.0-or-later
// The socket cloud client against a loopback fake server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeWebServer.h"
#include "net/MVNetUtil.h"
#include "net/ServiceEndpoints.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "support/Loopback.h"
#include "support/TempDir.h"
#include "support/WebClientFixture.h"

namespace {

using Client = MVWiFiSocketOutletNetClient;
// Ends in a slash because the operation paths are appended as they stand: "upgrade" becomes
// "/smarthome/shmv/airplug/upgrade". The client's base address, the scripted replies and the
// expected request paths are all built from it, so they change together.
const std::string kBasePath = "/smarthome/shmv/airplug/";

// What a completion delivered: the code and its result in words ("none"
// when absent; a list as its entries' first text field joined by ",").
struct CloudOutcome {
  // Stays 0 until a completion supplies it; a reply with no errcode also ends as 0, as the
  // saveDeviceRemote row shows.
  int32_t code = 0;
  std::string result;
  bool onMain = false;
  // Leaves `onMain` out, so a table row needs to give only code and result. A test that cares
  // about the queue has to check `onMain` on its own.
  bool operator==(const CloudOutcome& o) const { return code == o.code && result == o.result; }
};

// GoogleTest finds this by argument lookup and prints a failed comparison as (10000, [a,b])
// instead of raw bytes.
void PrintTo(const CloudOutcome& o, std::ostream* os) { *os << "(" << o.code << ", " << o.result << ")"; }

using Start = std::function<void(Client&, std::function<void(CloudOutcome)>)>;

// `T` is named at each call because it can't be deduced from a lambda passed for the
// std::function. Entries are dereferenced unchecked, so a list must hold no null pointers.
template <class T>
std::string listText(const Client::List<T>& list, const std::function<std::string(const T&)>& name) {
  // Keeps an absent list apart from an empty one, which gives "[]"; the reply table relies on the
  // difference.
  if (!list) return "none";
  std::string out = "[";
  for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + name(*(*list)[i]);
  return out + "]";
}

// An empty text stays empty and only an absent one becomes "none", so the two can be told apart in
// an expected result.
std::string textOr(const std::optional<std::string>& text) { return text ? *text : "none"; }

// The dates start as text and the loadSensorData row expects the same text in the request, so
// parsing and writing them back must agree to the second.
std::shared_ptr<MVWiFiSocketOutletSensorDataPageInfo> pageInfo() {
  auto page = std::make_shared<MVWiFiSocketOutletSensorDataPageInfo>();
  page->_period = 3;
  page->_device_token = "dev1";
  page->_start = MVNetUtil::parseDateString("2016-01-02 03:04:05");
  page->_end = MVNetUtil::parseDateString("2016-01-03 00:00:00");
  return page;
}

// These values are repeated in the JSON of the "auth" row; change both together.
std::shared_ptr<MVWiFiSocketOutletAuthInfo> authInfo() {
  auto info = std::make_shared<MVWiFiSocketOutletAuthInfo>();
  info->_group = 1;
  info->_device_token = "dev1";
  info->_user_token = "user1";
  info->_wifi_name = "Home";
  info->_wifi_pw = "secret";
  return info;
}

// The ten operations, each with its path and the request JSON it must send
// (none for the empty form).
struct Operation {
  // Relative to `kBasePath`, and also the key by which `operation()` finds the row.
  const char* path;
  // Starts the call and returns; the outcome arrives later through the function passed in, which
  // is why the rows capture `done` by copy.
  Start start;
  // Absent means that no form field at all may be sent, which is not the same as an empty JSON
  // object.
  std::optional<Json> params;
};

// Built once and kept, so references to its rows stay valid for the whole run. Each row turns its
// own completion signature into a CloudOutcome, which lets one loop drive them all. Where a row
// passes std::nullopt for a text, its JSON expects an empty string: the key is still sent.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"auth",
       [](Client& c, auto done) { c.saveAuthInfo(authInfo(), [done](int32_t code) { done({code, ""}); }); },
       Json{{"group", 1},
            {"device_token", "dev1"},
            {"user_token", "user1"},
            {"wifi_name", "Home"},
            {"wifi_pw", "secret"}}},
      {"buildAuthCode",
       [](Client& c, auto done) {
         // A missing record reads "none", a record that lacks its code reads "-", so the two
         // failures don't look alike.
         c.generateAuthCode("dev1", std::nullopt, 2, [done](int32_t code, auto authCode) {
           done({code, authCode ? authCode->_code.value_or("-") : "none"});
         });
       },
       Json{{"device_token", "dev1"}, {"user_token", ""}, {"level", 2}}},
      {"grantByCode",
       [](Client& c, auto done) {
         c.getAuthInfo("dev1", std::nullopt,
                       [done](int32_t code, const std::optional<std::string>& host) { done({code, textOr(host)}); });
       },
       Json{{"device_token", "dev1"}, {"code", ""}}},
      {"loadDeviceUsers",
       [](Client& c, auto done) {
         // An entry without a token shows as "-" and still counts; an entry the client skipped
         // leaves no trace in the text.
         c.loadDeviceUsers(std::nullopt, "host1", [done](int32_t code, const auto& users) {
           done({code, listText<MVWiFiSocketOutletUserToken>(
                           users, [](const auto& u) { return u._user_token.value_or("-"); })});
         });
       },
       Json{{"device_token", ""}, {"host_token", "host1"}}},
      {"loadAuthedDevices",
       [](Client& c, auto done) {
         c.loadUserAuthedDevices("user1", [done](int32_t code, const auto& devices) {
           done({code, listText<MVWiFiSocketOutletAuthDevice>(
                           devices, [](const auto& d) { return d._device_token.value_or("-"); })});
         });
       },
       Json{{"user_token", "user1"}}},
      {"deleteUser",
       [](Client& c, auto done) {
         c.deleteUserAccess("dev1", "host1", std::nullopt, [done](int32_t code) { done({code, ""}); });
       },
       Json{{"device_token", "dev1"}, {"host_token", "host1"}, {"user_token", ""}}},
      {"saveDeviceRemote",
       [](Client& c, auto done) { c.saveDeviceRemote("dev1", "77", [done](int32_t code) { done({code, ""}); }); },
       Json{{"device_token", "dev1"}, {"remote_id", "77"}}},
      {"loadSensorData",
       [](Client& c, auto done) {
         // Value and time are joined, so a reading of 215 shows as "215@2016-01-02 03:04:05" and
         // both fields are checked at once.
         c.loadSersorData(pageInfo(), [done](int32_t code, const auto& data) {
           done({code, listText<MVWiFiSocketOutletSensorData>(
                           data, [](const auto& d) { return std::to_string(d._value) + "@" + d._at.value_or("-"); })});
         });
       },
       Json{{"period", 3}, {"device_token", "dev1"}, {"start", "2016-01-02 03:04:05"}, {"end", "2016-01-03 00:00:00"}}},
      {"upgrade",
       [](Client& c, auto done) {
         // Version and address are always both given: "31 none" is a version without an address,
         // "0 none" is neither.
         c.getLastestFirmwareInfo([done](int32_t code, int32_t version, const std::optional<std::string>& url) {
           done({code, std::to_string(version) + " " + textOr(url)});
         });
       },
       std::nullopt},
      {"modifyDeviceName",
       [](Client& c, auto done) { c.modifyDevice("dev1", std::nullopt, [done](int32_t code) { done({code, ""}); }); },
       Json{{"device_token", "dev1"}, {"device_name", ""}}},
  };
  return ops;
}

// Compares text, not pointers, since `path` is a std::string.
const Operation& operation(const std::string& path) {
  for (const auto& op : operations())
    if (op.path == path) return op;
  // A mistyped path in a test table ends the test here instead of quietly running another
  // operation.
  throw std::out_of_range(path);
}

class CloudClientTest : public testing_support::WebClientFixture {
 protected:
  // The base set-up comes first, before the server's address is read. The helper is a shared
  // instance, so it is reset on both sides of a test to keep one test's network map out of the
  // next.
  void SetUp() override {
    WebClientFixture::SetUp();
    MVWiFiSocketOutletHelper::resetForTesting();
    client_ = std::make_unique<Client>(V2ClientConfig{server_.baseUrl() + kBasePath});
  }
  // Undoes the set-up in reverse: the test's own client goes first, then the shared instances, and
  // the base fixture last.
  void TearDown() override {
    client_.reset();
    Client::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
    WebClientFixture::TearDown();
  }

  // The result is empty when no outcome came, so callers assert it before reading. `client_` is
  // looked up at the time of the call, so a test may replace the client between runs.
  std::optional<CloudOutcome> run(const Start& start) {
    return runOperation<CloudOutcome>([&](std::function<void(CloudOutcome)> done) { start(*client_, std::move(done)); });
  }

  std::unique_ptr<Client> client_;
};

// Only the request matters here, so the outcome's content isn't looked at.
TEST_F(CloudClientTest, EachOperationPostsItsPathAndOneCodedParamsField) {
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.path);
    server_.enqueue(kBasePath + op.path, fakes::ScriptedReply::v2({{"errcode", 10000}}));
    // Counted anew for each operation, so a repeated or additional request fails the row that
    // caused it.
    const size_t before = server_.requestCount();
    ASSERT_TRUE(run(op.start));
    ASSERT_EQ(server_.requestCount(), before + 1);
    const auto request = server_.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kBasePath + op.path);
    EXPECT_EQ(request.header("Accept-Encoding").value_or(""), "gzip, deflate");
    if (!op.params) {
      EXPECT_TRUE(request.form.empty());
      continue;
    }
    // Asserted, not just expected, because the next lines read the first field.
    ASSERT_EQ(request.form.size(), 1u);
    EXPECT_EQ(request.form[0].first, "params");
    // The field is the codec form, not the JSON text itself.
    EXPECT_NE(request.form[0].second.front(), '{');
    ASSERT_TRUE(request.v2Params);
    // The keys and values; their order is the record's or the builder's.
    EXPECT_EQ(nlohmann::json::parse(request.v2Params->dump()), nlohmann::json::parse(op.params->dump()));
  }
}

// The rows show three treatments of the service's code. Operations that return a list, share code
// or host token turn anything but 10000, or data of the wrong kind, into 10001. Status operations
// pass the code on, even when it came as text. The firmware query also passes it on, but drops
// version and address unless the code is 10000.
TEST_F(CloudClientTest, RepliesBecomeCodesAndResults) {
  struct Case {
    const char* name;
    const char* path;
    fakes::ScriptedReply reply;
    CloudOutcome expected;
  };
  using R = fakes::ScriptedReply;
  // The bare 5 in the middle must be dropped without losing the entry after it, hence "[a,b]".
  const Json userList = Json::array({{{"user_token", "a"}, {"group", 1}}, 5, {{"user_token", "b"}}});
  const std::vector<Case> cases = {
      {"users: empty list", "loadDeviceUsers", R::v2({{"errcode", 10000}, {"data", Json::array()}}), {10000, "[]"}},
      {"users: object in place of a list", "loadDeviceUsers", R::v2({{"errcode", 10000}, {"data", Json::object()}}),
       {10001, "none"}},
      {"users: entries that are not objects skipped", "loadDeviceUsers", R::v2({{"errcode", 10000}, {"data", userList}}),
       {10000, "[a,b]"}},
      {"users: encoded reply read alike", "loadDeviceUsers", R::v2({{"errcode", 10000}, {"data", userList}}, true),
       {10000, "[a,b]"}},
      {"users: encoded reply as text/plain", "loadDeviceUsers",
       R::v2({{"errcode", 10000}, {"data", userList}}, true, "text/plain"), {10000, "[a,b]"}},
      {"users: another code", "loadDeviceUsers", R::v2({{"errcode", 10005}, {"data", userList}}), {10001, "none"}},
      {"share code", "buildAuthCode", R::v2({{"errcode", 10000}, {"data", {{"code", "C1"}, {"device_token", "dev1"}}}}),
       {10000, "C1"}},
      {"share code refused with 10010", "buildAuthCode", R::v2({{"errcode", 10010}}), {10001, "none"}},
      {"share code without data", "buildAuthCode", R::v2({{"errcode", 10000}}), {10001, "none"}},
      {"grant", "grantByCode", R::v2({{"errcode", 10000}, {"data", {{"host_token", "host1"}}}}), {10000, "host1"}},
      {"grant without host token", "grantByCode", R::v2({{"errcode", 10000}, {"data", {{"x", 1}}}}),
       {10000, "none"}},
      {"grant with a list", "grantByCode", R::v2({{"errcode", 10000}, {"data", Json::array()}}), {10001, "none"}},
      {"delete: 10010 passed on", "deleteUser", R::v2({{"errcode", 10010}}), {10010, ""}},
      {"delete: code as text", "deleteUser", R::v2({{"errcode", "10010"}}), {10010, ""}},
      {"auth: success", "auth", R::v2({{"errcode", 10000}}), {10000, ""}},
      {"rename: the service's code", "modifyDeviceName", R::v2({{"errcode", 12}}), {12, ""}},
      {"remote: no code at all", "saveDeviceRemote", R::v2(Json::object()), {0, ""}},
      {"sensor data", "loadSensorData",
       R::v2({{"errcode", 10000},
              {"data", Json::array({{{"type", 1}, {"value", 215}, {"device_token", "dev1"},
                                     {"at", "2016-01-02 03:04:05"}}})}}),
       {10000, "[215@2016-01-02 03:04:05]"}},
      {"firmware: null data", "upgrade", R::v2({{"errcode", 10000}, {"data", nullptr}}), {10000, "0 none"}},
      {"firmware: version and address", "upgrade",
       R::v2({{"errcode", 10000}, {"data", {{"version", 31}, {"url", "http://127.0.0.1/fw.bin"}}}}),
       {10000, "31 http://127.0.0.1/fw.bin"}},
      {"firmware: version as text, address no text", "upgrade",
       R::v2({{"errcode", 10000}, {"data", {{"version", "31b"}, {"url", 5}}}}), {10000, "31 none"}},
      {"firmware: no version", "upgrade", R::v2({{"errcode", 10000}, {"data", {{"url", "u"}}}}), {10000, "0 u"}},
      {"firmware: another code", "upgrade",
       R::v2({{"errcode", 10002}, {"data", {{"version", 31}, {"url", "u"}}}}), {10002, "0 none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kBasePath + c.path, c.reply);
    const auto outcome = run(operation(c.path).start);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, c.expected);
    // Checked separately because the comparison above ignores it.
    EXPECT_TRUE(outcome->onMain);
  }
}

TEST_F(CloudClientTest, EveryFailureGives10001ToEveryOperation) {
  struct Case {
    const char* name;
    std::optional<fakes::ScriptedReply> reply;  // none: nothing listens
  };
  // A body that would count as success, so in the rows using it only the content type or the
  // status can cause the failure.
  const std::string good = R"({"errcode":10000,"data":[]})";
  const std::vector<Case> cases = {
      {"text/html", fakes::ScriptedReply::raw(200, good, "text/html")},
      {"status 500", fakes::ScriptedReply::raw(500, good, "application/json")},
      {"not JSON", fakes::ScriptedReply::raw(200, "<html>", "text/plain")},
      {"JSON that is no object", fakes::ScriptedReply::raw(200, "[10000]", "application/json")},
      {"connection refused", std::nullopt},
  };
  for (const auto& c : cases) {
    if (!c.reply) {
      // The replacement client stays for the rest of the test, so this case has to be the last
      // row; a scripted reply after it would never be asked for.
      client_ = std::make_unique<Client>(V2ClientConfig{
          "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + kBasePath});
    }
    for (const auto& op : operations()) {
      SCOPED_TRACE(std::string(c.name) + " " + op.path);
      if (c.reply) server_.enqueue(kBasePath + op.path, *c.reply);
      const auto outcome = run(op.start);
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->code, 10001);
      // The std::string makes these compare text; two `const char*` would compare addresses.
      const bool status = op.path == std::string("auth") || op.path == std::string("deleteUser") ||
                          op.path == std::string("saveDeviceRemote") || op.path == std::string("modifyDeviceName");
      // Status operations carry no result, so theirs is empty even on failure. The firmware query
      // still reports its default version, 0, with no address.
      EXPECT_EQ(outcome->result, status ? "" : op.path == std::string("upgrade") ? "0 none" : "none");
    }
  }
}

// Reads the settings file directly, to show what reached the disk and not just what is held in
// memory. A missing file, unreadable JSON or a missing key all give an empty result.
std::optional<Json> storedNetworkMap(const std::string& folder) {
  std::ifstream in(std::filesystem::path(folder) / "UserDefaults.json");
  if (!in) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which the object check below turns
  // away.
  const Json all = Json::parse(in, nullptr, false);
  if (!all.is_object() || !all.contains("DeviceWiFiMap")) return std::nullopt;
  return all["DeviceWiFiMap"];
}

// Covers the three ways an entry can fare: "dev1" changes from "Before" to "Home", "old" isn't in
// the reply and is kept, and "dev2" comes without a network name and gets no entry.
TEST_F(CloudClientTest, AuthorisedDevicesFillTheNetworkMapBeforeTheCompletion) {
  MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi("old", "Office");
  MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi("dev1", "Before");
  server_.enqueue(kBasePath + "loadAuthedDevices",
                  fakes::ScriptedReply::v2(
                      {{"errcode", 10000},
                       {"data", Json::array({{{"device_token", "dev1"}, {"wifi_name", "Home"}, {"group", 1}},
                                             {{"device_token", "dev2"}, {"group", 2}}})}}));
  // Filled inside the completion, so a map written only afterwards would show up as missing or
  // stale.
  std::optional<Json> mapAtCompletion;
  std::optional<Json> fileAtCompletion;
  bool done = false;
  std::vector<std::string> tokens;
  client_->loadUserAuthedDevices("user1", [&](int32_t code, const Client::List<MVWiFiSocketOutletAuthDevice>& list) {
    EXPECT_EQ(code, 10000);
    for (const auto& d : list.value()) tokens.push_back(d->_device_token.value_or("-"));
    mapAtCompletion = platform::UserDefaults::standard().objectForKey("DeviceWiFiMap");
    fileAtCompletion = storedNetworkMap(dir_.str());
    done = true;
  });
  // The completion writes to this test's locals by reference, so the loop has to run until it has
  // been called.
  ASSERT_TRUE(loop_->runUntil([&] { return done; }, kCompletionWaitMs));

  const Json expected = {{"dev1", "Home"}, {"old", "Office"}};
  EXPECT_EQ(tokens, (std::vector<std::string>{"dev1", "dev2"}));
  EXPECT_EQ(mapAtCompletion, expected);
  EXPECT_EQ(fileAtCompletion, expected);
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap(),
            (std::map<std::string, std::string>{{"dev1", "Home"}, {"old", "Office"}}));
}

TEST_F(CloudClientTest, SharedClientUsesTheConfiguredSocketCloudBase) {
  EXPECT_EQ(ServiceEndpoints::defaults().airplug, "http://127.0.0.1:8080/smarthome/shmv/airplug/");
  EXPECT_EQ(ServiceEndpoints::allAt(server_.baseUrl()).airplug, server_.baseUrl() + kBasePath);
  // Uses a path other than `kBasePath`, so a match below can only come from the stored setting.
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"airplug", server_.baseUrl() + "/cloud/"}}));
  // Drops any shared client made earlier, so that the next `sharedClient()` is created with the
  // setting already stored.
  Client::resetForTesting();
  EXPECT_EQ(Client::sharedClient().http().config().baseUrl, server_.baseUrl() + "/cloud/");
  EXPECT_EQ(Client::sharedClient().http().config().timeoutMs, 60000);
}

}  // namespace
