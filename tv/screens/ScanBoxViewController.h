// SPDX-License-Identifier: GPL-3.0-or-later
// Scanning for set-top boxes ("scan" of the storyboard "box", also the third
// page of the add-remote screen): the Wi-Fi name, a scan button that runs the
// box discovery for eight seconds under a turning picture, the boxes that
// answered (name, address and an add button), and a link to the box help.
// Selecting a box adds it when its service version is the one this program
// speaks; its add button adds it without that check. A box already in the
// remote list is shown on the home screen instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVBoxServer;
class MVOttRemote;

class ScanBoxViewController : public ui::ViewController {
 public:
  // The cell prototype and the tags of its subviews.
  static constexpr const char* kCellIdentifier = "otts";
  static constexpr int kImageTag = 101;
  static constexpr int kNameTag = 102;
  static constexpr int kAddressTag = 103;
  static constexpr int kAddTag = 104;
  // The version of the box service this program speaks.
  static constexpr const char* kClientVersion = "1.0.7";
  static constexpr double kFooterHeight = 60;
  static constexpr double kScanSeconds = 8;

  ScanBoxViewController();
  ~ScanBoxViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Label> scanLabel() const { return scanLabel_; }
  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::Label> wifiLabel() const { return wifiLabel_; }
  std::shared_ptr<ui::View> coverView() const { return coverView_; }
  // The turning picture over the scan button, present only while scanning.
  std::shared_ptr<ui::ImageView> probingView() const { return probingView_; }
  // The help link of the table footer, once a scan has started.
  std::shared_ptr<ui::Button> helpButton() const { return helpButton_; }
  const std::vector<std::shared_ptr<MVBoxServer>>& boxList() const { return boxList_; }

  void btnScanDownAction();
  void btnAddBoxHandler(ui::Button& button);
  void btnHelpHandler();
  void cancelAction();
  void didSelectRow(int row);

  // The box of the data manager's remote list whose address equals
  // `address` ignoring letter case, the first in list order.
  std::shared_ptr<MVOttRemote> findRemoteByAddress(const std::string& address) const;
  // Up to three superview levels from `view`, stopping at the first table
  // cell; the last view visited.
  static ui::View* findParentCell(ui::View* view);

 private:
  class Source;
  void showExisting(const std::shared_ptr<MVOttRemote>& remote);
  void addBox(const std::shared_ptr<MVBoxServer>& box, ui::Button* button);
  void scanFinished();
  std::shared_ptr<ui::View> makeFooter();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> scanLabel_;
  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::Label> wifiLabel_;
  std::shared_ptr<ui::View> coverView_;
  std::shared_ptr<ui::ImageView> probingView_;
  std::shared_ptr<ui::Button> helpButton_;
  std::vector<std::shared_ptr<MVBoxServer>> boxList_;
};
