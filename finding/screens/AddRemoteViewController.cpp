// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/AddRemoteViewController.h"

#include <string>
#include <vector>

#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

// Gives the segmented control a flat look with a thin stripe under the chosen title, then supplies
// three storyboard pages for it to switch between. The constructor deals only with appearance,
// while viewDidLoad hands the pages over with their titles. The navigation bar is shown both on
// loading and on each later appearance.
AddRemoteViewController::AddRemoteViewController() {
  setControlHeight(kSegmentHeight);
  auto control = segmentedControl();
  control->setVerticalDividerEnabled(false);
  control->setSelectionStyle(ui::SegmentedControl::kStyleFullWidthStripe);
  control->setSelectionIndicatorLocation(ui::SegmentedControl::kLocationDown);
  control->setSelectionIndicatorHeight(kIndicatorHeight);
  control->setSelectionIndicatorColor(ui::Color::rgba(0, 0, 1, 1));
  // Three titles share a phone's width.
  control->setTitleFont(ui::Font::system(kTitleFontSize));
}

void AddRemoteViewController::viewDidLoad() {
  ui::HMSegmentedControlViewController::viewDidLoad();
  setTitle(platform::localized("Add control"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // Pages and titles are two parallel lists: the second page, "mv_smart", goes with the second
  // title, "Morvek Smart". A page added, removed or moved in one list needs the same change in the
  // other.
  setViewControllers({ui::Storyboard::instantiate("remote", "deviceTypeList"),
                      ui::Storyboard::instantiate("remote", "mv_smart"), ui::Storyboard::instantiate("box", "scan")},
                     {platform::localized("IR Remote"), platform::localized("Morvek Smart"),
                      platform::localized("OTT Box")},
                     nullptr);
}

// The screen that opened it may have hidden the bar.
void AddRemoteViewController::viewWillAppear(bool animated) {
  ui::HMSegmentedControlViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}
