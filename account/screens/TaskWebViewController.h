// SPDX-License-Identifier: GPL-3.0-or-later
// The offer wall (class "TaskWebViewController"): the outside service's task
// page, addressed with the signed query of this device and user. Web pages
// open in the desktop browser; the screen says so and offers to open the
// page again.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class TaskWebViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "做任务";

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // Hands the offer wall's address to the URL opener.
  void openPage();

  const std::string& pageUrl() const { return pageUrl_; }
  std::shared_ptr<ui::Label> noteLabel() const { return note_; }
  std::shared_ptr<ui::Button> openButton() const { return open_; }

 private:
  std::shared_ptr<ui::Label> note_;
  std::shared_ptr<ui::Button> open_;
  std::string pageUrl_;
};
