// SPDX-License-Identifier: GPL-3.0-or-later
// The config sync screen driven as a user would, against a loopback server:
// the local and the cloud view, the upload with its outcome, the confirmed
// download with the ring-shaped progress and its texts, cancelling, cloud
// settings without scenes, and leaving the screen while a run goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "finding/CloudSyncData.h"
#include "finding/screens/SyncViewController.h"
#include "platform/Analytics.h"
#include "support/AnsweredHttpClient.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/AnnularProgressHUD.h"

namespace cloud_test {
namespace {

constexpr int64_t kWaitMs = 10000;

class SyncScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::copyShippedDatabase("iquendar", documents()));
    ASSERT_TRUE(testing_support::copyShippedDatabase("tv", documents()));
    registerShellScreens();
    platform::setAnalytics(analytics_);
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    pointWebServiceAt(server_);
    store().setCurLang(2);
    seedUserAndBrand(store());
    // On the phone: the scene "home" with the user's remote "P".
    storeScene(store(), "home", "Study", "2030-01-01 00:00:00");
    storeRemote(store(), "P", "P", kUserId, {"home"});
    store().reloadSceneList();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    loop().runUntilIdle();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();
    server_.stop();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
  }

  MVDataManager& store() { return *MVDataManager::sharedManager(); }

  // The screen made from its scene on top of a root screen.
  void open() {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    screen_ = std::dynamic_pointer_cast<SyncViewController>(ui::Storyboard::instantiate("more", "sync"));
    ASSERT_TRUE(screen_) << "\"sync\" of \"more\" is not the sync screen";
    nav_->push(screen_, false);
    settle();
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop().runUntil(predicate, kWaitMs); }

  void chooseSegment(int index) {
    auto& control = *screen_->segmentedControl();
    tapAt(control.convertPoint(control.segmentFrame(index).center(), nullptr));
    settle();
  }
  void tapSync() {
    auto* button = ui::test::findButton(*nav_->view(), "Sync");
    ASSERT_TRUE(button);
    tap(*button);
    settle();
  }
  // The cloud view, fetched with these scenes.
  void showCloud(const Json& scenes) {
    server_.enqueue(kFetchChannelsPath, answered(channelConfig(kLocalConfigId, {3})));
    server_.enqueue(kDownloadScenesPath, answered(cloudSettings(scenes)));
    chooseSegment(1);
    ASSERT_TRUE(waitFor([&] { return screen_->sync()->sceneRemoteSettings() && !spinnerShown(); }));
    settle();
  }

  // Section headers and each row's two lines, as the table shows them.
  std::vector<std::string> tableTexts() {
    auto& table = *screen_->tableView();
    table.layoutIfNeeded();
    std::vector<std::string> out;
    auto source = table.dataSource();
    for (int s = 0; s < table.numberOfSections(); ++s) {
      out.push_back("# " + source->titleForHeader(table, s));
      for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
        auto cell = source->cellForRow(table, ui::IndexPath{s, r});
        out.push_back(cell->textLabel()->text() + " / " + cell->detailTextLabel()->text());
      }
    }
    return out;
  }

  bool spinnerShown() {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(nav_->view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) return true;
    return false;
  }
  std::shared_ptr<ui::AnnularProgressHUD> ring() {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(nav_->view().get()))
      if (auto annular = std::dynamic_pointer_cast<ui::AnnularProgressHUD>(hud); annular && !annular->isHiding())
        return annular;
    return nullptr;
  }
  std::vector<std::string> toastTexts() { return toasts(*nav_->view()); }

  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ =
      std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<SyncViewController> screen_;
};

// A cloud scene with a present remote and two missing ones, the first of
// which cannot be fetched.
Json cloudScenes() {
  return Json::array({sceneJson("c1", "Bedroom", "2031-01-01 00:00:00",
                                Json::array({remoteJson("P", "P"), remoteJson("X", "X"), remoteJson("Y", "Y")}))});
}

