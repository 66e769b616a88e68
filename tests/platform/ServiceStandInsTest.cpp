// SPDX-License-Identifier: GPL-3.0-or-later
// The outside-service stand-ins of the desktop: each Linux adapter records
// what it is asked and never pretends that a service answered; the installed
// service falls back to the adapter; analytics keep (name, label, event id)
// triples in memory and as JSON lines, and the start configurations in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/ServiceFakes.h"
#include "platform/Analytics.h"
#include "platform/CrashReporter.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/PushService.h"
#include "platform/RatingPrompt.h"
#include "platform/ShareService.h"
#include "platform/Types.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Keeps the order and the repeats of the calls, so comparing the whole list also fails on a call
// nobody expected.
std::vector<std::string> names(const ServiceCalls& service) {
  std::vector<std::string> out;
  for (const auto& call : service.calls()) out.push_back(call.name);
  return out;
}

// Reads one JSON value per line; a file that cannot be opened yields an empty list, so callers
// check the count before they index.
std::vector<Json> jsonLines(const fs::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  return lines;
}

// ---------------------------------------------------------------- adapters

TEST(ServiceStandIns, ShareServiceTakesNoUrl) {
  LinuxShareService share;
  const std::vector<std::string> urls = {"wx1234://oauth?code=1", "tencent462873518://qzapi", "https://example.org/",
                                         "", "not a url"};
  // The refusal does not depend on the form of the URL: app schemes, a web address, an empty text
  // and plain words all get false.
  for (const auto& url : urls) EXPECT_FALSE(share.handleOpenURL(url)) << url;
  const auto asked = share.callsNamed("handleOpenURL");
  ASSERT_EQ(asked.size(), urls.size());
  // A refused URL is still recorded, unchanged and in the order of the calls, the empty one
  // included.
  for (size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(asked[i].arguments["url"], urls[i]);
}

// The desktop shows no sheet and says so; the recording fake keeps the
// sheet whole, picture bytes and target order included.
TEST(ServiceStandIns, ShareSheetIsRecordedAndReportedUnavailable) {
  // The picture has seven bytes with a zero in the middle, so a length taken as for a C string
  // would come out as 4 instead of 7.
  const ShareSheet sheet{"appkey", "I am now using it", Bytes{0x89, 'P', 'N', 'G', 0, 1, 2},
                         {"wxsession", "sina", "qq", "email"}};
  LinuxShareService linux;
  EXPECT_FALSE(linux.presentShareSheet(sheet));
  const auto shown = linux.callsNamed("presentShareSheet");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].arguments["appKey"], "appkey");
  EXPECT_EQ(shown[0].arguments["text"], "I am now using it");
  // The desktop's record holds the number of picture bytes, not the bytes themselves; only the
  // fake below gives the picture back.
  EXPECT_EQ(shown[0].arguments["imageBytes"], 7);
  // Arrays compare element by element, so this fixes the order of the targets as well as their
  // names.
  EXPECT_EQ(shown[0].arguments["targets"], Json::parse(R"(["wxsession","sina","qq","email"])"));

  auto log = std::make_shared<fakes::ServiceOrderLog>();
  fakes::FakeShareService fake(log);
  // A fake that was given no answer reports the sheet as not shown, just like the desktop adapter.
  EXPECT_FALSE(fake.presentShareSheet(sheet));
  ASSERT_EQ(fake.sheets().size(), 1u);
  EXPECT_EQ(fake.sheets()[0].appKey, sheet.appKey);
  EXPECT_EQ(fake.sheets()[0].text, sheet.text);
  EXPECT_EQ(fake.sheets()[0].image, sheet.image);
  EXPECT_EQ(fake.sheets()[0].targets, sheet.targets);
  // Entries in the order log carry the service's name before the method's, which keeps several
  // services apart in one log.
  EXPECT_EQ(log->entries(), std::vector<std::string>{"share.presentShareSheet"});
}

