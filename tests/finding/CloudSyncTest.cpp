// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud sync against a loopback server on real databases: which uploads
// go out and when the upload counts as done, the cloud fetch, and the
// download run (missing remotes one at a time, a failed one dropped after
// its 4 s on the virtual clock, the end with the first scene current), also
// when its screen has gone, when the cloud holds no scene and when a remote
// fetched cannot be stored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CloudSyncData.h"
#include "finding/CloudSync.h"
#include "platform/Analytics.h"
#include "platform/Strings.h"
#include "store/StoreFixture.h"
#include "support/AnsweredHttpClient.h"
#include "support/TempDir.h"

namespace cloud_test {
namespace {

constexpr int64_t kWaitMs = 10000;

// What the screen is told, in order.
class RecordingSyncListener : public CloudSyncListener {
 public:
  struct Step {
    std::string detail;
    double progress;
    bool operator==(const Step&) const = default;
  };
  std::vector<std::string> events;
  std::vector<Step> steps;
  std::vector<std::string> toasts;
  bool spinner = false;
  bool progressShown = false;

  void showSpinner() override {
    spinner = true;
    events.push_back("spinner");
  }
  void hideSpinner() override {
    spinner = false;
    events.push_back("-spinner");
  }
  void showProgress() override {
    progressShown = true;
    events.push_back("progress");
  }
  void updateProgress(const std::string& detail, double progress) override { steps.push_back({detail, progress}); }
  void hideProgress() override {
    progressShown = false;
    events.push_back("-progress");
  }
  void showToast(const std::string& text, double seconds) override {
    toasts.push_back(text);
    EXPECT_EQ(seconds, 2);
  }
  void cloudSettingsChanged() override { events.push_back("cloud"); }
  void localSettingsChanged() override { events.push_back("local"); }
};

class CloudSyncTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    platform::clearLocalizedStrings();
    platform::setAnalytics(analytics_);
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    pointWebServiceAt(server_);
    seedUserAndBrand(*store());
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "changeScene", [this](const platform::Notification&) { ++sceneChanges_; });
    sync_ = CloudSync::create();
    sync_->setListener(listener_);
  }
  void TearDown() override {
    sync_.reset();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();
    server_.stop();
    platform::setAnalytics(nullptr);
    StoreTest::TearDown();
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kWaitMs); }
  // Requests and analytics events since `mark()`.
  void mark() {
    requestMark_ = server_.requestCount();
    eventMark_ = analytics_->events().size();
    answerMark_ = http_->answered;
  }
  size_t answers() const { return http_->answered - answerMark_; }
  std::vector<Json> dataSentTo(const std::string& path) const {
    std::vector<Json> out;
    const auto all = server_.requests();
    for (size_t i = requestMark_; i < all.size(); ++i)
      if (all[i].path == path && all[i].envelopeRequest) out.push_back((*all[i].envelopeRequest)["data"]);
    return out;
  }
  size_t requestsTo(const std::string& path) const { return dataSentTo(path).size(); }
  size_t eventsNamed(const std::string& name) const {
    const auto all = analytics_->events();
    size_t n = 0;
    for (size_t i = eventMark_; i < all.size(); ++i) n += all[i].name == name;
    return n;
  }

  // The cloud side fetched: channel configuration and scene settings.
  void fetch(const Json& scenes, const Json& channels) {
    server_.enqueue(kFetchChannelsPath, answered(channels));
    server_.enqueue(kDownloadScenesPath, answered(cloudSettings(scenes)));
    sync_->fetchCloud();
    ASSERT_TRUE(waitFor([&] { return !listener_->spinner && sync_->sceneRemoteSettings(); }));
    ASSERT_TRUE(waitFor([&] { return sync_->userChannelConfig() != nullptr; }));
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ =
      std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<RecordingSyncListener> listener_ = std::make_shared<RecordingSyncListener>();
  std::shared_ptr<CloudSync> sync_;
  int sceneChanges_ = 0;
  size_t requestMark_ = 0, eventMark_ = 0, answerMark_ = 0;
};

// ------------------------------------------------------------------ upload

