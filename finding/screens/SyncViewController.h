// SPDX-License-Identifier: GPL-3.0-or-later
// "Config sync" ("sync" of the storyboard "more"): the logged-in user's
// configuration, either as it is on the phone (segment 0) or as it is in the
// cloud (segment 1), one table section per scene with its remotes, and the
// sync button that uploads the local side or, after a confirmation, replaces
// the local side with the cloud one.
//
// The sync itself (CloudSync) goes on when this screen has gone; the screen
// only draws the spinner, the ring-shaped progress and the toasts while it
// is shown, over its navigation controller's view.
#pragma once

#include <memory>
#include <string>

#include "finding/CloudSync.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/AnnularProgressHUD.h"

class SyncViewController : public ui::ViewController, public CloudSyncListener {
 public:
  static constexpr const char* kCellIdentifier = "sync_cell";
  static constexpr double kSegmentHeight = 44;
  static constexpr double kImageSide = 30;
  // The tag of the cell's machine picture.
  static constexpr int kImageTag = 101;

  SyncViewController();
  ~SyncViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::SegmentedControl> segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<CloudSync>& sync() const { return sync_; }
  // The cloud settings when segment 1 is selected, else the local ones.
  std::shared_ptr<MVSceneRemoteSettings> currentSceneRemoteSettings() const;

  // What the user does: choosing a segment, and the sync button.
  void segmentValueChanged(int index);
  void syncHandler();

  // ---- CloudSyncListener
  void showSpinner() override;
  void hideSpinner() override;
  void showProgress() override;
  void updateProgress(const std::string& detail, double progress) override;
  void hideProgress() override;
  void showToast(const std::string& text, double seconds) override;
  void cloudSettingsChanged() override;
  void localSettingsChanged() override;

 private:
  class Source;
  // Where the HUDs and toasts go: the navigation controller's view, else
  // this screen's own.
  ui::View* hudHost();
  void confirmDownload();

  std::shared_ptr<CloudSync> sync_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
  std::shared_ptr<ui::ProgressHUD> spinner_;
  std::shared_ptr<ui::AnnularProgressHUD> hud_;
};
