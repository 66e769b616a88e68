// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include <algorithm>
#include <any>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/PeerOrders.h"
#include "app/StartUp.h"
#include "app/screens/RemoteHomeViewController.h"
#include "net/MVWebService.h"
#include "remote/screens/LayoutViewController.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/Analytics.h"
#include "platform/CrashReporter.h"
#include "platform/DataFolderNotice.h"
#include "platform/DeviceProfile.h"
#include "platform/LaunchTimes.h"
#include "platform/MainQueue.h"
#include "platform/MessagingDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "platform/PushService.h"
#include "platform/RatingPrompt.h"
#include "platform/ShareService.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "store/MVDataManager.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/Image.h"
#include "ui/kit/Storyboard.h"

namespace {

// Emitter type of the Bluetooth accessory.
constexpr int64_t kAccessoryDeviceType = 3;
// An absent "Volume" stands for full volume.
constexpr int64_t kDefaultVolume = 100;

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

std::string text(std::string_view value) { return std::string(value); }

int64_t storedVolume() {
  auto& d = defaults();
  return d.objectForKey("Volume") ? d.integerForKey("Volume") : kDefaultVolume;
}

void post(const std::string& name, std::map<std::string, std::any> userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, {}, std::move(userInfo));
}

// Closes the current emitter when it is the Bluetooth accessory.
void closeAccessory() {
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  auto device = store->device();
  if (device && device->deviceType() == kAccessoryDeviceType) device->close();
}

// A data-folder notice in front of the window, from any thread.
void showDataFolderNotice(const std::string& text) {
  auto show = [text] {
    ui::AlertView::create(platform::localized("Prompt"), text, nullptr, platform::localized("OK"), {})->show();
  };
  auto& queue = platform::mainQueue();
  if (queue.isMainThread()) show();
  else queue.async(show);
}

// The keys of `keys` that are the user's changes (defined with the names below).
std::vector<std::string> usersKeys(const std::vector<std::string>& keys);

}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
  if (observing_) platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (gridMenu) gridMenu->dismissAnimated(false);
  if (window) {
    window->setRootViewController(nullptr);
    window->hide();
  }
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::sharedApplication().delegate());
}

void AppDelegate::styleNavigationBar(ui::NavigationBar& bar) {
  bar.setBackgroundColor(ui::Color::blackColor());
  if (platform::deviceProfile().compareLevel("7.0") >= 0) bar.setTintColor(ui::Color::whiteColor());
  bar.setTitleColor(ui::Color::whiteColor());
}

std::shared_ptr<ui::NavigationController> AppDelegate::makeNavigationController(ui::ViewControllerPtr root) {
  auto stack = ui::make<ui::NavigationController>(std::move(root));
  styleNavigationBar(*stack->navigationBar());
  return stack;
}

// ------------------------------------------------------------ launch