TEST_F(CloudSyncTest, UploadSendsTheUsersRemotesAndSucceedsOnlyWhenEveryRequestDid) {
  struct Row {
    const char* name;
    bool withChannels;
    bool remoteOk;
    bool channelsOk;
    bool scenesOk;
    const char* toast;
  };
  const std::vector<Row> rows = {
      {"all answered well", true, true, true, true, "Sync successed"},
      {"no channel configuration", false, true, true, true, "Sync successed"},
      {"a remote upload failed", true, false, true, true, "Sync failed"},
      {"the channel upload failed", true, true, false, true, "Sync failed"},
      {"the scene upload failed", false, true, true, false, "Sync failed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The remote of the anonymous user again, and a new screen's sync.
    storeScene(*store(), "s1", "Living room", "2024-01-02 10:00:00");
    storeRemote(*store(), "mine", "M", MVRemoteUtil::kAnonymousUserId, {"s1"});
    storeRemote(*store(), "theirs", "T", "someone-else", {"s1"});
    EXPECT_TRUE(store()->deleteUserProviderConfig(kLocalConfigId));
    if (row.withChannels) storeChannelConfig(*store(), {5, 6});
    listener_ = std::make_shared<RecordingSyncListener>();
    sync_ = CloudSync::create();
    sync_->setListener(listener_);
    mark();
    // The remote's answer comes last, after the others have been taken in.
    server_.enqueue(kUploadRemotePath, late(row.remoteOk ? answered() : refused(), 400));
    if (row.withChannels) server_.enqueue(kUploadChannelsPath, row.channelsOk ? answered() : refused());
    server_.enqueue(kUploadScenesPath, row.scenesOk ? answered() : refused());
    const size_t sent = row.withChannels ? 3 : 2;

    sync_->upload();
    EXPECT_TRUE(listener_->spinner);
    ASSERT_TRUE(waitFor([&] { return answers() >= sent - 1; }));
    EXPECT_TRUE(listener_->spinner) << "hidden before every upload had answered";
    EXPECT_TRUE(listener_->toasts.empty());
    ASSERT_TRUE(waitFor([&] { return answers() >= sent; }));
    EXPECT_FALSE(listener_->spinner);
    EXPECT_EQ(listener_->toasts, std::vector<std::string>{row.toast});
    EXPECT_EQ(eventsNamed(CloudSync::kUploadEvent), std::string(row.toast) == "Sync successed" ? 1u : 0u);

    // Only the user's own remote went up, claimed for the user.
    const auto remotes = dataSentTo(kUploadRemotePath);
    ASSERT_EQ(remotes.size(), 1u);
    EXPECT_EQ(remotes[0]["id"], "mine");
    EXPECT_EQ(remotes[0]["author_id"], kUserId);
    EXPECT_EQ(store()->getRemote("mine")->_author_id, kUserId);
    EXPECT_EQ(requestsTo(kUploadChannelsPath), row.withChannels ? 1u : 0u);
    // The scene settings carry the claimed copy of the remote.
    const auto scenes = dataSentTo(kUploadScenesPath);
    ASSERT_EQ(scenes.size(), 1u);
    auto settings = MVSceneRemoteSettings::objectWithDictionary(scenes[0]);
    ASSERT_TRUE(settings->_settings);
    bool claimedCopy = false;
    for (const auto& scene : *settings->_settings) {
      if (scene->_id != "s1") continue;
      for (const auto& r : scene->remotes().value_or(MVScene::Remotes::value_type{}))
        if (r->_id == "mine") claimedCopy = r->_author_id == kUserId;
    }
    EXPECT_TRUE(claimedCopy);
  }
}

// ------------------------------------------------------------------ cloud view

TEST_F(CloudSyncTest, FetchAsksForTheChannelsThenTheScenesOfTheUser) {
  fetch(Json::array({sceneJson("c1", "Bedroom", "2024-01-01 00:00:00", Json::array({remoteJson("A", "A")}))}),
        channelConfig(kLocalConfigId, {11}));
  // Sent in this order (they may arrive in any).
  ASSERT_EQ(http_->sent.size(), 2u);
  EXPECT_EQ(http_->sent[0], server_.baseUrl() + kFetchChannelsPath);
  EXPECT_EQ(http_->sent[1], server_.baseUrl() + kDownloadScenesPath);
  for (const auto& r : server_.requests()) EXPECT_EQ((*r.envelopeRequest)["data"], kUserId);
  ASSERT_EQ(sync_->sceneRemoteSettings()->_settings->size(), 1u);
  EXPECT_EQ(listener_->events, (std::vector<std::string>{"spinner", "cloud", "-spinner"}));
}

// ------------------------------------------------------------------ download

class CloudDownloadTest : public CloudSyncTest {
 protected:
  // On the phone: scene "old" with the remote "P" (also in the cloud) and "gone".
  void SetUp() override {
    CloudSyncTest::SetUp();
    storeScene(*store(), "old", "Study", "2024-01-01 00:00:00");
    storeRemote(*store(), "P", "P", kUserId, {"old"});
    storeRemote(*store(), "gone", "G", kUserId, {"old"});
    storeChannelConfig(*store(), {1, 2});
    store()->reloadSceneList();
  }
  // Three missing remotes over two scenes (B in both), a present one, a
  // remote without id and a scene without remotes.
  static Json threeMissing() {
    return Json::array(
        {sceneJson("c1", "Bedroom", "2024-03-01 00:00:00",
                   Json::array({remoteJson("A", "A"), remoteJson("B", "B"), Json{{"name", "no id"}}})),
         sceneJson("c2", "Kitchen", "2024-02-01 00:00:00",
                   Json::array({remoteJson("B", "B"), remoteJson("C", "C"), remoteJson("P", "P")})),
         sceneJson("c3", "Garage", "2024-01-01 00:00:00", Json::array())});
  }
};

TEST_F(CloudDownloadTest, MissingRemotesOneAtATimeAndAFailedOneIsDroppedAfterItsPause) {
  fetch(threeMissing(), channelConfig(kLocalConfigId, {11, 12}));
  mark();
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("A", "A")));
  server_.enqueue(kDownloadRemotePath, refused());
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("C", "C")));

  sync_->download();
  // Scenes and links are replaced at once; the channel configuration too.
  EXPECT_EQ(sceneLinks(*store()),
            (std::vector<std::string>{"c1:A", "c1:B", "c2:B", "c2:C", "c2:P", "c3:"}));
  EXPECT_EQ(storedChannelNumbers(*store()), (std::vector<int>{11, 12}));  // replaces the room of its id
  EXPECT_EQ(eventsNamed(CloudSync::kDownloadEvent), 5u);
  EXPECT_TRUE(listener_->progressShown);

  using Step = RecordingSyncListener::Step;
  ASSERT_TRUE(waitFor([&] { return listener_->steps.size() >= 3; }));
  EXPECT_EQ(listener_->steps, (std::vector<Step>{{"Downloading 1th remote " + nameOf("A"), 0},
                                                 {"Downloading 2th remote " + nameOf("B"), 1.0 / 3},
                                                 {"Download remote " + nameOf("B") + " failed", 2.0 / 3}}));
  EXPECT_EQ(linksOf(*store(), "B"), 0);
  // The failure stays up for 4 s.
  loop_->advance(CloudSync::kFailedStepMs - 1);
  EXPECT_EQ(requestsTo(kDownloadRemotePath), 2u);
  EXPECT_EQ(listener_->steps.size(), 3u);
  loop_->advance(1);
  EXPECT_EQ(listener_->steps.back(), (Step{"Downloading 3th remote " + nameOf("C"), 2.0 / 3}));
  ASSERT_TRUE(waitFor([&] { return !sync_->isDownloading(); }));

  // B was asked for once although two scenes list it.
  EXPECT_EQ(requestsTo(kDownloadRemotePath), 3u);
  EXPECT_EQ(sceneLinks(*store()), (std::vector<std::string>{"c1:A", "c2:C", "c2:P", "c3:"}));
  ASSERT_TRUE(store()->getRemote("C"));
  EXPECT_EQ(store()->curScene()->_id, "c1");
  EXPECT_EQ(sceneChanges_, 1);
  EXPECT_FALSE(listener_->progressShown);
  EXPECT_EQ(listener_->events.back(), "-progress");
  ASSERT_TRUE(sync_->localSceneRemoteSettings());
  EXPECT_EQ(sync_->localSceneRemoteSettings()->_settings->size(), 3u);
}

