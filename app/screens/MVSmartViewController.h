// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's own devices inside the add-remote screen ("mv_smart" of the
// storyboard "remote"): a grid of the audio-jack accessory, the Pindle
// accessory and, for the Chinese data languages, the smart socket and the
// home hub, each with an "Add" button that starts adding the device and a
// "Demo" button that opens its demonstration page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/ViewController.h"

class MVSmartViewController : public ui::ViewController {
 public:
  // The cell prototype and the tags of its subviews.
  static constexpr const char* kCellIdentifier = "smartCell";
  static constexpr int kImageTag = 101;
  static constexpr int kTitleTag = 102;
  static constexpr int kAddTag = 103;
  static constexpr int kDemoTag = 104;
  // A configured cell's buttons carry these plus the row instead.
  static constexpr int kAddButtonTagBase = 2000;
  static constexpr int kDemoButtonTagBase = 1000;

  MVSmartViewController();
  ~MVSmartViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  // Filled in viewDidLoad, in row order.
  const std::vector<std::string>& iconList() const { return iconList_; }
  const std::vector<std::string>& titleList() const { return titleList_; }
  // 4 for the Chinese data languages (0 and 1), else 2: the socket and the
  // hub are left out.
  int numberOfItems() const;
  // A square of (main-screen width - 1) / 2 points.
  ui::Size itemSize() const;

  // "Add" of row 1 pushes the accessory manager, of row 2 the socket
  // provisioning screen, of row 3 adding a hub; other tags do nothing.
  void addHandler(ui::Button& button);
  // Pushes the demonstration page of the row (type = tag - 1000) and records
  // its analytics event.
  void demoHandler(ui::Button& button);

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::vector<std::string> iconList_;
  std::vector<std::string> titleList_;
};
