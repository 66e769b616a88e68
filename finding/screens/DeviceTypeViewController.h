// SPDX-License-Identifier: GPL-3.0-or-later
// The appliance-type grid ("deviceTypeList" of the storyboard "remote"): the
// first step of finding an infrared remote. Two large cells (TV, set-top
// box) and a grid of small ones, three to a line; choosing a type writes
// the machine type into the central store, where the following screens read
// it, and opens the brand list — or, for a set-top box in the
// simplified-Chinese data language, locates the user and opens the TV
// operators of the city. "DIY" opens the self-made remote screen, the socket
// entry the socket provisioning (or, with no socket yet, a demonstration
// socket on the remote list). The search bar and button open the keyword
// search instead; the bar itself never takes input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "finding/DeviceTypeList.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/ViewController.h"

class DeviceTypeViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "device_type";
  // A location fix gives up after this many seconds.
  static constexpr int32_t kLocationTimeoutSeconds = 30;
  // The chosen cell keeps its border this long.
  static constexpr int64_t kChoiceBorderMs = 5;
  static constexpr double kSearchButtonWidth = 60;

  // An entry as the grid shows it: the display name from the string table.
  struct Entry {
    std::string name;  // shown
    std::string key;   // its string-table key, by which the entry is recognised

    std::string imageName;
    std::optional<int32_t> machineType;
  };

  DeviceTypeViewController();
  ~DeviceTypeViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_; }
  std::shared_ptr<ui::Button> searchButton() const { return searchButton_; }
  const std::vector<Entry>& typeArrayFirst() const { return typeArrayFirst_; }
  const std::vector<Entry>& typeArraySecond() const { return typeArraySecond_; }

  // The flow layout's size of a cell of `section`, from the main screen's width.
  static ui::Size itemSize(int section);

  // The search screen, pushed.
  void btnSearchAction();
  // One location fix, then the operator list (or the brand list without a fix).
  void startLocation();

 private:
  class Source;
  friend class Source;

  void chooseItem(ui::IndexPath indexPath);
  void chooseSocket();
  void push(const ui::ViewControllerPtr& next);
  // The screen's own storyboard ("remote" when it was made in code).
  std::string storyboard() const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::Button> searchButton_;
  std::vector<Entry> typeArrayFirst_;
  std::vector<Entry> typeArraySecond_;
  std::shared_ptr<ui::ProgressHUD> locatingHud_;
};