TEST_F(SyncScreenTest, LocalAndCloudViews) {
  open();
  EXPECT_EQ(screen_->title(), "Config sync");
  const std::vector<std::string> local = {"# Study", "Acme TV / P", "# Living room"};
  EXPECT_EQ(tableTexts(), local);

  showCloud(cloudScenes());
  const auto sent = http_->sent;
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], server_.baseUrl() + kFetchChannelsPath);
  EXPECT_EQ(sent[1], server_.baseUrl() + kDownloadScenesPath);
  EXPECT_EQ(tableTexts(), (std::vector<std::string>{"# Bedroom", "Acme TV / P", "Acme TV / X", "Acme TV / Y"}));
  // Each row: the machine picture in its 30-point square at (10, 2), the
  // touched row in the highlight colour.
  auto cell = screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1});
  ASSERT_TRUE(cell);
  auto* picture = cell->viewWithTag(SyncViewController::kImageTag);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame(), ui::Rect(10, 2, 30, 30));
  // A tapped row keeps the highlight colour.
  ASSERT_TRUE(tap(*cell));
  settle();
  EXPECT_TRUE(cell->isSelected());
  const ui::Image shot = window().snapshot();
  const ui::Rect row = cell->convertRect(cell->bounds(), nullptr);
  const double scale = shot.pixelWidth() / window().bounds().width();
  const ui::Color shown = shot.pixel(static_cast<int>((row.maxX() - 40) * scale), static_cast<int>(row.midY() * scale));
  const ui::Color highlight = ui::Color::rgba(0.5882, 0.7569, 0.949);
  EXPECT_NEAR(shown.red, highlight.red, 0.01);
  EXPECT_NEAR(shown.green, highlight.green, 0.01);
  EXPECT_NEAR(shown.blue, highlight.blue, 0.01);
  saveSnapshot("sync_cloud.png");

  chooseSegment(0);
  EXPECT_EQ(http_->sent.size(), 2u);
  EXPECT_EQ(tableTexts(), local);
}

// What the table draws: the visible rows' first lines.
std::vector<std::string> drawnRows(ui::TableView& table) {
  table.layoutIfNeeded();
  std::vector<std::string> out;
  for (const auto& cell : table.visibleCells())
    if (cell && !cell->isHidden()) out.push_back(cell->textLabel()->text());
  return out;
}

TEST_F(SyncScreenTest, AFailedCloudFetchListsNothing) {
  struct Case {
    const char* name;
    bool fetchedBefore;  // a cloud answer came in on an earlier visit of the tab
  };
  for (const Case c : {Case{"first fetch", false}, Case{"fetch after an earlier answer", true}}) {
    SCOPED_TRACE(c.name);
    open();
    ASSERT_EQ(drawnRows(*screen_->tableView()), std::vector<std::string>{"Acme TV"});
    if (c.fetchedBefore) {
      showCloud(cloudScenes());
      chooseSegment(0);
    }
    // A failed upload, then the cloud tab whose fetch fails too.
    server_.enqueue(kUploadRemotePath, refused());
    server_.enqueue(kUploadScenesPath, refused());
    tapSync();
    ASSERT_TRUE(waitFor([&] { return !spinnerShown(); }));
    settle();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Sync failed"});
    advance(CloudSync::kToastSeconds + 1);
    server_.enqueue(kFetchChannelsPath, refused());
    server_.enqueue(kDownloadScenesPath, refused());
    const size_t before = http_->answered;
    chooseSegment(1);
    // The local rows do not stay drawn under the cloud tab while the fetch runs.
    if (!c.fetchedBefore) {
      EXPECT_TRUE(drawnRows(*screen_->tableView()).empty());
    }
    ASSERT_TRUE(waitFor([&] { return http_->answered >= before + 2 && !spinnerShown(); }));
    settle();
    EXPECT_FALSE(screen_->sync()->sceneRemoteSettings());
    EXPECT_TRUE(drawnRows(*screen_->tableView()).empty());
    EXPECT_EQ(screen_->tableView()->numberOfSections(), 0);
    // Download has nothing to replace the phone's configuration with.
    EXPECT_EQ(tableTexts(), std::vector<std::string>{});
    chooseSegment(0);
    EXPECT_EQ(drawnRows(*screen_->tableView()), std::vector<std::string>{"Acme TV"});
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    settle();
  }
}