// A post to Moments never completes inside the call: the desktop answers 0
// (not available), never 200; the fake answers the code it was given.
TEST(ServiceStandIns, MomentsPostCompletesLaterWithItsCode) {
  // With this loop installed as the main queue, posted work waits until the test runs it, which
  // makes "later" something the test can observe.
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  LinuxShareService linux;
  auto fake = std::make_shared<fakes::FakeShareService>();
  fake->setMomentsResponseCode(200);
  // `service` is a plain pointer; `linux` and `fake` live to the end of the test and so outlast
  // every case.
  struct Case {
    const char* name;
    ShareService* service;
    int expected;
  };
  for (const Case& c : {Case{"desktop", &linux, 0}, Case{"fake", fake.get(), 200}}) {
    SCOPED_TRACE(c.name);
    // The callback holds a reference to this vector, which lasts for one round only. The loop
    // therefore has to be drained within the same round, before the vector goes.
    std::vector<int> codes;
    c.service->postToMoments("text", "shared_logo.png", "https://share.invalid/x", [&](int code) { codes.push_back(code); });
    // Nothing may have arrived yet: a completion called from inside postToMoments would already
    // have added its code here.
    EXPECT_TRUE(codes.empty());
    loop->runUntilIdle();
    // Comparing the whole vector checks the code and also that the callback ran exactly once.
    EXPECT_EQ(codes, std::vector<int>{c.expected});
  }
  const auto posted = linux.callsNamed("postToMoments");
  // One post only, since the second round went to the fake, which keeps its own record.
  ASSERT_EQ(posted.size(), 1u);
  // The whole object is compared, so the record holds these three arguments and nothing else, such
  // as a trace of the callback.
  EXPECT_EQ(posted[0].arguments, (Json{{"text", "text"}, {"imageName", "shared_logo.png"}, {"link", "https://share.invalid/x"}}));
  EXPECT_TRUE(fake->received("postToMoments"));
  // The main queue is shared by the whole process; taking the loop out keeps later tests from
  // posting into it.
  platform::setMainQueue(nullptr);
}

TEST(ServiceStandIns, ShareServiceKeepsItsConfigurationInOrder) {
  LinuxShareService share;
  // The answer is 0 until orientations are set. Reading the value is not a recorded call, as the
  // list of names below shows.
  EXPECT_EQ(share.supportedOrientations(), 0);
  share.setAppKey("key");
  share.setWeChat({"wxid", "secret", "https://a.example/"});
  share.setQQ({"qqid", "qqkey", "https://b.example/", true});
  share.setHideUninstalledPlatforms(true);
  share.setSupportedOrientations(4);
  share.applicationDidBecomeActive();
  EXPECT_EQ(share.supportedOrientations(), 4);
  // Each setter leaves one record in the order of the calls, and the activation is logged among
  // them rather than apart.
  EXPECT_EQ(names(share), (std::vector<std::string>{"setAppKey", "setWeChat", "setQQ", "setHideUninstalledPlatforms",
                                                    "setSupportedOrientations", "applicationDidBecomeActive"}));
  // at(0) throws if the call was never recorded, which fails the test instead of reading past the
  // end.
  EXPECT_EQ(share.callsNamed("setWeChat").at(0).arguments["appId"], "wxid");
  EXPECT_EQ(share.callsNamed("setQQ").at(0).arguments["allowWebView"], true);
  EXPECT_TRUE(share.received("setHideUninstalledPlatforms"));
  EXPECT_FALSE(share.received("handleOpenURL"));
  share.clearCalls();
  // Clearing empties the record of calls, so a test can set a service up first and then look only
  // at what follows.
  EXPECT_TRUE(share.calls().empty());
}

// Drives the adapter through start, registration and settings, and compares the complete record: a
// token handed over unasked would appear as a registerDeviceToken entry. Only afterwards does the
// test hand over a token and a payload itself.
TEST(ServiceStandIns, PushRegistrationYieldsNoToken) {
  LinuxPushService push;
  const Json options = {{"remote", {{"type", 1}}}};
  push.start("appkey", options);
  push.registerForRemoteNotifications(kRemoteNotificationTypesAll, true);
  push.registerForRemoteNotifications(kRemoteNotificationTypesAll, false);
  push.setLogEnabled(false);
  push.setAutoAlert(false);
  // Only what the application asked: no token was handed over by itself.
  EXPECT_EQ(names(push), (std::vector<std::string>{"start", "registerForRemoteNotifications",
                                                   "registerForRemoteNotifications", "setLogEnabled", "setAutoAlert"}));
  EXPECT_EQ(push.calls()[0].arguments["launchOptions"], options);
  // The notification types are recorded as their number, and the full set is 7.
  EXPECT_EQ(push.calls()[1].arguments["types"], 7);
  EXPECT_EQ(push.calls()[1].arguments["throughSettings"], true);
  // The two registrations differ only in this flag, so each record must hold the value of its own
  // call.
  EXPECT_EQ(push.calls()[2].arguments["throughSettings"], false);

  // Hand-overs are recorded as given.
  push.registerDeviceToken(Bytes{0x0a, 0xff});
  const Json payload = {{"aps", {{"alert", "hi"}}}};
  push.didReceiveRemoteNotification(payload);
  push.sendClickReport(payload);
  // The token bytes are recorded as lower-case hex with two digits each: 0x0a becomes "0a",
  // keeping its leading zero, and 0xff becomes "ff".
  EXPECT_EQ(push.callsNamed("registerDeviceToken").at(0).arguments["token"], "0aff");
  // The nested payload must come through whole, both on arrival and in the click report.
  EXPECT_EQ(push.callsNamed("didReceiveRemoteNotification").at(0).arguments["payload"], payload);
  EXPECT_EQ(push.callsNamed("sendClickReport").at(0).arguments["payload"], payload);
}

