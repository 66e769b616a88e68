// SPDX-License-Identifier: GPL-3.0-or-later
// The intro pages shown at the first launch. For now one "Enter" button
// (identifier "enterButton") that leads to the home screen.
#pragma once

#include "ui/widgets/SkeletonViewController.h"

class LeadViewController : public ui::SkeletonViewController {
 public:
  LeadViewController();
  void viewDidLoad() override;
  // Makes the home screen ("remote_home" of "remote") the only screen of the
  // navigation stack, animated.
  void enterHandler();
};
