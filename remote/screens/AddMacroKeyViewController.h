// SPDX-License-Identifier: GPL-3.0-or-later
// The macro-key screen (destination of the add-favourite screen's segue
// "macro_key"): a name and a list of steps, each a key of an infrared remote
// of the current scene. Done stores a key that sends the steps' codes in
// order as a favourite of the grid's remote. Steps are added on the step
// screen ("add_macro_key_signal") and removed by swiping their row.
#pragma once

#include <memory>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "ui/kit/Control.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class FavoriatesCollectionviewController;

class AddMacroKeyViewController : public ui::ViewController {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;
  static constexpr const char* kCellIdentifier = "macro_key_list_cell";

  AddMacroKeyViewController();
  ~AddMacroKeyViewController() override;

  void setParent(const std::shared_ptr<FavoriatesCollectionviewController>& parent) { parent_ = parent; }
  std::shared_ptr<FavoriatesCollectionviewController> parent() const { return parent_.lock(); }
  // The steps in the order they were added.
  KeyList& macroKeys() { return macroKeys_; }
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TextField> macroNameTextfield() const { return nameField_; }
  std::shared_ptr<ui::TableView> tableview() const { return tableView_; }
  std::shared_ptr<ui::Button> addKeyButton() const { return addButton_; }

  // Opens the step screen.
  void addKey();
  // A step chosen on the step screen: appended, the table reloads.
  void appendStep(const std::shared_ptr<MVIrKey>& key);
  // Stores the macro and returns to the grid; toasts for a blank name, no
  // step, and a macro the store could not keep.
  void btnDoneAction();

 private:
  class Source;
  class FieldDelegate;
  friend class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::weak_ptr<FavoriatesCollectionviewController> parent_;
  std::shared_ptr<MVRemote> remote_;
  KeyList macroKeys_;
  std::shared_ptr<ui::TextField> nameField_;
  std::shared_ptr<ui::Button> addButton_;
  std::shared_ptr<ui::TableView> tableView_;
};