TEST_F(CloudDownloadTest, EverythingPresentFinishesAtOnce) {
  fetch(Json::array({sceneJson("c1", "Bedroom", "2024-03-01 00:00:00", Json::array({remoteJson("P", "P")})),
                     sceneJson("c2", "Kitchen", "2024-02-01 00:00:00", Json::array({remoteJson("gone", "G")}))}),
        channelConfig(kLocalConfigId, {11}));
  mark();
  listener_->events.clear();
  sync_->download();
  EXPECT_FALSE(sync_->isDownloading());
  EXPECT_EQ(listener_->events, (std::vector<std::string>{"progress", "local", "-progress"}));
  EXPECT_TRUE(listener_->steps.empty());
  EXPECT_EQ(requestsTo(kDownloadRemotePath), 0u);
  EXPECT_EQ(sceneLinks(*store()), (std::vector<std::string>{"c1:P", "c2:gone"}));
  EXPECT_EQ(store()->curScene()->_id, "c1");
  EXPECT_EQ(sceneChanges_, 1);
}

TEST_F(CloudDownloadTest, CloudWithoutScenesChangesNothing) {
  fetch(Json::array(), channelConfig(kLocalConfigId, {11}));
  const auto before = sceneLinks(*store());
  const auto current = store()->curScene();
  sync_->download();
  loop_->runUntilIdle();
  EXPECT_EQ(sceneLinks(*store()), before);
  EXPECT_EQ(storedChannelNumbers(*store()), (std::vector<int>{1, 2}));
  EXPECT_EQ(store()->curScene(), current);
  EXPECT_EQ(sceneChanges_, 0);
  EXPECT_EQ(listener_->toasts, std::vector<std::string>{"Sync failed"});
  EXPECT_FALSE(listener_->progressShown);
}

