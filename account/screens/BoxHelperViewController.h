// SPDX-License-Identifier: GPL-3.0-or-later
// The help page of the set-top box scan ("boxHelper" of the storyboard
// "box"): how to find a box on the home network, and an underlined contact
// line that opens the forum's help thread in the browser.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class BoxHelperViewController : public ui::ViewController {
 public:
  // The forum thread, after the forum base.
  static constexpr const char* kThreadPath = "forum.php?mod=viewthread&tid=1533&extra=";

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void btnCancelHandler();
  void openLink();

  // The thread's address on the forum named in the service endpoints.
  static std::string threadUrl();

  std::shared_ptr<ui::Label> helpLabel() const { return help_; }
  std::shared_ptr<ui::Label> contactLabel() const { return contact_; }

 private:
  std::shared_ptr<ui::Label> help_;
  std::shared_ptr<ui::Label> contact_;
};
