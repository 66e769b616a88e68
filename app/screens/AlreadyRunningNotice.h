// SPDX-License-Identifier: GPL-3.0-or-later
// What a second start shows while it asks the copy already running on its
// data folder to come forward: a window at once, with a progress sign and
// what it waits for; when that copy answers the run ends, when it does not
// the window says so (a start from a desktop menu has no standard error to
// read) and ends once the user has read it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/kit/Window.h"

namespace ui {
class ProgressHUD;
}

class AlreadyRunningNotice : public ui::ApplicationDelegate,
                             public std::enable_shared_from_this<AlreadyRunningNotice> {
 public:
  // Asks the running copy to come forward; the callback gets whether it
  // answered, later, on the main thread.
  using Ask = std::function<void(std::function<void(bool)> answered)>;
  // `folder`: the data folder the other copy holds; `quit` ends the run;
  // `ask`: none when the copy is known not to answer.
  AlreadyRunningNotice(std::string folder, std::function<void()> quit, Ask ask = nullptr);

  // Shows the window with the wait and starts asking.
  bool didFinishLaunching(const Json& options) override;
  // The running copy's answer, on the main thread: the run ends, or the
  // window says that it did not answer (its OK ends the run).
  void answer(bool answered);
  // Whether the running copy answered.
  bool answered() const { return answered_; }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ProgressHUD> waiting;

 private:
  std::string folder_;
  std::function<void()> quit_;
  Ask ask_;
  bool answered_ = false;
};
