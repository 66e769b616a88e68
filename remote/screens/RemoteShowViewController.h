// SPDX-License-Identifier: GPL-3.0-or-later
// The remote tab of the home screen: hosts the remote screen of the shown
// remote as a child screen, or offers to add a remote when it is given none.
// Its menu edits and resets the key layout, uploads the remote, deletes it
// from the current scene, opens the learned-signal editor or the download to
// the accessory, and shares a picture of the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/MVBaseRemote.h"
#include "platform/Strings.h"
#include "remote/screens/LayoutViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/TabOperations.h"

class RemoteShowViewController : public ui::ViewController, public ui::ShowMenuHandler {
 public:
  RemoteShowViewController();

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // Shows an infrared remote on the hosted screen (made once, kept while the
  // tab lives), or the add button without one. Other items draw nothing.
  void showRemote(std::shared_ptr<MVBaseRemote> remote);
  std::shared_ptr<MVBaseRemote> remote() const { return curRemote_; }
  // Opens the add-remote screen.
  void addRemoteAction();
  // The menu's items, each with its string-table key; nothing without a remote.
  std::vector<ui::PopupMenuItem> menuItems();
  void showMenuHandler() override;
  bool hasMenu() override { return curRemote_ != nullptr; }
  // Runs the item the menu reported, recognised by its key.
  void didSelectMenuItem(const ui::PopupMenuItem& item);
  // End layout editing, keeping or dropping the moves.
  void btnSaveAction();
  void btnCancelAction();
  bool isEnableEdit() const { return isEnableEdit_; }
  // Escape leaves layout editing as its Cancel does.
  bool closeForEscape() override;

  // The keys of the menu items (and their default texts).
  static constexpr const char* kReLayout = platform::textKey("Re-layout");
  static constexpr const char* kCancel = platform::textKey("Cancel");
  static constexpr const char* kSave = platform::textKey("Save");
  static constexpr const char* kResetLayout = platform::textKey("Reset layout");
  static constexpr const char* kUpload = platform::textKey("Upload");
  static constexpr const char* kDelete = platform::textKey("Delete");
  static constexpr const char* kEditIR = platform::textKey("Edit IR");
  static constexpr const char* kDownloadToPinDle = platform::textKey("Download to PinDle");
  static constexpr const char* kShare = platform::textKey("Share");
  // The share sheet's targets, in the order it lists them.
  static const std::vector<std::string>& shareTargets();

  std::shared_ptr<ui::Button> btnAddRemote() const { return btnAddRemote_; }
  std::shared_ptr<remote::LayoutViewController> layoutViewController() const { return layoutViewController_; }

 private:
  void reLayout();
  void resetLayout();
  void upload();
  void deleteRemote();
  void downloadToPinDle();
  void share();
  // Hides the upload's HUD and shows the outcome's toast.
  void endUpload(const std::string& toastKey);

  std::shared_ptr<MVBaseRemote> curRemote_;
  bool isEnableEdit_ = false;
  std::shared_ptr<ui::Button> btnAddRemote_;
  std::shared_ptr<remote::LayoutViewController> layoutViewController_;
};