TEST_F(SyncScreenTest, UploadShowsItsOutcomeOnceEveryAnswerIsIn) {
  open();
  // The remotes' answer waits until the screen was looked at with only the
  // scenes' answer in.
  server_.enqueue(kUploadRemotePath, refused());
  server_.hold(kUploadRemotePath);
  server_.enqueue(kUploadScenesPath, answered());
  tapSync();
  EXPECT_TRUE(spinnerShown());
  ASSERT_TRUE(waitFor([&] { return http_->answered >= 1; }));
  settle();
  EXPECT_TRUE(spinnerShown());
  EXPECT_TRUE(toastTexts().empty());
  server_.release(kUploadRemotePath);
  ASSERT_TRUE(waitFor([&] { return http_->answered >= 2; }));
  settle();
  EXPECT_FALSE(spinnerShown());
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Sync failed"});
}

TEST_F(SyncScreenTest, CancelledDownloadChangesNothing) {
  open();
  showCloud(cloudScenes());
  const auto before = sceneLinks(store());
  tapSync();
  auto alert = frontOverlay<ui::AlertController>();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Are you sure to download the cloud configuration?");
  EXPECT_EQ(alert->message(), "It will completely replace all local configuration");
  ASSERT_TRUE(answerAlert("Cancel"));
  settle();
  EXPECT_EQ(sceneLinks(store()), before);
  EXPECT_EQ(storedChannelNumbers(store()), std::vector<int>{});
  EXPECT_FALSE(ring());
}

TEST_F(SyncScreenTest, DownloadRunWithItsProgress) {
  open();
  showCloud(cloudScenes());
  server_.enqueue(kDownloadRemotePath, refused());
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("Y", "Y")));
  tapSync();
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  auto hud = ring();
  ASSERT_TRUE(hud);
  ASSERT_TRUE(waitFor([&] { return http_->answered >= 3; }));
  settle();
  EXPECT_EQ(hud->detailsLabelText(), "Download remote " + nameOf("X") + " failed");
  EXPECT_DOUBLE_EQ(hud->progress(), 0.5);
  saveSnapshot("sync_download.png");
  advance(CloudSync::kFailedStepMs / 1000.0);
  EXPECT_EQ(hud->detailsLabelText(), "Downloading remote 2: " + nameOf("Y"));
  EXPECT_DOUBLE_EQ(hud->progress(), 0.5);
  ASSERT_TRUE(waitFor([&] { return !screen_->sync()->isDownloading(); }));
  settle();
  EXPECT_FALSE(ring());
  EXPECT_EQ(sceneLinks(store()), (std::vector<std::string>{"c1:P", "c1:Y"}));
  EXPECT_EQ(storedChannelNumbers(store()), std::vector<int>{3});
  EXPECT_EQ(store().curScene()->_id, "c1");
  EXPECT_EQ(posted("changeScene").size(), 1u);
  // The local view shows the new configuration.
  chooseSegment(0);
  EXPECT_EQ(tableTexts(), (std::vector<std::string>{"# Bedroom", "Acme TV / P", "Acme TV / Y"}));
}

TEST_F(SyncScreenTest, CloudWithoutScenesOnlySaysSo) {
  open();
  showCloud(Json::array());
  const auto before = sceneLinks(store());
  tapSync();
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Sync failed"});
  EXPECT_EQ(sceneLinks(store()), before);
  EXPECT_TRUE(posted("changeScene").empty());
  advance(2.5);
  EXPECT_TRUE(toastTexts().empty());
}

TEST_F(SyncScreenTest, LeavingTheScreenTakesTheProgressAwayAndTheRunGoesOn) {
  open();
  showCloud(cloudScenes());
  // The downloads answer once the screen was left.
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("X", "X")));
  server_.enqueue(kDownloadRemotePath, answered(remoteJson("Y", "Y")));
  server_.hold(kDownloadRemotePath);
  tapSync();
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  ASSERT_TRUE(ring());
  nav_->pop(false);
  settle();
  screen_.reset();
  EXPECT_FALSE(ring());
  server_.release(kDownloadRemotePath);
  ASSERT_TRUE(waitFor([&] { return posted("changeScene").size() == 1; }));
  EXPECT_EQ(sceneLinks(store()), (std::vector<std::string>{"c1:P", "c1:X", "c1:Y"}));
  EXPECT_TRUE(store().getRemote("X"));
}

}  // namespace
}  // namespace cloud_test