bool AppDelegate::didFinishLaunching(const Json& options) {
  namespace times = platform::launch_times;
  // What came before the launch: the framework's start.
  times::addRest("qt");
  try {
    // 1. Crash reporting first, so the rest of the launch is covered.
    platform::crashReporter()->start();
    // 2. The databases are in place and upgraded before anything opens them.
    startup::CopyDataReport databases;
    {
      times::Phase phase("databases");
      databases = startup::copyData();
      // The message store is looked at with the databases: a fault of it is
      // said with theirs.
      MVIMDataManager::sharedManager();
    }
    // 3. First-launch defaults and the data manager's languages. The intro
    // shows the first time; its key is written with the first launch's
    // values, before the intro shows, so a later launch never shows it
    // again. Settings that cannot be read are no first launch: no intro.
    const bool introDue = !defaults().isUnread() && !defaults().boolForKey("hasShowLeadPageOnce");
    {
      times::Phase phase("store");
      startup::configApp(introDue ? Json{{"hasShowLeadPageOnce", true}} : Json::object());
    }
    // 4. The rating prompt's settings (the launch is counted below);
    // analytics and sharing once the first frame is drawn.
    configRatingPrompt();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    ui::afterFirstFrame([weak] {
      if (auto self = weak.lock()) self->config3party();
    });
    // 5.
    auto store = MVDataManager::sharedManager();

    // 6. The one window.
    window = ui::make<ui::Window>();
    window->makeKeyAndVisible();

    // 7. The intro the first time (its key written above), the home screen
    // afterwards; settings that cannot be read show the home screen, and
    // the window says why the user's settings are missing.
    const bool settingsUnread = defaults().isUnread();
    ui::ViewControllerPtr root = introDue ? ui::Storyboard::make("LeadViewController")
                                          : ui::Storyboard::instantiate("remote", "remote_home");

    // 8. The single navigation stack, and 9. its bar: a black bar with
    // white buttons and title.
    navigationController = makeNavigationController(root);
    auto& app = ui::Application::sharedApplication();
    app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    navigationController->setInteractivePopGestureEnabled(false);
    window->setRootViewController(navigationController);
    if (settingsUnread) sayUnreadSettings();
    else saySettingsSetAside();
    sayHeldSettingsSetAside();
    // A problem of the data folder met so far (and any met later) is said
    // once in the window.
    DataFolderNotice::setPresenter(showDataFolderNotice);
    startup::tellDataFolderProblems(databases);

    // 10. The status bar starts in the store's orientation; upside down also
    // limits the share sheet to that orientation.
    const int64_t orientation = store ? store->orientation() : 1;
    if (orientation == 2) platform::shareService()->setSupportedOrientations(ui::orientation_mask::PortraitUpsideDown);
    app.setStatusBarOrientation(orientation == 2 ? ui::InterfaceOrientation::PortraitUpsideDown
                                                 : ui::InterfaceOrientation::Portrait);

    // 11. The dongle plugged in or out, the accessory dropped.
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, kDongleAvailabilityNotification, [weak](const platform::Notification&) {
      if (auto self = weak.lock()) self->routeChangeNotification();
    });
    centre.addObserver(this, kCurrentDeviceDisconnectedNotification, [weak](const platform::Notification&) {
      if (auto self = weak.lock()) self->currentDeviceDisconectedNotification();
    });
    observing_ = true;

    // 12. Messaging events reach the messaging facade whatever is on screen.
    platform::MessagingDevice::shared().setDelegate(MVYuntxIMHelper::sharedInstance());

    // 13.
    setupUMessage(options);

    // 14. A push message that started the application.
    if (options.is_object()) {
      auto it = options.find(kLaunchOptionsRemoteNotificationKey);
      if (it != options.end()) didReceiveRemoteNotification(*it);
    }

    // 15.
    platform::ratingPrompt()->appLaunched(true);
  } catch (...) {
    // Nothing of the launch stops it.
  }
  // 16.
  return true;
}

void AppDelegate::sayUnreadSettings() {
  // Changes are held aside in the data folder until the settings can be
  // read; a folder that takes nothing holds none, and the notice promises
  // none.
  const bool holds = platform::folderState(defaults().folder()) == platform::FolderState::writable;
  DataFolderNotice::report(holds ? DataFolderProblem::settingsUnreadable : DataFolderProblem::settingsUnreadableNotHeld,
                           defaults().filePath());
}

void AppDelegate::saySettingsSetAside() {
  const std::string aside = defaults().setAsideAs();
  if (!aside.empty()) DataFolderNotice::report(DataFolderProblem::settingsSetAside, aside);
}

void AppDelegate::sayHeldSettingsSetAside() {
  const platform::UserDefaults::HeldAside held = defaults().heldSetAside();
  if (held.asideAs.empty()) return;
  // What it held, as far as it can be read.
  const std::vector<std::string> keys = usersKeys(held.keys);
  const std::string names =
      keys.empty() ? platform::localized(platform::textKey("Settings_HeldUnknown")) : namesOfSettings(keys);
  DataFolderNotice::report(DataFolderProblem::heldSettingsSetAside, {names, held.asideAs});
}

void AppDelegate::config3party() {
  try {
    auto analytics = platform::analytics();
    platform::AnalyticsStartConfig first;
    first.appKey = text(project::kAnalyticsAppKey);
    first.reportPolicy = 1;
    first.channel = text(project::kAnalyticsChannel);
    analytics->startFirstService(first);

    auto share = platform::shareService();
    share->setAppKey(text(project::kAnalyticsAppKey));
    auto store = MVDataManager::sharedManager();
    const std::string storeUrl = startup::getAppStoreUrl(store ? store->uiCurLang : 0);
    share->setWeChat({text(project::kWeChatAppId), text(project::kWeChatAppSecret), storeUrl});
    share->setQQ({text(project::kQQAppId), text(project::kQQAppKey), storeUrl, true});
    share->setHideUninstalledPlatforms(false);

    platform::AnalyticsStartConfig second;
    second.appKey = text(project::kSecondAnalyticsAppId);
    second.channel = text(project::kSecondAnalyticsChannel);
    second.exceptionReporting = true;
    analytics->startSecondService(second);
  } catch (...) {
  }
}

