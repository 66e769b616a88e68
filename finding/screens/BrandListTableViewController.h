// SPDX-License-Identifier: GPL-3.0-or-later
// The brand list ("BrandTableList" of the storyboard "remote"): the brands
// of the appliance type chosen before, under "All" and "Other", the
// mainstream brands in the Chinese interfaces and one section per letter,
// with a section index at the side. A choice goes into the store; unless the
// caller asked the screen to return, the match screen follows.
#pragma once

#include <memory>

#include "finding/BrandIndex.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class BrandListTableViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "brand";

  BrandListTableViewController();
  ~BrandListTableViewController() override;

  // ---- caller settings, set before the screen is pushed
  void setDelegate(const std::shared_ptr<BrandListTableViewControllerDelegate>& delegate) { delegate_ = delegate; }
  void setLoadAllBrandOnAllSelected(bool value) { picker_.loadAllBrandOnAllSelected = value; }
  void setBackOnOtherSelected(bool value) { picker_.backOnOtherSelected = value; }
  void setBackAfterDone(bool value) { picker_.backAfterDone = value; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The text above the list when the remote database cannot be read (its
  // brands are not listed); empty otherwise.
  std::string unreadNotice() const { return unreadNotice_; }
  const BrandPicker& picker() const { return picker_; }

  // What "Cancel" does: back to the previous screen, animated.
  void btnCancelAction();

 private:
  class Source;
  friend class Source;
  void didSelectRow(ui::IndexPath indexPath);

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<BrandListTableViewControllerDelegate> delegate_;
  BrandPicker picker_;
  std::string unreadNotice_;
};
