// SPDX-License-Identifier: GPL-3.0-or-later
// One step of a macro key ("add_macro_key_signal" of the storyboard
// "remote"): a remote of the current scene (infrared remotes other than air
// conditioners and "Other") and one of its keys, chosen in the key picker.
// Done appends the key to the macro screen's steps.
#pragma once

#include <memory>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "remote/screens/KeyTableView.h"
#include "remote/screens/RemoteIrKeySelectHelper.h"
#include "ui/kit/Control.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class AddMacroKeyViewController;

class AddMacroKeySignalViewController : public ui::ViewController, public KeyTableViewDelegate {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  AddMacroKeySignalViewController();
  ~AddMacroKeySignalViewController() override;

  void setParent(const std::shared_ptr<AddMacroKeyViewController>& parent) { parent_ = parent; }
  std::shared_ptr<AddMacroKeyViewController> parent() const { return parent_.lock(); }
  const std::shared_ptr<MVIrKey>& macroKey() const { return macroKey_; }
  void setMacroKey(std::shared_ptr<MVIrKey> key) { macroKey_ = std::move(key); }
  // The remotes offered, filled when the view loads.
  const std::vector<std::shared_ptr<MVRemote>>& remoteList() const { return remoteList_; }
  // The keys of the chosen remote: ordinary keys, then user-defined keys.
  const KeyList& keyList() const { return keyList_; }
  // The key picker, made on first use of selectKey().
  RemoteIrKeySelectHelper* keySelectHelper() const { return keySelectHelper_.get(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TextField> remoteTextField() const { return remoteField_; }
  std::shared_ptr<ui::TextField> keyTextField() const { return keyField_; }
  std::shared_ptr<ui::Button> remoteButton() const { return remoteButton_; }
  std::shared_ptr<ui::Button> keyButton() const { return keyButton_; }

  // Opens the string picker of the offered remotes.
  void selectdRemote();
  // The remote of picker row `row` chosen: its name shown, its keys offered.
  // A row outside the list chooses nothing.
  void chooseRemote(long row, const std::string& text);
  // Opens the key picker with the chosen remote's keys (nothing without).
  void selectKey();
  void keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& key, ui::IndexPath indexPath) override;
  // Appends the chosen key to the macro and returns; without one, a toast.
  void addKeyToMacro();
  void btnCancelAction();

 private:
  // The key's choice is live while there are keys to offer.
  void updateKeyChoice();

  std::shared_ptr<ui::TextFieldDelegate> fieldDelegate_;
  std::weak_ptr<AddMacroKeyViewController> parent_;
  std::shared_ptr<MVIrKey> macroKey_;
  std::vector<std::shared_ptr<MVRemote>> remoteList_;
  KeyList keyList_;
  std::unique_ptr<RemoteIrKeySelectHelper> keySelectHelper_;
  std::shared_ptr<ui::Label> remoteLabel_;
  std::shared_ptr<ui::Label> keyLabel_;
  std::shared_ptr<ui::TextField> remoteField_;
  std::shared_ptr<ui::TextField> keyField_;
  std::shared_ptr<ui::Button> remoteButton_;
  std::shared_ptr<ui::Button> keyButton_;
};
