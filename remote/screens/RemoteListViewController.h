// SPDX-License-Identifier: GPL-3.0-or-later
// The remote list of the current scene in the home screen's drawer
// ("remote_list" of the storyboard "remote").
#pragma once

#include "ui/widgets/SkeletonViewController.h"

class RemoteListViewController : public ui::SkeletonViewController {
 public:
  RemoteListViewController();
  // Opens the scene screen.
  void sceneAction();
};
