// SPDX-License-Identifier: GPL-3.0-or-later
// The screen on which the user starts adding a device ("add_remote" of the
// storyboard "remote"): three ready-made pages side by side in a paging
// scroll view under a segmented control — infrared remotes by appliance
// type, the maker's own devices, and set-top boxes on the local network.
// A tap on a title scrolls to its page; a swipe that comes to rest on a page
// selects its title. It always opens on the first page.
#pragma once

#include "ui/widgets/HMSegmentedControlViewController.h"

class AddRemoteViewController : public ui::HMSegmentedControlViewController {
 public:
  // The segmented control sits at the top of the content area.
  static constexpr double kSegmentHeight = 44;
  static constexpr double kIndicatorHeight = 1;
  static constexpr double kTitleFontSize = 16;

  AddRemoteViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
};
