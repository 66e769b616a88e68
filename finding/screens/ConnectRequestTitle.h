// SPDX-License-Identifier: GPL-3.0-or-later
// The title of the finding screens that wait for an emitter: the red request
// "Please connect the device" with the help button to its right, the pair
// centred; the help opens the pop-up of the two accessory demonstrations.
#pragma once

#include <functional>
#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"

class MVPopupDemoView;

struct ConnectRequestTitle {
  static constexpr double kWidth = 240;
  static constexpr double kHeight = 44;
  static constexpr double kHelpButtonWidth = 42;
  static constexpr double kPointSize = 17;

  std::shared_ptr<ui::View> view;
  std::shared_ptr<ui::Label> label;
  std::shared_ptr<ui::Button> helpButton;

  // The title view, `width` × 44, the request in bold of `pointSize`; a tap
  // on the help button runs `onHelp`.
  static ConnectRequestTitle make(double width, std::function<void()> onHelp, double pointSize = kPointSize);
};

// Opens the help pop-up whose demonstrations push the accessory page of the
// audio accessory (type 0) or of the smart socket (type 2) onto `screen`'s
// navigation stack.
std::shared_ptr<MVPopupDemoView> showAccessoryDemos(const std::weak_ptr<ui::ViewController>& screen);
