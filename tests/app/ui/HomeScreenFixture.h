// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the home-screen tests: the UI test kit's stage with a
// settable process clock (UTC; moved by the test, apart from the main
// queue's virtual time, so that whole days pass without running a day of
// timers), copies of the shipped databases
// in the temporary Documents folder, the shell's screens registered, a
// recording analytics spy, a notice seam whose cached notices the test
// chooses, and helpers to launch the home screen on a navigation stack, to
// relaunch it as a new process would and to fill the store with real records.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/NoticeMessageSeam.h"
#include "app/screens/ADViewController.h"
#include "app/screens/MoreTableViewController.h"
#include "app/screens/RemoteHomeViewController.h"
#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "fakes/ScriptedBoxTransport.h"
#include "fakes/ScriptedEmitter.h"
#include "hub/MVManager.h"
#include "hub/screens/MVManagerViewController.h"
#include "net/MVDoVavClient.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/screens/SocketViewController.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "support/ShippedDatabases.h"
#include "tv/MVBoxService.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace home_test {

// Cached notices the test chooses; records what the screen asks and shows.
class FakeNoticeSeam final : public NoticeMessageSeam {
 public:
  struct Shown {
    std::shared_ptr<MVNoticeMessage> notice;
    std::function<void()> close;
    std::function<void()> link;
  };

  std::shared_ptr<MVNoticeMessage> getRandomNoticeMessageOfType(int32_t type) override {
    asked.push_back(type);
    for (const auto& n : notices)
      if (n->_type == type && !n->_deleted) return n;
    return nullptr;
  }
  void deleteNoticeMessage(const std::shared_ptr<MVNoticeMessage>& notice) override {
    deleted.push_back(notice);
    for (const auto& n : notices)
      if (notice && n->_id == notice->_id) n->_deleted = true;
  }
  void show(const std::shared_ptr<MVNoticeMessage>& notice, std::function<void()> close,
            std::function<void()> link) override {
    shown.push_back({notice, std::move(close), std::move(link)});
  }

  std::vector<std::shared_ptr<MVNoticeMessage>> notices;
  std::vector<int32_t> asked;
  std::vector<std::shared_ptr<MVNoticeMessage>> deleted;
  std::vector<Shown> shown;
};

class HomeScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::setCurrentClock(clock_);
    MVDataManager::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    MVDoVavClient::resetForTesting();
    ASSERT_TRUE(copyShipped("iquendar"));
    ASSERT_TRUE(copyShipped("tv"));
    registerShellScreens();
    platform::setAnalytics(analytics_);
    platform::setHttpClient(http_);
    setNoticeMessageSeam(seam_);
    // The set-top box's service on a transport that never reaches a box.
    MVBoxService::resetForTesting(MVBoxService::create(MVBoxService::Config(), boxTransport_));
    // Unless a test says otherwise: the add-remote screen was opened at an
    // earlier launch and notices were loaded today.
    auto& d = defaults();
    EXPECT_TRUE(d.setBool(RemoteHomeViewController::kAutoOpenAddRemoteKey, true));
    EXPECT_TRUE(d.setDate(RemoteHomeViewController::kNoticeTimeKey, now()));
    EXPECT_TRUE(d.synchronize());
  }

  void TearDown() override {
    closeScreen();
    MVDataManager::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    MVDoVavClient::resetForTesting();
    setNoticeMessageSeam(nullptr);
    MVBoxService::resetForTesting();
    platform::setAnalytics(nullptr);
    platform::setHttpClient(nullptr);
    platform::setCurrentClock(nullptr);
  }

  // ---- the screen
  // The home screen made from its storyboard scene, as the root of a new
  // navigation stack that becomes the window's root.
  void launch() {
    home_ = std::dynamic_pointer_cast<RemoteHomeViewController>(ui::Storyboard::instantiate("remote", "remote_home"));
    ASSERT_TRUE(home_) << "\"remote_home\" of \"remote\" is not the home screen";
    nav_ = ui::make<ui::NavigationController>(home_);
    setRoot(nav_);
  }
  void closeScreen() {
    window().setRootViewController(nullptr);
    nav_.reset();
    home_.reset();
    loop().runUntilIdle();
  }
  // A new process on the same Documents folder: a fresh store and the user
  // defaults as the file holds them, then the home screen again.
  void relaunch() {
    closeScreen();
    MVDataManager::resetForTesting();
    platform::UserDefaults::resetForTesting(documents().string());
    launch();
  }

  // A launch that opens the add-remote screen over home (the list is empty
  // and it was never opened by itself).
  void launchOpeningTheAddScreen() {
    EXPECT_TRUE(defaults().removeObjectForKey(RemoteHomeViewController::kAutoOpenAddRemoteKey));
    EXPECT_TRUE(defaults().synchronize());
    launch();
    settle();
  }

  RemoteHomeViewController& home() { return *home_; }
  ui::NavigationController& nav() { return *nav_; }

  // The tabs of the centre container.
  const std::vector<ui::ViewControllerPtr>& tabs() { return home_->hmSegmentedControlViewController()->viewControllers(); }
  const std::vector<std::string>& tabTitles() { return home_->hmSegmentedControlViewController()->titles(); }
  std::vector<std::string> tabNames() {
    std::vector<std::string> out;
    for (const auto& t : tabs()) out.push_back(tabName(t));
    return out;
  }
  static std::string tabName(const ui::ViewControllerPtr& vc) {
    if (dynamic_cast<RemoteShowViewController*>(vc.get())) return "RemoteShowViewController";
    if (dynamic_cast<SocketViewController*>(vc.get())) return "SocketViewController";
    if (dynamic_cast<MVManagerViewController*>(vc.get())) return "MVManagerViewController";
    return vc->storyboardIdentifier();
  }
  std::shared_ptr<RemoteShowViewController> remoteTab() {
    return tabs().empty() ? nullptr : std::dynamic_pointer_cast<RemoteShowViewController>(tabs().front());
  }
  // Whether a placeholder screen recorded the operation.
  static bool receivedOp(const ui::ViewControllerPtr& vc, const std::string& op) {
    if (auto* p = dynamic_cast<ui::PlaceholderViewController*>(vc.get())) return p->received(op);
    return false;
  }

  // Posts "showRemoteNotification" as the rest of the application does.
  void showItem(const std::shared_ptr<MVBaseRemote>& item) {
    platform::NotificationCenter::defaultCenter().post(RemoteHomeViewController::kShowRemoteNotification, {},
                                                       {{"remote", std::any(item)}});
  }
  void postTitle(const std::string& type, const std::optional<std::string>& title) {
    std::map<std::string, std::any> info{{"type", std::any(type)}};
    if (title) info["title"] = std::any(*title);
    platform::NotificationCenter::defaultCenter().post(RemoteHomeViewController::kUpdateTitleNotification, {}, info);
  }
  void postPush(const Json& payload) {
    platform::NotificationCenter::defaultCenter().post(RemoteHomeViewController::kPushMessageNotification, {},
                                                       {{"data", std::any(payload)}});
  }

  // ---- the store, with real records in the real file
  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
  Date now() { return clock_->now(); }
  // Moves the process clock (dates and times of day), not the main queue.
  void passTime(std::chrono::milliseconds delta) { clock_->advance(delta); }

  // A remote of the machine type saved with its machine and linked to the
  // current scene.
  std::shared_ptr<MVRemote> addRemote(const std::string& id, int32_t machineType) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = "remote " + id;
    remote->_machine_id = "machine-" + id;
    remote->_lastUseTime = "2015-06-01 10:00:00";
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = machineType;
    machine->_brand_number = "BR-" + id;
    remote->setMachine(machine);
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    EXPECT_TRUE(store()->addRemoteToScene(remote, store()->curScene())) << id;
    return remote;
  }
  // A set-top box of the current scene.
  std::shared_ptr<MVOttRemote> addBox(const std::string& mac, const std::string& name) {
    auto box = std::make_shared<MVOttRemote>();
    box->_mac = mac;
    box->_name = name;
    EXPECT_TRUE(store()->addWifiRemote(box, store()->curScene())) << mac;
    return box;
  }
  static std::shared_ptr<MVWiFiSocketOutlet> socket(const std::string& mac) {
    auto s = std::make_shared<MVWiFiSocketOutlet>();
    s->_mac = mac;
    s->_name = "socket " + mac;
    return s;
  }
  static std::shared_ptr<MVManager> hub(const std::string& name) {
    auto h = std::make_shared<MVManager>();
    h->_groupId = 7;
    h->_name = name;
    return h;
  }

  // Makes an emitter whose connection the test sets the sender's current one.
  void setConnected(bool connected) {
    emitter_->setConnected(connected);
    store()->irSender()->setDevice(emitter_);
  }

  std::optional<std::string> lastUseRemoteId() {
    auto v = defaults().objectForKey(RemoteHomeViewController::kLastUseRemoteIdKey);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  }
  // The user defaults as a new process would read them.
  Json storedDefaults() const { return platform::UserDefaults(documents().string()).dictionaryRepresentation(); }

  std::shared_ptr<platform::SettableClock> clock_ =
      std::make_shared<platform::SettableClock>(platform::defaultVirtualStart());
  std::shared_ptr<testing_support::ScriptedBoxTransport> boxTransport_ =
      std::make_shared<testing_support::ScriptedBoxTransport>();
  std::shared_ptr<RemoteHomeViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<FakeNoticeSeam> seam_ = std::make_shared<FakeNoticeSeam>();
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ =
      std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<fakes::ScriptedEmitter> emitter_ = std::make_shared<fakes::ScriptedEmitter>();

 private:
  bool copyShipped(const std::string& name) {
    auto source = testing_support::shippedDatabase(name);
    if (!source) return false;
    std::error_code ec;
    std::filesystem::copy_file(*source, documents() / (name + ".db"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }
};

}  // namespace home_test
