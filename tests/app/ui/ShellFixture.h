// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the application-delegate tests: the UI test kit's stage
// (virtual clock, temporary Documents, phone profile), the simulated audio
// platform installed before the dongle is made, the shell's screens
// registered, the recording fakes of the outside services writing into one
// ordered log (with the notifications posted), and helpers to launch, end and relaunch the
// application on the same Documents folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrDevice.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "fakes/ServiceFakes.h"
#include "model/MVBaseRemote.h"
#include "model/MVRemote.h"
#include "model/MVMachine.h"
#include "model/MVIrKey.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/DataFolderNotice.h"
#include "platform/MessagingDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/RatingPrompt.h"
#include "platform/ShareService.h"
#include "platform/SimAudio.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "store/MVDataManager.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace shell_test {

using Log = std::shared_ptr<fakes::ServiceOrderLog>;

// Notes each start in the services' log ("crash.start"), with whether
// "iquendar.db" was already in Documents at that moment.
class SpyCrashReporter final : public platform::CrashReporter {
 public:
  SpyCrashReporter(Log log, std::filesystem::path documents) : log_(std::move(log)), documents_(std::move(documents)) {}
  bool start() override {
    std::error_code ec;
    databasePresentAtStart = std::filesystem::exists(documents_ / "iquendar.db", ec);
    log_->add("crash.start");
    return false;
  }
  bool isAvailable() const override { return false; }
  std::optional<bool> databasePresentAtStart;

 private:
  Log log_;
  std::filesystem::path documents_;
};

// An emitter that is not the dongle: the Bluetooth accessory (type 3) or a
// smart socket (type 4).
class FakeEmitter final : public MVIrDevice {
 public:
  explicit FakeEmitter(int64_t type, bool connected = true) : type_(type), connected_(connected) {}
  int sendIR(int32_t, const Bytes&, MVIrCompletion) override { return connected_ ? kOk : kNoDevice; }
  int learnIR(int32_t, MVIrCompletion) override { return kNoDevice; }
  void cancel() override {}
  void close() override {
    ++closes;
    connected_ = false;
  }
  int64_t deviceType() const override { return type_; }
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return connected_; }
  int closes = 0;

 private:
  int64_t type_;
  bool connected_;
};

// An item of the remote list with a fixed name.
class NamedItem final : public MVBaseRemote {
 public:
  explicit NamedItem(std::string name) : _name(std::move(name)) {}
  std::string localeName() override { return _name.value_or(""); }
  MV_BASE_REMOTE_ACCESSORS

 private:
  int32_t _category = 0;
  std::optional<std::string> _id;
  std::optional<std::string> _name;
};

