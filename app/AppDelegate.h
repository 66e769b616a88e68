// SPDX-License-Identifier: GPL-3.0-or-later
// The application delegate: the launch (databases, first-launch defaults,
// outside services, the one window with the single navigation stack, bar
// appearance, orientation, the emitter observers, push registration), the
// lifecycle events, push messages, URL callbacks and the audio-route menu
// that asks which kind of dongle (or a plain earphone) was plugged in.
#pragma once

#include <memory>
#include <string>

#include "platform/Types.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Window.h"
#include "ui/widgets/JSGridMenu.h"

class AppDelegate : public ui::ApplicationDelegate,
                    public ui::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The key of a push payload in the launch options.
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
  // Notifications posted.
  static constexpr const char* kUpdateConnectWiFiInfoNotification = "UpdateConnectWiFiInfo";
  static constexpr const char* kUpdateStandardRemoteConnectedNotification = "UpdateStandardRemoteConnected";
  static constexpr const char* kPushMessageDataNotification = "kOnReceiveRemotePushMessageDataNotification";
  static constexpr const char* kUpdateTitleNotification = "updateTitleNotification";
  // Notifications observed from the launch until termination.
  static constexpr const char* kDongleAvailabilityNotification = "kMVInfraredDeviceAvailabilityChangedNotification";
  static constexpr const char* kCurrentDeviceDisconnectedNotification = "kCurrentDeviceDisconectedNotification";
  // The analytics event of a dongle kind chosen in the audio-route menu.
  static constexpr const char* kDongleChosenEvent = "音频驱动激活";
  // A URL of this scheme is the application's own and is only accepted.
  static constexpr const char* kOwnUrlScheme = "wexo";

  AppDelegate();
  ~AppDelegate() override;

  // The delegate of the running application, or nullptr.
  static std::shared_ptr<AppDelegate> shared();
  // The look of the stack's bar, on which every screen's bar items show: a
  // black bar with a white title (and white buttons from system level 7).
  static void styleNavigationBar(ui::NavigationBar& bar);
  // A navigation stack of the application holding `root`, its bar styled as
  // above. Every stack the application builds is made here, so none shows an
  // unstyled bar.
  static std::shared_ptr<ui::NavigationController> makeNavigationController(ui::ViewControllerPtr root);

  // ---- fields
  // The one window of the application, of the main screen's size.
  std::shared_ptr<ui::Window> window;
  // The single navigation stack; every screen is pushed on it.
  std::shared_ptr<ui::NavigationController> navigationController;
  // The audio-route menu last shown (kept after it closes).
  std::shared_ptr<ui::JSGridMenu> gridMenu;
  // The last push payload received (null before the first); never cleared.
  Json pushUserInfo;

  // ---- launch
  // Runs the launch in its fixed order and answers YES; what the first
  // frame does not need (analytics and sharing) follows that frame.
  bool didFinishLaunching(const Json& options) override;
  // Says in the window that the user defaults cannot be read (at the launch
  // that finds them so), as one more notice of the data folder.
  void sayUnreadSettings();
  // Says where a damaged settings file found at the start was moved to.
  void saySettingsSetAside();
  // A held changes' file that was not laid over the settings (damaged, or
  // older than them): said in the window with what it held.
  void sayHeldSettingsSetAside();
  // Starts the analytics services and registers the share handlers.
  void config3party();
  // The rating prompt's settings.
  void configRatingPrompt();
  // Starts the push service with the launch options and registers for the
  // alert, badge and sound types.
  void setupUMessage(const Json& options);
  // Portrait and upside-down portrait, for every window.
  int supportedInterfaceOrientationsForWindow(const ui::Window* window) const;

  // ---- lifecycle
  void willEnterForeground() override;
  void didBecomeActive() override;
  void willResignActive() override;
  void didEnterBackground() override;
  void willTerminate() override;
  // The settings are written once more; changes the next start would not
  // read back (the settings cannot be read and even the held changes could
  // not be written) are said in the window, and the quit goes on once the
  // notice is answered.
  bool holdQuit(std::function<void()> quit) override;
  // That notice, naming what is not kept; empty when everything is kept.
  static std::string settingsNotKeptNotice();
  // What the user calls the settings of `keys` (the application's own keys
  // left out), joined by commas.
  static std::string namesOfSettings(const std::vector<std::string>& keys);
  void didReceiveMemoryWarning() {}

  // ---- push
  void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token);
  void didFailToRegisterForRemoteNotifications(const std::string& /*error*/) {}
  void didReceiveLocalNotification(const Json& /*notification*/) {}
  void didReceiveRemoteNotification(const Json& payload) override;
  // The push alert's buttons: 0 "Cancel", 1 "OK".
  void alertView(ui::AlertView& alert, int buttonIndex) override;
  // Hands pushUserInfo to the home screen.
  void handlePushMessage();

  // ---- URL callbacks
  bool handleOpenURL(const std::string& url);
  bool openURL(const std::string& url, const std::string& sourceApplication) override;

  // ---- the audio-route menu
  // Both notifications lead here; the work runs later on the main queue.
  void routeChangeNotification();
  void currentDeviceDisconectedNotification();
  // The menu's choice: 0 and 1 dongle kind 0 at volume 100, 2 kind 1 at
  // volume 80, 3 earphone mode; every index makes the dongle the emitter.
  void handlePlugDeviceWithSelectedIndex(int index);
  // Escape on the menu: the plugged-in dongle becomes the emitter with the
  // kind and volume stored (as at start), earphone mode off; no setting is
  // written and no kind counts as chosen.
  void useDongleAsStored();

 private:
  void handleRouteChange();
  void postTitle();
  bool observing_ = false;
};
