// SPDX-License-Identifier: GPL-3.0-or-later
// The offer wall (class "TaskWebViewController"): the outside service's task
// page, addressed with the signed query of this device and user. Web pages
// open in the desktop browser; the screen says so and offers to open the
// page again.
#pragma once

#include "account/screens/BrowserPageViewController.h"
#include "platform/Strings.h"

class TaskWebViewController : public BrowserPageViewController {
 public:
  static constexpr const char* kTitle = platform::textKey("做任务");

  void viewDidLoad() override;
};