TEST_F(CloudDownloadTest, ScenesThatCannotBeStoredChangeNothingAndSaySo) {
  fetch(threeMissing(), channelConfig(kLocalConfigId, {11}));
  const auto before = sceneLinks(*store());
  const auto shown = store()->sceneList();
  mark();
  int listUpdates = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &listUpdates, "updateRemoteList", [&](const platform::Notification&) { ++listUpdates; });
  {
    testing_support::ScopedFileSizeLimit full(1);
    sync_->download();
  }
  loop_->runUntilIdle();
  EXPECT_EQ(sceneLinks(*store()), before);
  EXPECT_EQ(storedChannelNumbers(*store()), (std::vector<int>{1, 2}));
  EXPECT_EQ(store()->sceneList(), shown);
  EXPECT_EQ(listener_->toasts, std::vector<std::string>{"Not enough space to save"});
  EXPECT_FALSE(listener_->progressShown);
  EXPECT_FALSE(sync_->isDownloading());
  EXPECT_EQ(requestsTo(kDownloadRemotePath), 0u);
  EXPECT_EQ(eventsNamed(CloudSync::kDownloadEvent), 0u);
  EXPECT_EQ(sceneChanges_, 0);
  EXPECT_EQ(listUpdates, 0);

  // With space the same download goes through.
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("A", "A")));
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("B", "B")));
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("C", "C")));
  sync_->download();
  ASSERT_TRUE(waitFor([&] { return !sync_->isDownloading(); }));
  EXPECT_EQ(sceneLinks(*store()), (std::vector<std::string>{"c1:A", "c1:B", "c2:B", "c2:C", "c2:P", "c3:"}));
  EXPECT_EQ(storedChannelNumbers(*store()), (std::vector<int>{11}));
  EXPECT_EQ(sceneChanges_, 1);
  EXPECT_GT(listUpdates, 0);
  platform::NotificationCenter::defaultCenter().removeObserver(&listUpdates);
}

