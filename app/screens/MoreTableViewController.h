// SPDX-License-Identifier: GPL-3.0-or-later
// The settings menu ("more" of the storyboard "more"): four sections of
// twelve rows (the account, the cloud sync, feedback, the accessory manager,
// the family and the gold-coin rewards; the
// dongle kind, the advanced settings and the orientation; the version and the
// interface language; the help), each with its detail read from the user
// defaults or the data manager whenever the table is drawn, and a scan
// button in the navigation bar.
//
// Choosing a row pushes its screen on the navigation stack (the account rows
// go to the login screen while nobody is logged in), or acts in place: the
// "Device Selection" dialog makes the audio-jack dongle the emitter with the
// kind chosen; the Orientation row turns "Portrait" over; the language sheet
// stores the interface language of the next start. Every write to the user
// defaults is synchronised at once. The menu keeps no settings of its own
// and reloads every time it comes on screen.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MoreTableViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "more_cell";
  // The rows by item number, in table order.
  enum Item {
    kAccount = 0,
    kConfigSync = 1,
    kFeedback = 2,
    kStandardRemote = 3,
    kFamily = 4,
    kRewards = 5,
    kDevice = 6,
    kAdvancedSettings = 7,
    kOrientation = 8,
    kVersion = 9,
    kAppLanguage = 10,
    kFaq = 11,
  };
  static constexpr int kItemCount = 12;
  // The dongle kinds of "DeviceType" the dialog offers.
  static constexpr int kSmartWexo = 0;
  static constexpr int kSuperWexo = 2;
  // The kind the audio-route menu's third picture stores.
  static constexpr int kMobileWexo = 1;
  // The volume "Device Selection" gives the dongle (the stored "Volume" stays).
  static constexpr int kDeviceSelectionVolume = 80;
  // Below this platform level the dialog is the older alert with a delegate.
  static constexpr const char* kAlertActionsLevel = "8.0";
  static constexpr double kToastSeconds = 2;

  MoreTableViewController();
  ~MoreTableViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // Built once when the view loads (string-table keys, shown translated).
  const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
  const std::vector<std::string>& itemTitles() const { return itemTitles_; }
  static ui::IndexPath indexPathForItem(int item);
  // The item of a row, or -1.
  static int itemAt(ui::IndexPath indexPath);
  // The detail text of an item as the table draws it now.
  std::string detailForItem(int item) const;

  // ---- what the user does
  void didSelectItem(int item);
  void scanCodeAction();
  // The dialog; a choice goes to chooseDeviceType, the older form's answers
  // to answerOlderDeviceSelection.
  void showDeviceSelection();
  void chooseDeviceType(int kind);
  void answerOlderDeviceSelection(int buttonIndex);
  void toggleOrientation();
  void showLanguageSheet();
  void chooseLanguage(int index);

 private:
  class Source;
  void push(const ui::ViewControllerPtr& screen);
  // The settings of `values` set and written in one write; when they cannot
  // be written they hold their stored values again and why is said (unless
  // `sayRefusal` is false).
  [[nodiscard]] bool keepSetting(const Json& values, bool sayRefusal = true);

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::string> sectionTitles_;
  std::vector<std::string> itemTitles_;
};