void AppDelegate::configRatingPrompt() {
  try {
    platform::RatingPromptConfig rating;
    rating.debug = false;
    rating.appId = text(project::kStoreAppId);
    rating.daysUntilPrompt = 10.0;
    rating.usesUntilPrompt = 10;
    rating.significantEventsUntilPrompt = -1;
    rating.timeBeforeReminding = 3.0;
    rating.remindButtonTitle = platform::localized("Remind me later");
    rating.rateButtonTitle = platform::localized("No, Thanks");
    rating.cancelButtonTitle = platform::localized("Supports five-star home");
    platform::ratingPrompt()->configure(rating);
  } catch (...) {
  }
}

void AppDelegate::setupUMessage(const Json& options) {
  try {
    auto push = platform::pushService();
    push->start(text(project::kPushAppKey), options);
    const bool throughSettings = platform::deviceProfile().compareLevel("8.0") >= 0;
    push->registerForRemoteNotifications(platform::kRemoteNotificationTypesAll, throughSettings);
    push->setLogEnabled(false);
    push->setAutoAlert(false);
  } catch (...) {
  }
}

int AppDelegate::supportedInterfaceOrientationsForWindow(const ui::Window* /*window*/) const {
  return ui::orientation_mask::Portrait | ui::orientation_mask::PortraitUpsideDown;
}

// ------------------------------------------------------------ lifecycle

void AppDelegate::willEnterForeground() {
  try {
    auto store = MVDataManager::sharedManager();
    if (store) store->addWifiInfo();
    post(kUpdateConnectWiFiInfoNotification);
    post(kUpdateStandardRemoteConnectedNotification);
    // The dongle gets its volume back (another application may have changed it).
    if (store) {
      auto dongle = std::dynamic_pointer_cast<MVAudioIrDevice>(store->device());
      if (dongle && dongle->isConnected()) dongle->setDeviceVolume(static_cast<int32_t>(storedVolume()));
    }
    platform::ratingPrompt()->appEnteredForeground(true);
  } catch (...) {
  }
}

void AppDelegate::didBecomeActive() {
  try {
    post(kUpdateStandardRemoteConnectedNotification);
    platform::shareService()->applicationDidBecomeActive();
  } catch (...) {
  }
}

void AppDelegate::willResignActive() {
  try {
    closeAccessory();
  } catch (...) {
  }
}

namespace {

// What the user calls each setting, for a notice that names settings; a key
// not listed is one of the other settings. A key of no name is the
// application's own bookkeeping, never a change of the user's: what it
// remembers for itself (the remote last shown, notices already shown, the
// first launch, the last download of the forecasts).
struct SettingName {
  std::vector<const char*> keys;
  const char* name;  // string table key; none for the application's own keys
};

const std::vector<SettingName>& settingNames() {
  static const std::vector<SettingName> names = {
      {{"Language", "AppleLanguages"}, "App Language"},
      {{"Volume"}, "Volume"},
      {{"Interval"}, "Interval"},
      {{"Vibrate"}, "Vibrate"},
      {{"Portrait"}, "Orientation"},
      {{"login", "email", "token", "member_id", "user_id", "im_token"}, "Account"},
      {{"LocalMVWiFiSocketOutletList", "LocalMVWiFiSocketOutletDeviceList", "kMorvekManagerList", "LocalBlueDeviceList",
        "ScanDeviceName", "DeviceType"},
       platform::textKey("Settings_DeviceList")},
      {{RemoteHomeViewController::kLastUseRemoteIdKey, RemoteHomeViewController::kAutoOpenAddRemoteKey,
        RemoteHomeViewController::kNoticeTimeKey, remote::LayoutViewController::kSocketDemoTimeKey,
        MVWebService::kForecastsTimeKey, "hasLaunchedOnce", "hasShowLeadPageOnce"},
       nullptr},
  };
  return names;
}

// The keys of `keys` that are the user's changes.
std::vector<std::string> usersKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> mine;
  for (const std::string& key : keys) {
    const bool own = std::any_of(settingNames().begin(), settingNames().end(), [&key](const SettingName& setting) {
      return !setting.name && std::find(setting.keys.begin(), setting.keys.end(), key) != setting.keys.end();
    });
    if (!own) mine.push_back(key);
  }
  return mine;
}

}  // namespace

