// SPDX-License-Identifier: GPL-3.0-or-later
// What a second start shows when the copy already running on its data folder
// did not answer: a window that says so (a start from a desktop menu has no
// standard error to read) and ends once the user has read it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/kit/Window.h"

class AlreadyRunningNotice : public ui::ApplicationDelegate {
 public:
  // `folder`: the data folder the other copy holds; `quit` ends the run.
  AlreadyRunningNotice(std::string folder, std::function<void()> quit);

  // Shows the window with the notice; its OK ends the run.
  bool didFinishLaunching(const Json& options) override;

  std::shared_ptr<ui::Window> window;

 private:
  std::string folder_;
  std::function<void()> quit_;
};
