// SPDX-License-Identifier: GPL-3.0-or-later
// The emitter list laid over the remote list: the phone's audio-jack dongle,
// the accessories connected before, and the user's smart sockets. Choosing a
// row connects it when needed and makes it the infrared sender's emitter;
// a strip above the rows closes the list, and a button under them leads to
// the accessory scan screen.
//
// The accessory rows take the names given to found accessories, and the
// accessory manager becomes the emitter when its accessory is listed, each
// time the list is rebuilt (not as a side effect of drawing a row). An
// accessory connection counts as made at its "ready" report only.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "emitters/screens/SDSectionHeaderView.h"
#include "ui/kit/Control.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVBlueDevice;
class MVWiFiSocketOutlet;
namespace ui {
class JSRingView;
}

class DeviceListViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "device_cell";
  static constexpr int kIconTag = 101;
  static constexpr int kNameTag = 102;
  static constexpr int kCheckTag = 103;
  static constexpr double kRowHeight = 54;
  static constexpr double kHeaderHeight = 64;
  static constexpr int kScanSeconds = 15;
  static constexpr int kConnectSeconds = 30;

  DeviceListViewController();
  ~DeviceListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The remote list lays the list over itself as a child each time it shows
  // it: the entries are rebuilt then too.
  void didMoveToParentViewController(ui::ViewController* parent) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> headerView() const { return headerView_; }
  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::JSRingView> ringView() const { return ringView_; }
  // The entries after the phone row: accessory names (std::string) then
  // sockets (std::shared_ptr<MVWiFiSocketOutlet>).
  const std::vector<std::any>& deviceList() const { return deviceList_; }
  bool isConnecting() const { return isConnecting_; }
  int64_t connectIndex() const { return connectIndex_; }

  // Rebuilds the entries (names reconciled, the accessory manager made the
  // emitter when its accessory is listed) and reloads the list.
  void reloadDeviceList();
  // Reads the entries again (a renamed emitter under its new name) and
  // checks the row of the emitter in use, and no other.
  void showEmitterInUse();
  void connectAction(ui::Button& button);
  void connectBlueDevice(const std::shared_ptr<MVBlueDevice>& device, const std::shared_ptr<ui::Button>& button);
  void backAction();
  // The footer's button: the accessory scan screen, then the list closes.
  void scanAction();

 private:
  class Source;
  friend class Source;
  void commitDelete(ui::IndexPath ip);
  // Puts the check button back and ends the spinner and the socket flag.
  void settleButton(const std::shared_ptr<ui::Button>& button);
  // Rebuilds the entries: the remembered accessories (the connected one that
  // serves though not remembered), then the stored sockets, the one in use
  // marked connected. Whether the connected accessory has a row.
  bool listEntries();
  void afterEmitterChosen();
  std::shared_ptr<ui::Button> checkButtonOfRow(int64_t row) const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::Button> scanButton_;
  std::vector<std::any> deviceList_;
  std::shared_ptr<ui::JSRingView> ringView_;
  bool isConnecting_ = false;
  int64_t connectIndex_ = kNoIndex;
};