TEST(ServiceStandIns, RatingPromptNeverPrompts) {
  LinuxRatingPrompt rating;
  RatingPromptConfig config;
  config.appId = "583920174";
  // With a threshold of 0 and a first round that allows prompting, nothing in the configuration is
  // left to hold a prompt back, yet none may appear.
  config.usesUntilPrompt = 0;
  config.remindButtonTitle = "later";
  rating.configure(config);
  for (bool allowed : {true, false}) {
    rating.appLaunched(allowed);
    rating.appEnteredForeground(allowed);
    EXPECT_FALSE(rating.hasPrompted());
  }
  // The configuration is kept and can be read back even though no prompt ever uses it.
  EXPECT_EQ(rating.config().appId, "583920174");
  EXPECT_EQ(rating.config().remindButtonTitle, "later");
  // Asking hasPrompted or config adds no entry; only the configuration and the four life-cycle
  // calls are recorded.
  EXPECT_EQ(names(rating), (std::vector<std::string>{"configure", "appLaunched", "appEnteredForeground",
                                                     "appLaunched", "appEnteredForeground"}));
  // Entry 0 is configure, so entry 1 is the launch of the round with true and entry 3 the launch
  // of the round with false.
  EXPECT_EQ(rating.calls()[1].arguments["canPromptForRating"], true);
  EXPECT_EQ(rating.calls()[3].arguments["canPromptForRating"], false);
}

// Every start attempt is counted although it fails, and failing leaves the reporter unavailable,
// so a second attempt gets the same answer as the first.
TEST(ServiceStandIns, CrashReportingIsNotAvailable) {
  LinuxCrashReporter crash;
  EXPECT_FALSE(crash.isAvailable());
  EXPECT_FALSE(crash.start());
  EXPECT_FALSE(crash.start());
  EXPECT_EQ(crash.startCount(), 2);
  EXPECT_FALSE(crash.isAvailable());
}

// ---------------------------------------------------------------- installed services

class FakeCrash final : public CrashReporter {
 public:
  // Both answers are the opposite of the Linux adapter's. The test below tells this object by its
  // identity and does not call either method.
  bool start() override { return true; }
  bool isAvailable() const override { return true; }
};