// A remote that arrives when it cannot be stored ends the run: nothing of it
// is kept, no further remote is asked for, the screen says what stood in the
// way, and each remote of the run is stored or unlinked as far as the disk
// lets. Once the fault is gone the same download goes through.
TEST_F(CloudDownloadTest, ARemoteThatCannotBeStoredEndsTheRunAndSaysWhy) {
  namespace fs = std::filesystem;
  auto bytes = [this] {
    std::ifstream in(documents_.remoteDatabasePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<std::string> allLinks{"c1:A", "c1:B", "c2:B", "c2:C", "c2:P", "c3:"};
  struct Row {
    const char* name;
    // Makes the fault; what it answers undoes it.
    std::function<std::function<void()>()> fault;
    const char* toast;
    // The scene links after the run; the disk refused everything after the
    // scenes were stored when the file is byte for byte as it was.
    std::vector<std::string> links;
    bool unchanged;
  };
  const std::vector<Row> rows{
      {"a full disk",
       [] {
         auto limit = std::make_shared<testing_support::ScopedFileSizeLimit>(1);
         return std::function<void()>([limit]() mutable { limit.reset(); });
       },
       "Not enough space to save", allLinks, true},
      {"a read-only data folder",
       [this] {
         auto hold = std::make_shared<testing_support::ScopedPermissionsHold>();
         const std::string folder = documents_.path().string();
         EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
         return std::function<void()>([hold, folder]() mutable {
           ::chmod(folder.c_str(), 0755);
           hold.reset();
         });
       },
       "The data folder is read-only", allLinks, true},
      // SQLite refuses the remote's row, the disk takes the rest: the remotes
      // not stored leave every scene.
      {"a row refused",
       [this] {
         EXPECT_TRUE(store()->db()->execute(
             "CREATE TEMP TRIGGER refuse_remote BEFORE INSERT ON main.tb_controller BEGIN "
             "SELECT RAISE(ABORT, 'refused'); END"));
         return std::function<void()>([this] { EXPECT_TRUE(store()->db()->execute("DROP TRIGGER temp.refuse_remote")); });
       },
       "Save failed", {"c1:", "c2:P", "c3:"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fetch(threeMissing(), channelConfig(kLocalConfigId, {11}));
    listener_->toasts.clear();
    sceneChanges_ = 0;
    mark();
    server_.enqueue(kDownloadRemotePath, answered(remoteJson("A", "A")));
    sync_->download();
    ASSERT_TRUE(sync_->isDownloading());
    ASSERT_EQ(sceneLinks(*store()), allLinks);
    // The scenes are stored; the fault comes before the first remote does.
    const std::string before = bytes();
    const int machines = store()->db()->getInt("SELECT count(*) FROM tb_machine");
    auto undo = row.fault();
    const bool ended = waitFor([&] { return !sync_->isDownloading(); });
    undo();
    ASSERT_TRUE(ended);

    EXPECT_EQ(requestsTo(kDownloadRemotePath), 1u) << "asked for more after a remote could not be stored";
    EXPECT_EQ(listener_->toasts, std::vector<std::string>{row.toast});
    EXPECT_FALSE(listener_->progressShown);
    EXPECT_EQ(sceneChanges_, 1);
    // The stored scenes are shown, the newest current.
    ASSERT_FALSE(store()->sceneList().empty());
    EXPECT_EQ(store()->curScene()->_id, store()->sceneList().front()->_id);
    EXPECT_FALSE(store()->getRemote("A"));
    EXPECT_EQ(store()->db()->getInt("SELECT count(*) FROM tb_machine"), machines);
    EXPECT_EQ(sceneLinks(*store()), row.links);
    if (row.unchanged) {
      EXPECT_EQ(bytes(), before);
    }
    restart();
    if (row.unchanged) {
      EXPECT_EQ(bytes(), before);
    }
    EXPECT_FALSE(store()->getRemote("A"));
    EXPECT_EQ(sceneLinks(*store()), row.links);
    // The user's login lived in settings the restart dropped.
    seedUserAndBrand(*store());

    // The fault gone, the same download stores every remote.
    mark();
    server_.enqueue(kDownloadRemotePath, answered(remoteJson("A", "A")));
    server_.enqueue(kDownloadRemotePath, answered(remoteJson("B", "B")));
    server_.enqueue(kDownloadRemotePath, answered(remoteJson("C", "C")));
    listener_->toasts.clear();
    sync_->download();
    ASSERT_TRUE(waitFor([&] { return !sync_->isDownloading(); }));
    EXPECT_EQ(requestsTo(kDownloadRemotePath), 3u);
    EXPECT_TRUE(listener_->toasts.empty());
    for (const char* id : {"A", "B", "C"}) EXPECT_TRUE(store()->getRemote(id)) << id;
    EXPECT_EQ(sceneLinks(*store()), allLinks);
    // Missing again for the next row.
    for (const char* id : {"A", "B", "C"}) EXPECT_TRUE(store()->removeRemote(std::string(id)));
  }
}

TEST_F(CloudDownloadTest, TheRunEndsWithoutItsScreen) {
  fetch(threeMissing(), channelConfig(kLocalConfigId, {11}));
  server_.enqueue(kDownloadRemotePath, late(answered(remoteJson("A", "A")), 200));
  server_.enqueue(kDownloadRemotePath, refused());
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("C", "C")));
  mark();
  sync_->download();
  // The screen goes, and nothing else holds the sync: its requests do.
  std::weak_ptr<CloudSync> weak = sync_;
  sync_.reset();
  listener_.reset();
  ASSERT_TRUE(weak.lock());
  ASSERT_TRUE(waitFor([&] { return answers() >= 2; }));
  loop_->advance(CloudSync::kFailedStepMs);
  ASSERT_TRUE(waitFor([&] { return sceneChanges_ == 1; }));
  EXPECT_TRUE(store()->getRemote("A"));
  EXPECT_TRUE(store()->getRemote("C"));
  EXPECT_EQ(sceneLinks(*store()), (std::vector<std::string>{"c1:A", "c2:C", "c2:P", "c3:"}));
  EXPECT_EQ(store()->curScene()->_id, "c1");
  EXPECT_EQ(sceneChanges_, 1);
}

}  // namespace
}  // namespace cloud_test
