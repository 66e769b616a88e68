// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory scan screen: the remembered accessories and those a scan
// finds (newest first), each with a connect button; a connection makes the
// accessory the infrared emitter and opens the appliance-type grid, once.
// Connection reports for rows that a later scan has dropped change no row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "emitters/screens/SDSectionHeaderView.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVBlueDevice;
namespace ui {
class JSRingView;
}

class ScanPindleViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "otts";
  static constexpr int kNameTag = 102;
  static constexpr int kConnectTag = 104;
  static constexpr double kRowHeight = 54;
  static constexpr int kScanSeconds = 15;
  static constexpr int kConnectSeconds = 30;

  ScanPindleViewController();
  ~ScanPindleViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  // Pushed from the emitter list, whose home screen hides the bar: the bar
  // comes back with its way back.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Label> scanLabel() const { return scanLabel_; }
  std::shared_ptr<ui::Button> scanBtn() const { return scanBtn_; }
  std::shared_ptr<ui::ImageView> maskImageView() const { return maskImageView_; }
  std::shared_ptr<ui::JSRingView> ringView() const { return ringView_; }
  const std::vector<std::shared_ptr<MVBlueDevice>>& deviceList() const { return deviceList_; }
  int64_t connectedIndex() const { return connectedIndex_; }
  int64_t connectingIndex() const { return connectingIndex_; }
  int64_t connecterrorIndex() const { return connecterrorIndex_; }

  void getConnectedRemote();
  void btnScanDownAction();
  void btnContectStandardRemoteHandler(ui::Button& button);
  void connectAction(int64_t row);
  void scanAndConnectAction(int64_t row);
  // The table cell enclosing `view`, looking at most three views up.
  static ui::TableViewCell* findParentCell(ui::View* view);

 private:
  class Source;
  void removeRing();
  void removeMask();
  void reloadRow(int64_t row);
  // The row of `record` while it is listed there, else kNoIndex.
  bool isListedAt(const std::shared_ptr<MVBlueDevice>& record, int64_t row) const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> scanLabel_;
  std::shared_ptr<ui::Button> scanBtn_;
  std::vector<std::shared_ptr<MVBlueDevice>> deviceList_;
  int64_t connectedIndex_ = kNoIndex;
  int64_t connectingIndex_ = kNoIndex;
  int64_t connecterrorIndex_ = kNoIndex;
  std::shared_ptr<ui::ImageView> maskImageView_;
  std::shared_ptr<ui::JSRingView> ringView_;
};
