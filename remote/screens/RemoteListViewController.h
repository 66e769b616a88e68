// SPDX-License-Identifier: GPL-3.0-or-later
// The remote list of the current scene in the home screen's drawer
// ("remote_list" of the storyboard "remote"): the home hubs, one row for the
// smart sockets and the scene's remotes and set-top boxes. The header opens
// the add-remote screen, the footer names the current infrared emitter and
// opens the emitter list. Choosing a row asks the home screen to show it;
// remote rows can be deleted or renamed by a swipe. The list follows the
// store through "updateRemoteList" and "changeScene".
//
// Every control carries an identifier equal to its accessor's name.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/MVManager.h"
#include "model/MVBaseRemote.h"
#include "platform/Types.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class RemoteListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr const char* kUpdateRemoteListNotification = "updateRemoteList";
  static constexpr const char* kChangeSceneNotification = "changeScene";
  static constexpr const char* kShowRemoteNotification = "showRemoteNotification";
  static constexpr const char* kUpdateTitleNotification = "updateTitleNotification";
  static constexpr const char* kPlugCellIdentifier = "plug_cell";
  static constexpr int kPlugImageTag = 101;
  static constexpr int kPlugLabelTag = 102;
  static constexpr double kRowHeight = 54;
  static constexpr int64_t kNoRow = std::numeric_limits<int64_t>::max();
  // The platform level the row actions are compared with.
  static constexpr const char* kPlatformLevel = "9.0";

  RemoteListViewController();
  ~RemoteListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- operations
  // Asks the home screen to show an item (nullptr: nothing).
  void showRemote(std::shared_ptr<MVBaseRemote> item);
  void addRemoteAction();
  void sceneAction();
  // Shows the emitter list over this panel (made once).
  void deviceChanged();
  void changeSceneNotification();
  void updateRemoteListNotification(const std::shared_ptr<MVBaseRemote>& item, bool remoteChanged);
  // Takes the item of a remote row out of the scene and shows the next one.
  void deleteRow(int row);
  // Asks for a new serial number of the remote on a row.
  void renameRow(int row);

  // ---- table
  int numberOfRows(ui::TableView&, int section) override;
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath indexPath) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRow(ui::TableView&, ui::IndexPath indexPath) override;
  // Remote rows: Delete, and Rename for remotes; hub and socket rows: none.
  std::vector<ui::TableViewRowAction> editActionsForRow(ui::TableView&, ui::IndexPath indexPath) override;

  // ---- state
  int64_t selectedRow() const { return selectedRow_; }
  const std::vector<std::shared_ptr<MVManager>>& managerList() const { return managerList_; }
  std::shared_ptr<ui::ViewController> deviceListViewController() const { return deviceListViewController_; }
  // The texts of a row: title and subtitle (empty for hub and socket rows'
  // subtitle), and the picture's name.
  struct RowTexts {
    std::string image, title, subtitle;
  };
  RowTexts rowTexts(int row);

  // ---- the scene's controls (valid once the view is loaded)
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  ui::ViewPtr headerView() const { return headerView_; }
  ui::ViewPtr footerView() const { return footerView_; }
  std::shared_ptr<ui::Label> derviceNameLabel() const { return derviceNameLabel_; }
  ui::ButtonPtr disConnectBtn() const { return disConnectBtn_; }

 private:
  int hubCount() const { return static_cast<int>(managerList_.size()); }
  // Reads the stored hubs again: one added or left meanwhile has its row.
  void reloadHubs();
  // The row of the stored hub of that group, kNoRow when none.
  int64_t hubRow(const MVManager& hub) const;
  // Another screen showed a hub (one just added): its row is listed and highlighted.
  void hubShown(const std::shared_ptr<MVManager>& hub);
  void paintRow(int64_t row, bool selected);
  // The device line after "updateRemoteList" (an accessory's line is kept).
  void showDeviceOnUpdate();
  // The device line names the emitter in use: each time the list comes on
  // screen, and when the emitter in use is set, renamed, or the dongle comes
  // or goes.
  void showEmitterInUse();
  void setDeviceName(const std::optional<std::string>& name);
  void subscribe();

  std::shared_ptr<ui::TableView> tableView_;
  ui::ViewPtr headerView_;
  ui::ViewPtr footerView_;
  std::shared_ptr<ui::Label> derviceNameLabel_;
  ui::ButtonPtr disConnectBtn_;
  std::vector<std::shared_ptr<MVManager>> managerList_;
  int64_t selectedRow_ = kNoRow;
  std::shared_ptr<ui::ViewController> deviceListViewController_;
  bool deleting_ = false;
};