// The names of `keys` that are the user's, each once, in the order of
// settingNames(); the application's own keys are left out.
std::string AppDelegate::namesOfSettings(const std::vector<std::string>& keys) {
  std::vector<std::string> names;
  std::vector<bool> named(settingNames().size() + 1, false);
  for (const std::string& key : keys) {
    size_t index = 0;
    while (index < settingNames().size() &&
           std::find(settingNames()[index].keys.begin(), settingNames()[index].keys.end(), key) ==
               settingNames()[index].keys.end())
      ++index;
    named[index] = true;
  }
  for (size_t index = 0; index < settingNames().size(); ++index)
    if (named[index] && settingNames()[index].name) names.push_back(platform::localized(settingNames()[index].name));
  if (named.back()) names.push_back(platform::localized(platform::textKey("Settings_Other")));
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

std::string AppDelegate::settingsNotKeptNotice() {
  auto& d = defaults();
  // Settings that can be read refused each change that was not kept, on its
  // screen: what is left is what the held changes could not keep.
  if (d.synchronize() || !d.isUnread()) return {};
  // Only what the user changed is named: the application's own keys are
  // remembered again next time.
  const std::vector<std::string> keys = usersKeys(d.unsavedKeys());
  if (keys.empty()) return {};
  return platform::format(platform::localized("SettingsNotKeptAtQuit %@"), {namesOfSettings(keys)});
}

bool AppDelegate::holdQuit(std::function<void()> quit) {
  std::string notice;
  try {
    notice = settingsNotKeptNotice();
  } catch (...) {
  }
  if (notice.empty() || !window) return false;
  auto alert = ui::AlertView::create(platform::localized("Prompt"), notice, nullptr, platform::localized("OK"), {});
  // The window closes once the notice has gone.
  alert->setOnButton([quit](ui::AlertView&, int) {
    if (quit) platform::mainQueue().async(quit);
  });
  alert->show();
  return true;
}

void AppDelegate::didEnterBackground() {
  try {
    closeAccessory();
    if (auto store = MVDataManager::sharedManager()) store->close();
    if (!defaults().synchronize()) {
      const std::vector<std::string> keys = usersKeys(defaults().unsavedKeys());
      if (!keys.empty()) std::cerr << "these settings are not kept: " << namesOfSettings(keys) << "\n";
    }
    if (auto sockets = MVWiFiSocketOutletHelper::sharedInstance()) sockets->close();
  } catch (...) {
  }
}

void AppDelegate::willTerminate() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
  // The orders still waiting for their peers end with the run: what they
  // listen on (a socket's read-back connection) takes its subscriptions
  // back before it closes.
  peer_orders::Ledger::shared().endAll();
}

// ------------------------------------------------------------ push

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) {
  try {
    platform::pushService()->registerDeviceToken(token);
  } catch (...) {
  }
}

void AppDelegate::didReceiveRemoteNotification(const Json& payload) {
  try {
    pushUserInfo = payload;
    platform::pushService()->didReceiveRemoteNotification(payload);
    if (ui::Application::sharedApplication().applicationState() != ui::ApplicationState::Active) {
      // Opened from outside (the user tapped the message): act on it at once.
      handlePushMessage();
      return;
    }
    std::string message;
    if (payload.is_object()) {
      auto aps = payload.find("aps");
      if (aps != payload.end() && aps->is_object()) {
        auto alert = aps->find("alert");
        if (alert != aps->end() && alert->is_string()) message = alert->get<std::string>();
      }
    }
    auto alert = ui::AlertView::create(platform::localized("Prompt"), message, shared_from_this(),
                                       platform::localized("Cancel"), {platform::localized("OK")});
    alert->show();
  } catch (...) {
  }
}

void AppDelegate::alertView(ui::AlertView& /*alert*/, int buttonIndex) {
  try {
    platform::pushService()->sendClickReport(pushUserInfo);
    if (buttonIndex == 1) handlePushMessage();
  } catch (...) {
  }
}

void AppDelegate::handlePushMessage() {
  if (pushUserInfo.is_null()) return;
  post(kPushMessageDataNotification, {{"data", std::any(pushUserInfo)}});
}

// ------------------------------------------------------------ URL callbacks

bool AppDelegate::handleOpenURL(const std::string& url) {
  try {
    if (platform::urlScheme(url) == kOwnUrlScheme) return true;
    return platform::shareService()->handleOpenURL(url);
  } catch (...) {
    return false;
  }
}