// Runs the same steps for four services: nothing installed gives the adapter, an installed object
// is answered itself, and taking it out brings the adapter back. The accessors have different
// types, so each row wraps them in functions without arguments.
TEST(ServiceStandIns, InstalledServiceFallsBackToTheLinuxAdapter) {
  struct Row {
    const char* name;
    std::function<bool()> isAdapter;   // the answer is the Linux adapter
    // Guards against an accessor that builds a new adapter on each call, which would lose the
    // recorded calls between two uses.
    std::function<bool()> sameTwice;   // two calls answer one object
    std::function<void()> installFake;
    std::function<bool()> isFake;
    std::function<void()> uninstall;
  };
  // For share, push and rating the installed object is itself a Linux adapter, so its type cannot
  // tell it from the fallback. isFake therefore compares the pointers.
  auto share = std::make_shared<LinuxShareService>();
  auto push = std::make_shared<LinuxPushService>();
  auto rating = std::make_shared<LinuxRatingPrompt>();
  auto crash = std::make_shared<FakeCrash>();
  // The lambdas capture the four objects above by reference, so those must outlive the table.
  const std::vector<Row> rows = {
      {"crash", [] { return dynamic_cast<LinuxCrashReporter*>(crashReporter().get()) != nullptr; },
       [] { return crashReporter() == crashReporter(); }, [&] { setCrashReporter(crash); },
       [&] { return crashReporter() == crash; }, [] { setCrashReporter(nullptr); }},
      {"share", [] { return dynamic_cast<LinuxShareService*>(shareService().get()) != nullptr; },
       [] { return shareService() == shareService(); }, [&] { setShareService(share); },
       [&] { return shareService() == share; }, [] { setShareService(nullptr); }},
      {"push", [] { return dynamic_cast<LinuxPushService*>(pushService().get()) != nullptr; },
       [] { return pushService() == pushService(); }, [&] { setPushService(push); },
       [&] { return pushService() == push; }, [] { setPushService(nullptr); }},
      {"rating", [] { return dynamic_cast<LinuxRatingPrompt*>(ratingPrompt().get()) != nullptr; },
       [] { return ratingPrompt() == ratingPrompt(); }, [&] { setRatingPrompt(rating); },
       [&] { return ratingPrompt() == rating; }, [] { setRatingPrompt(nullptr); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts from the fallback, whatever an earlier test left installed.
    row.uninstall();
    EXPECT_TRUE(row.isAdapter());
    EXPECT_TRUE(row.sameTwice());
    row.installFake();
    EXPECT_TRUE(row.isFake());
    row.uninstall();
    // This is the check that proves the removal: for three of the rows isAdapter would be true
    // with the installed object still in place.
    EXPECT_FALSE(row.isFake());
    EXPECT_TRUE(row.isAdapter());
  }
}

// The test fakes share one order log across services and give the adapters
// back when they go.
TEST(ServiceStandIns, FakesLogTheOrderAcrossServices) {
  {
    // The block ends the life of the fakes before the last two checks, which look at what is
    // installed once they are gone.
    fakes::InstalledServiceFakes fakes;
    // The Linux adapter refuses every URL, so the true answer below can only come from the fake.
    fakes.share->setHandleOpenURLAnswer(true);
    crashReporter()->start();
    // Steps that belong to no service can be logged by hand, which lets a test place them between
    // service calls.
    fakes.log->add("copyData");
    pushService()->start("k", Json::object());
    EXPECT_TRUE(shareService()->handleOpenURL("wxabc://x"));
    ratingPrompt()->appLaunched(true);
    EXPECT_EQ(fakes.log->entries(), (std::vector<std::string>{"crash.start", "copyData", "push.start",
                                                              "share.handleOpenURL", "rating.appLaunched"}));
    EXPECT_LT(fakes.log->indexOf("crash.start"), fakes.log->indexOf("copyData"));
    // -1 stands for an entry that was never logged. It is smaller than any position, so an order
    // check by itself does not prove that the earlier entry exists; the full list above does.
    EXPECT_EQ(fakes.log->indexOf("rating.configure"), -1);
    EXPECT_EQ(fakes.share->callsNamed("handleOpenURL").at(0).arguments["url"], "wxabc://x");
  }
  EXPECT_NE(dynamic_cast<LinuxShareService*>(shareService().get()), nullptr);
  EXPECT_NE(dynamic_cast<LinuxCrashReporter*>(crashReporter().get()), nullptr);
}

// ---------------------------------------------------------------- analytics

TEST(ServiceStandIns, AnalyticsRecordsTriplesAndJsonLines) {
  // Declared before the recorder, so the folder is removed only after the recorder is gone.
  testing_support::TempDir dir;
  RecordingAnalytics analytics(dir.str());
  // Without a third argument the event id is empty, and it is still written out as an empty "id"
  // in the JSON line.
  analytics.event("音频驱动激活", "");
  analytics.event("下载遥控器", "电视");
  analytics.event("体验点击", "Morvek智能Tab：音频体验", "demo_click_morveksmart_tab_audio");
  const std::vector<AnalyticsEvent> expected = {
      {"音频驱动激活", "", ""},
      {"下载遥控器", "电视", ""},
      {"体验点击", "Morvek智能Tab：音频体验", "demo_click_morveksmart_tab_audio"},
  };
  EXPECT_EQ(analytics.events(), expected);

  // The file is read while the recorder is still alive, so every record must have reached the file
  // by the time its call returns.
  const auto lines = jsonLines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], (Json{{"event", expected[i].name}, {"label", expected[i].label}, {"id", expected[i].eventId}}));
    // The keys in this order.
    EXPECT_EQ(lines[i].begin().key(), "event");
  }
}

// Both kinds of start go to one list, tagged "first" or "second" after the method called. They
// share the JSON lines file with the events, but in memory the two are kept apart.
TEST(ServiceStandIns, AnalyticsRecordsTheStartsInOrder) {
  testing_support::TempDir dir;
  RecordingAnalytics analytics(dir.str());
  const AnalyticsStartConfig first{"key1", "App Store", 1, true};
  const AnalyticsStartConfig second{"key2", "AppStore", 0, false};
  analytics.startFirstService(first);
  analytics.startSecondService(second);
  const auto starts = analytics.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], (std::pair<std::string, AnalyticsStartConfig>{"first", first}));
  EXPECT_EQ(starts[1], (std::pair<std::string, AnalyticsStartConfig>{"second", second}));
  // Starts are no events.
  EXPECT_TRUE(analytics.events().empty());
  const auto lines = jsonLines(dir / "analytics.jsonl");
  // One line per start; the "start" key sets these lines apart from those of events, which carry
  // "event".
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["start"], "first");
  EXPECT_EQ(lines[0]["appKey"], "key1");
  EXPECT_EQ(lines[1]["start"], "second");
  EXPECT_EQ(lines[1]["channel"], "AppStore");
}

