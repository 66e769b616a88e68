// SPDX-License-Identifier: GPL-3.0-or-later
// The home screen ("remote_home" of the storyboard "remote"): one item of the
// current scene's remote list at a time. The left drawer holds the remote
// list, the centre a tab container whose tabs follow the kind of the shown
// item (a remote, a set-top box, a smart socket, a home hub or nothing). The
// screen's own 44-point bar shows the item's name or the emitter state, the
// scene's name while the drawer is open, and the bar buttons. It remembers
// the last item across launches, opens the add-remote screen once in the life
// of the installation, shows a notice banner at each switch, loads notices at
// most once per UTC day and carries out the actions of push messages.
//
// Every control carries an identifier equal to its accessor's name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/MVBaseRemote.h"
#include "platform/Types.h"
#include "remote/screens/LayoutViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/DrawerController.h"
#include "ui/kit/Label.h"
#include "ui/kit/MarqueeLabel.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/HMSegmentedControlViewController.h"

class MVPopupDemoView;
class RemoteListViewController;

class RemoteHomeViewController : public ui::ViewController {
 public:
  // Names of the notifications the screen observes and posts.
  static constexpr const char* kPushMessageNotification = "kOnReceiveRemotePushMessageDataNotification";
  static constexpr const char* kUpdateTitleNotification = "updateTitleNotification";
  static constexpr const char* kShowRemoteNotification = "showRemoteNotification";
  // User-default keys.
  // The remote last shown: the remote screen writes it when it saves a copy.
  static constexpr const char* kLastUseRemoteIdKey = remote::LayoutViewController::kLastUseRemoteKey;
  static constexpr const char* kAutoOpenAddRemoteKey = "autoOpenAddRemote";
  static constexpr const char* kNoticeTimeKey = "dovav_notice_message_time";
  // Loads the notices unless they were loaded on this UTC day; the day is
  // stored whatever the outcome (the intro pages load them too).
  static void loadNoticesWhenDue();
  // Bar images.
  static constexpr const char* kMenuImage = "img_menu.png";
  static constexpr const char* kBackImage = "img_left.png";
  static constexpr const char* kMenuSmallImage = "img_menu_small.png";
  static constexpr const char* kSocketMenuImage = "img_wifiplug_sync.png";
  // The notice type shown as the home banner.
  static constexpr int32_t kBannerNoticeType = 5;
  // Delays on the main queue.
  static constexpr int64_t kPushActionDelayMs = 1000;
  static constexpr int64_t kPadRepeatDelayMs = 5;
  static constexpr double kBarHeight = 44;
  // The title's font, shrunk down to the smallest before the title scrolls.
  static constexpr double kTitleFontSize = 17;
  static constexpr double kSmallestTitleFontSize = 13;


  RemoteHomeViewController();
  ~RemoteHomeViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- operations
  // Builds the drawer (remote list on the left, tab container in the centre).
  void setup();
  // Picks the item to show at start (by "lastUseRemoteID"; the first of the
  // list when the key is missing or names no item of the current scene),
  // shows it and opens the add-remote screen once.
  void showLastUsedRemote();
  // Shows an item (nullptr: the remote tab with its add prompt) and rebuilds
  // the tabs.
  void showRemote(std::shared_ptr<MVBaseRemote> remote);
  void updateTitle();
  // The bar for the drawer's state: open or anything else.
  void setMyToolbarItem();
  // Shows one cached banner notice, when there is one.
  void showNoticeMessage();

  // ---- notification handlers
  void onReceiveRemotePushMessage(const Json& payload);
  void updateTitleNotification(const std::optional<std::string>& type, const std::optional<std::string>& title);
  void showRemoteNotification(std::shared_ptr<MVBaseRemote> remote);
  void insertAudioHandler();

  // ---- bar actions
  void toggleDrawer();
  void scenesAction();
  void editMenuAction();
  void loginAction();
  void scanCodeAction();
  void helpAction();

  // ---- state
  std::shared_ptr<MVBaseRemote> remote() const { return remote_; }
  std::shared_ptr<ui::DrawerController> drawerController() const { return drawerController_; }
  std::shared_ptr<ui::HMSegmentedControlViewController> hmSegmentedControlViewController() const {
    return hmSegmentedControlViewController_;
  }
  std::shared_ptr<ui::ViewController> remoteListViewController() const { return remoteList_; }
  std::shared_ptr<MVPopupDemoView> demoView() const { return demoView_; }

  // ---- the scene's controls (valid once the view is loaded)
  ui::ViewPtr barView() const { return barView_; }
  ui::ViewPtr contentView() const { return contentView_; }
  std::shared_ptr<ui::MarqueeLabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Label> sceneLabel() const { return sceneLabel_; }
  ui::ButtonPtr leftBarButton() const { return leftBarButton_; }
  ui::ButtonPtr menuBtn() const { return menuBtn_; }
  ui::ButtonPtr scenesBtn() const { return scenesBtn_; }
  ui::ButtonPtr scanButton() const { return scanButton_; }
  ui::ButtonPtr helpBtn() const { return helpBtn_; }
  ui::ButtonPtr settingsButton() const { return settingsButton_; }
  // The image names now on the drawer button and the menu button.
  const std::string& leftBarButtonImageName() const { return leftImageName_; }
  const std::string& menuBtnImageName() const { return menuImageName_; }

 private:
  void layoutBar();
  void setLeftBarImage(const std::string& name);
  void setMenuImage(const std::string& name);
  // The menu button is live while the shown tab has a menu to show.
  void updateMenuButton();
  void setTitleText(const std::string& text, bool red);
  void fitTitleFont();

  void openAddRemoteOnce();
  void pushScreen(const ui::ViewControllerPtr& controller);
  void subscribe();
  std::string sceneStoryboard() const;

  std::shared_ptr<ui::DrawerController> drawerController_;
  std::shared_ptr<ui::HMSegmentedControlViewController> hmSegmentedControlViewController_;
  std::shared_ptr<ui::ViewController> remoteList_;
  std::shared_ptr<MVBaseRemote> remote_;
  std::shared_ptr<MVPopupDemoView> demoView_;

  ui::ViewPtr barView_;
  ui::ViewPtr contentView_;
  std::shared_ptr<ui::MarqueeLabel> titleLabel_;
  std::shared_ptr<ui::Label> sceneLabel_;
  ui::ButtonPtr leftBarButton_;
  ui::ButtonPtr menuBtn_;
  ui::ButtonPtr scenesBtn_;
  ui::ButtonPtr scanButton_;
  ui::ButtonPtr helpBtn_;
  ui::ButtonPtr settingsButton_;
  std::string leftImageName_;
  std::string menuImageName_;
  bool subscribed_ = false;
  // How many items the list held when another screen covered home.
  std::optional<size_t> itemsWhenLeft_;
};
