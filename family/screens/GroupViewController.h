// SPDX-License-Identifier: GPL-3.0-or-later
// The group page of the family tab: one row per family group of the user
// (the user's own name for the group where there is one, and the number of
// members), each opening the group's card; without a group an empty state
// with a join button. When the list could not be loaded and none is shown,
// the page says so instead of claiming the user has no family.
#pragma once

#include <memory>

#include "family/MVIMDataManager.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class GroupViewController : public ui::ViewController {
 public:
  // The "FamilyCell" prototype and its tagged labels.
  static constexpr const char* kCellIdentifier = "FamilyCell";
  static constexpr int kNameTag = 102;
  static constexpr int kCountTag = 103;
  static constexpr double kRowHeight = 54;

  GroupViewController();
  ~GroupViewController() override;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Keeps the list (the store's cached list object, or none) and redraws.
  void setGroups(std::shared_ptr<MVIMDataManager::GroupList> groups);
  const std::shared_ptr<MVIMDataManager::GroupList>& groups() const { return groups_; }
  // The table with the groups, the empty state without any.
  void initSubviews();
  // The list could not be loaded: a list already shown stays; without one
  // the page tells the failure (a later list takes it away).
  void showLoadFailure();
  void joinFamilyAction();

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  ui::ViewPtr emptyView() const { return emptyView_; }

 private:
  class Source;
  void createEmptyFamilyView();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  ui::ViewPtr emptyView_;
  std::shared_ptr<MVIMDataManager::GroupList> groups_;
};