// A record left cut short (a full disk, a crash mid-write) keeps its line:
// the next record starts on a line of its own, whatever the file ended with.
TEST(ServiceStandIns, AnalyticsRecordsStartOnTheirOwnLineAfterACutOne) {
  struct Case {
    const char* name;
    std::string before;   // the file as the last run left it
    // The cut line is not counted here; the test works it out from the text.
    size_t wholeBefore;   // the whole records in it
  };
  const std::vector<Case> cases = {
      {"no file", "", 0},
      {"a whole record", "{\"event\":\"a\",\"label\":\"\",\"id\":\"\"}\n", 1},
      {"a cut record", "{\"event\":\"a\",\"label\":\"\",\"id\":\"\"}\n{\"event\":\"b\",\"la", 1},
      {"a cut first record", "{\"ev", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path file = dir / "analytics.jsonl";
    // Written without a closing line break of its own, so the file ends exactly as `before` does.
    // An empty text creates no file at all.
    if (!c.before.empty()) std::ofstream(file, std::ios::binary) << c.before;
    // The recorder is made only after the old file is in place, as in a new run of the
    // application.
    RecordingAnalytics analytics(dir.str());
    analytics.event("next", "one");
    analytics.event("next", "two");
    // Lines are read raw here, because a cut record is not valid JSON and jsonLines would fail on
    // it.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A file that is not empty and does not end in a line break holds one cut line.
    const size_t cut = c.before.empty() || c.before.back() == '\n' ? 0 : 1;
    // For "a cut record" this is 1 + 1 + 2 = 4 lines, for "no file" 0 + 0 + 2 = 2. A needless line
    // break before either new record would add an empty line and break the count.
    ASSERT_EQ(lines.size(), c.wholeBefore + cut + 2);
    // In "a cut first record" there is no line break, so rfind gives npos; adding 1 wraps to 0,
    // and the whole text is the cut line.
    if (cut) { EXPECT_EQ(lines[c.wholeBefore], c.before.substr(c.before.rfind('\n') + 1)) << "the cut line kept as it was"; }
    EXPECT_EQ(Json::parse(lines[lines.size() - 2]), (Json{{"event", "next"}, {"label", "one"}, {"id", ""}}));
    EXPECT_EQ(Json::parse(lines.back()), (Json{{"event", "next"}, {"label", "two"}, {"id", ""}}));
  }
}

TEST(ServiceStandIns, AnalyticsWithoutAWritableFolderKeepsEventsInMemory) {
  testing_support::TempDir dir;
  // One recorder gets no folder name, the other a folder whose parent does not exist either.
  const std::vector<std::string> folders = {"", (dir / "missing" / "deeper").string()};
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder);
    RecordingAnalytics analytics(folder);
    analytics.event("a", "b", "c");
    // A start must survive the lack of a file just as an event does.
    analytics.startFirstService({});
    EXPECT_EQ(analytics.events(), (std::vector<AnalyticsEvent>{{"a", "b", "c"}}));
    EXPECT_EQ(analytics.starts().size(), 1u);
  }
  // The recorder may not create the folders on its own to get its file written.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(ServiceStandIns, ProcessWideAnalyticsAnswersTheInstalledRecorder) {
  // Made without a folder; the test reads only what it keeps in memory.
  auto spy = std::make_shared<RecordingAnalytics>();
  setAnalytics(spy);
  analytics()->event("n", "l");
  analytics()->event("n", "l", "id");
  // The call with two arguments reaches the recorder with an empty id, the other with the id
  // given.
  EXPECT_EQ(spy->events(), (std::vector<AnalyticsEvent>{{"n", "l", ""}, {"n", "l", "id"}}));
  setAnalytics(nullptr);
  // Installing null brings back a default recorder instead of leaving none, so callers can use
  // analytics() without a check. `spy` is still held here, so the default cannot share its
  // address.
  EXPECT_NE(analytics(), spy);
  EXPECT_NE(analytics(), nullptr);
}

}  // namespace
}  // namespace platform
