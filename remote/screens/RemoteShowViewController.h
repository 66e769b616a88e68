// SPDX-License-Identifier: GPL-3.0-or-later
// The remote tab of the home screen: hosts the remote screen of the shown
// remote as a child screen, or offers to add a remote when it is given none.
#pragma once

#include <memory>

#include "model/MVBaseRemote.h"
#include "remote/screens/LayoutViewController.h"
#include "ui/kit/Control.h"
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
  void showMenuHandler() override;

  std::shared_ptr<ui::Button> btnAddRemote() const { return btnAddRemote_; }
  std::shared_ptr<remote::LayoutViewController> layoutViewController() const { return layoutViewController_; }

 private:
  std::shared_ptr<MVBaseRemote> curRemote_;
  std::shared_ptr<ui::Button> btnAddRemote_;
  std::shared_ptr<remote::LayoutViewController> layoutViewController_;
};