bool AppDelegate::openURL(const std::string& url, const std::string& /*sourceApplication*/) {
  return handleOpenURL(url);
}

// ------------------------------------------------------------ audio route

void AppDelegate::routeChangeNotification() {
  // Whatever thread posted, the menu is built and the emitter switched on
  // the main queue.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  platform::mainQueue().async([weak] {
    if (auto self = weak.lock()) self->handleRouteChange();
  });
}

void AppDelegate::currentDeviceDisconectedNotification() { routeChangeNotification(); }

void AppDelegate::handleRouteChange() {
  try {
    auto dongle = MVAudioIrDevice::getDevice();
    auto store = MVDataManager::sharedManager();
    if (!dongle || !store) return;
    // The dongle came or went, or the emitter in use dropped: the screens
    // that name or check the emitter in use look again.
    MVIrSender::postEmitterInUse();
    auto current = store->device();
    const bool currentConnected = current && current->isConnected();
    if (dongle->isConnected() && (current == dongle || !currentConnected)) {
      const std::vector<ui::Image> images = {ui::Image::named("smart1.png"), ui::Image::named("smart2.png"),
                                             ui::Image::named("smart3.png"), ui::Image::named("earphone.png")};
      auto menu = ui::make<ui::JSGridMenu>(platform::localized("Please select the device"), images);
      menu->setModal(true);
      const double side = (platform::deviceProfile().width - 40) / 2;
      menu->setItemSize(ui::Size{side, side});
      // A menu still open from an earlier event gives way to the new one.
      if (gridMenu && gridMenu->window()) gridMenu->dismissAnimated(false);
      gridMenu = menu;
      std::weak_ptr<AppDelegate> weak = weak_from_this();
      menu->setOnEscape([weak] {
        if (auto self = weak.lock()) self->useDongleAsStored();
      });
      menu->showWithSelectedMenuItemBlock([weak](int index) {
        if (index >= 0 && index <= 2) platform::analytics()->event(kDongleChosenEvent, "");
        if (auto self = weak.lock()) self->handlePlugDeviceWithSelectedIndex(index);
      });
    } else if (!currentConnected) {
      if (gridMenu) gridMenu->dismissAnimated(true);
      store->isEarphone = false;
      postTitle();
    }
    // Otherwise another emitter is connected and current: nothing changes.
  } catch (...) {
  }
}

void AppDelegate::useDongleAsStored() {
  try {
    auto store = MVDataManager::sharedManager();
    auto dongle = MVAudioIrDevice::getDevice();
    if (!store || !dongle || !dongle->isConnected()) return;
    store->isEarphone = false;
    MVIrSender::applyStoredDongleSettings(*dongle);
    if (auto sender = store->irSender()) sender->useAudioIrDevice();
    postTitle();
  } catch (...) {
  }
}

void AppDelegate::postTitle() {
  std::string title;
  if (auto store = MVDataManager::sharedManager()) {
    if (auto remote = store->curRemote()) title = remote->localeName();
  }
  post(kUpdateTitleNotification, {{"type", std::any(std::string("remote"))}, {"title", std::any(title)}});
}

void AppDelegate::handlePlugDeviceWithSelectedIndex(int index) {
  try {
    auto store = MVDataManager::sharedManager();
    if (!store) return;
    std::shared_ptr<MVAudioIrDevice> dongle;
    if (auto sender = store->irSender()) {
      sender->useAudioIrDevice();
      dongle = std::dynamic_pointer_cast<MVAudioIrDevice>(sender->device());
    }
    store->isEarphone = false;
    auto choose = [&](int64_t kind, int32_t volume) {
      if (dongle) {
        dongle->setWexoType(kind);
        dongle->setDeviceVolume(volume);
      }
      // In effect for this run either way; a choice the next start would not
      // find is said.
      if (!store->storeSettingValues({{"Volume", volume}, {"DeviceType", kind}}))
        MVDataManager::showToast(store->lastWriteFaultText(), nullptr);
      // The dongle in use has its kind now: the screens that name it (by its
      // kind) look again.
      MVIrSender::postEmitterInUse();
      postTitle();
    };
    switch (index) {
      case 0:
      case 1:
        choose(0, 100);
        break;
      case 2:
        choose(1, 80);
        break;
      case 3:
        // A plain earphone: nothing is sent until a dongle kind is chosen.
        store->isEarphone = true;
        break;
      default:
        break;
    }
  } catch (...) {
  }
}