class ShellTest : public ui::test::AppHarness {
 public:
  ShellTest() {
    platform::setCurrentClock(loop().clock());
    audio_ = std::make_shared<platform::SimAudio>();
    platform::setAudioPlatform(audio_);
    resetProcessState();
    platform::setAnalytics(analytics_);
    installServices();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "", [this](const platform::Notification& n) { log_->add("post:" + n.name); });
    registerShellScreens();
  }

  ~ShellTest() override {
    dropDelegate();
    resetProcessState();
    platform::setAnalytics(nullptr);
    platform::setCrashReporter(nullptr);
    platform::setPushService(nullptr);
    platform::setRatingPrompt(nullptr);
    platform::setShareService(nullptr);
    platform::setAudioPlatform(nullptr);
    platform::setCurrentClock(nullptr);
  }

  // ---- the application
  // A new delegate made the application's; the launch runs (the application
  // then becomes active) and the screen settles.
  std::shared_ptr<AppDelegate> launch(const Json& options = Json::object()) {
    makeDelegate();
    ui::Application::sharedApplication().simulateLaunch(options);
    settle();
    return delegate_;
  }

  // A new delegate made the application's, not launched yet.
  std::shared_ptr<AppDelegate> makeDelegate() {
    delegate_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate_);
    return delegate_;
  }

  // The process ends as closing the window ends it (resign, background,
  // terminate); the next launch reads what reached the files.
  void endProcess() {
    auto& app = ui::Application::sharedApplication();
    app.simulateWillResignActive();
    app.simulateDidEnterBackground();
    app.simulateWillTerminate();
    settle();
    dropDelegate();
    resetProcessState();
    platform::UserDefaults::resetForTesting(documents().string());
    installServices();
  }

  AppDelegate& app() { return *delegate_; }
  std::shared_ptr<AppDelegate> delegatePtr() { return delegate_; }
  ui::Window& appWindow() { return *delegate_->window; }

  // The front-most alert of the application's window, or nullptr.
  std::shared_ptr<ui::AlertView> appAlert() {
    if (!delegate_ || !delegate_->window) return nullptr;
    auto all = delegate_->window->overlays();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (auto a = std::dynamic_pointer_cast<ui::AlertView>(*it)) return a;
    return nullptr;
  }
  // The audio-route menu while it is in a window.
  std::shared_ptr<ui::JSGridMenu> shownMenu() {
    if (!delegate_ || !delegate_->gridMenu || !delegate_->gridMenu->window()) return nullptr;
    return delegate_->gridMenu;
  }

  std::vector<std::string> stackOfApp() const {
    std::vector<std::string> out;
    if (!delegate_ || !delegate_->navigationController) return out;
    for (const auto& s : delegate_->navigationController->viewControllers()) {
      if (auto p = std::dynamic_pointer_cast<ui::PlaceholderViewController>(s))
        out.push_back("placeholder:" + p->missingIdentifier());
      else if (!s->storyboardIdentifier().empty())
        out.push_back(s->storyboardIdentifier());
      else
        out.push_back("class");
    }
    return out;
  }

  // ---- the audio jack
  void plugHeadset() { routeChange({"Headphones"}); }
  void unplugHeadset() { routeChange({"Speaker"}); }
  // Plugs in or out and lets the route handler run; a menu it shows is closed.
  void setHeadset(bool pluggedIn) {
    pluggedIn ? plugHeadset() : unplugHeadset();
    settle();
    if (auto menu = shownMenu()) menu->dismissAnimated(false);
  }
  void routeChange(const std::vector<std::string>& ports) {
    audio_->simSession()->setOutputPorts(ports);
    audio_->simSession()->postRouteChange(1);
  }

  // ---- the store
  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  // Makes `emitter` the sender's current emitter.
  void useEmitter(const std::shared_ptr<MVIrDevice>& emitter) { store()->irSender()->setDevice(emitter); }
  // A television remote with the usual keys, stored and linked to the current scene.
  // In the current scene unless another is named.
  void storeTvRemote(const std::string& id, const std::string& name, std::shared_ptr<MVScene> scene = nullptr) {
    auto remote = tvRemote(id, name);
    ASSERT_TRUE(store()->saveCompletedRemote(remote));
    ASSERT_TRUE(store()->addRemoteToScene(remote, scene ? scene : store()->curScene()));
  }
  // A television remote with the usual keys, not stored.
  static std::shared_ptr<MVRemote> tvRemote(const std::string& id, const std::string& name) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = name;
    remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
    remote->_machine_id = "machine-" + id;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = 1;
    remote->setMachine(machine);
    std::vector<std::shared_ptr<MVIrKey>> keys;
    std::vector<int32_t> types{800, 801, 803, 804, 805, 807, 808, 809, 810, 817, 818, 819, 820, 821, 822, 823};
    for (int32_t digit = 0; digit <= 9; ++digit) types.push_back(digit);
    for (const int32_t type : types) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-" + std::to_string(type);
      key->_controller_id = id;
      key->_keyType = type;
      keys.push_back(key);
    }
    remote->setKeys(keys);
    return remote;
  }

  // ---- what reached the files
  // The user defaults as a new process would read them.
  Json storedDefaults() const {
    platform::UserDefaults fresh(documents().string());
    return fresh.dictionaryRepresentation();
  }

  // ---- observations
  std::vector<std::string> log() const { return log_->entries(); }
  void clearLog() { log_->clear(); }
  // The names of the notifications posted since the log was last cleared.
  std::vector<std::string> postsInLog() const {
    std::vector<std::string> out;
    for (const auto& e : log_->entries())
      if (e.rfind("post:", 0) == 0) out.push_back(e.substr(5));
    return out;
  }

  platform::SimAudio& audio() { return *audio_; }
  platform::RecordingAnalytics& analytics() { return *analytics_; }
  SpyCrashReporter& crash() { return *crash_; }
  fakes::FakePushService& push() { return *push_; }
  fakes::FakeRatingPrompt& rating() { return *rating_; }
  fakes::FakeShareService& share() { return *share_; }

 private:
  void installServices() {
    crash_ = std::make_shared<SpyCrashReporter>(log_, documents());
    push_ = std::make_shared<fakes::FakePushService>(log_);
    rating_ = std::make_shared<fakes::FakeRatingPrompt>(log_);
    share_ = std::make_shared<fakes::FakeShareService>(log_);
    platform::setCrashReporter(crash_);
    platform::setPushService(push_);
    platform::setRatingPrompt(rating_);
    platform::setShareService(share_);
  }

  void dropDelegate() {
    if (!delegate_) return;
    ui::Application::sharedApplication().setDelegate(nullptr);
    delegate_.reset();
    loop().runUntilIdle();
  }

  // What lives for the life of a process.
  static void resetProcessState() {
    MVDataManager::resetForTesting();
    DataFolderNotice::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    MVWiFiSocketOutletHelper::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    MVIMDataManager::resetForTesting();
    platform::MessagingDevice::shared().resetForTesting();
  }

  Log log_ = std::make_shared<fakes::ServiceOrderLog>();
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<SpyCrashReporter> crash_;
  std::shared_ptr<fakes::FakePushService> push_;
  std::shared_ptr<fakes::FakeRatingPrompt> rating_;
  std::shared_ptr<fakes::FakeShareService> share_;
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace shell_test
