// SPDX-License-Identifier: GPL-3.0-or-later
// The add-scene screen: a name field over a list of thirty pictures, each
// offered with a default name. Done stores a scene with the typed name and
// the chosen picture and closes the screen; a blank name only brings a toast.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class AddSceneViewController : public ui::ViewController {
 public:
  // The row prototype.
  static constexpr const char* kCellIdentifier = "add_scene";

  AddSceneViewController();
  ~AddSceneViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::TextField> sceneTextField() const { return sceneTextField_; }
  // Filled by initData, in row order: the names shown (translated), the
  // picture file names and the check marks.
  const std::vector<std::string>& sceneNameList() const { return sceneNameList_; }
  const std::vector<std::string>& sceneImgList() const { return sceneImgList_; }
  const std::vector<bool>& checkmarkList() const { return checkmarkList_; }
  // The first row that leaves the name empty: none, as every picture has
  // its own name (the number of rows).
  int emptyNameIndex() const { return emptyNameIndex_; }

  void initData();
  // Stores the scene and pops the screen, or shows "Enter the scene name".
  // After a scene is stored, later calls do nothing (Return, then Done).
  void btnDoneAction();

 private:
  class Source;
  class FieldDelegate;
  void selectRow(int row);
  void deselectRow(int row);

  std::shared_ptr<Source> source_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::TextField> sceneTextField_;
  std::vector<std::string> sceneNameList_;
  std::vector<std::string> sceneImgList_;
  std::vector<bool> checkmarkList_;
  int prevSelectedIndex_ = 0;
  int emptyNameIndex_ = 0;
  bool created_ = false;
};
