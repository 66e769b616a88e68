// SPDX-License-Identifier: GPL-3.0-or-later
// The remote tab of the home screen: shows one remote, or offers to add one
// when it is given none.
#pragma once

#include <memory>

#include "model/MVBaseRemote.h"
#include "ui/widgets/SkeletonViewController.h"
#include "ui/widgets/TabOperations.h"

class RemoteShowViewController : public ui::SkeletonViewController, public ui::ShowMenuHandler {
 public:
  RemoteShowViewController();
  void showRemote(std::shared_ptr<MVBaseRemote> remote);
  std::shared_ptr<MVBaseRemote> remote() const { return remote_; }
  void showMenuHandler() override;

 private:
  std::shared_ptr<MVBaseRemote> remote_;
};
