// SPDX-License-Identifier: GPL-3.0-or-later
// The channel numbers of the current remote's room configuration
// ("channelConfig" of the storyboard "TV"): every channel with an entry,
// under an alphabetical index, with its logo, name and number box. Numbers
// can be changed (up to three digits) and tried on the TV, rows marked by a
// tap, and Done stores everything. The list and its index are built in a
// later turn of the main queue, once the progress indicator shows, and
// installed right before the table reloads; until then the table has no rows.
// (The stores belong to the main thread, so no worker reads them.)
#pragma once

#include <memory>

#include "tv/ChannelIndex.h"
#include "tv/MVRoomConfig.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class ChannelConfigTableViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "channel_cell";
  static constexpr int kLogoTag = 101;
  static constexpr int kNameTag = 102;
  static constexpr int kNumberTag = 103;
  static constexpr int kTestTag = 104;
  // How long a refused save is said over the screen returned to.
  static constexpr double kFaultToastSeconds = 2;

  ChannelConfigTableViewController();
  ~ChannelConfigTableViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Keys the number of the row on the current remote; stores nothing.
  void btnTestHander(ui::IndexPath indexPath);
  // Stores numbers and marks, selects the configuration and leaves.
  void saveUserProviderConfig();

  std::shared_ptr<MVRoomConfig> config() const { return config_; }
  const ChannelIndex& index() const { return index_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // Says that no channel numbers are stored; shown while the list is empty.
  std::shared_ptr<ui::Label> emptyLabel() const { return emptyLabel_; }
  // The entry of a row, or nothing.
  std::shared_ptr<MVChannelNum> entryAt(ui::IndexPath indexPath) const;

 private:
  class Source;
  void loadList();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> emptyLabel_;
  std::shared_ptr<MVRoomConfig> config_;
  ChannelIndex index_;
};
