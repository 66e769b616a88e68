// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing one existing file on the desktop: a file window beside the
// application's window that does not block it (no nested event loop). The
// call returns at once; the answer comes later, on the main queue. The test
// kit replaces the window with a fake that answers a file or a cancel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class FileChooser {
 public:
  struct Request {
    std::string title;
    // Name filters as the window offers them, e.g. "Pictures (*.png *.jpg)".
    std::vector<std::string> nameFilters;
    // Where the window opens; empty: the user's pictures folder, else home.
    std::string directory;
  };
  // The chosen file's path, or nothing when the chooser was cancelled or
  // closed.
  using Completion = std::function<void(std::optional<std::string> path)>;

  // An open chooser. close() takes its window away without an answer; a
  // chooser that has answered or closed ignores it.
  class Session {
   public:
    virtual ~Session() = default;
    virtual void close() = 0;
  };
  // What opens the choosers: the desktop file window unless one is installed.
  using Opener = std::function<std::shared_ptr<Session>(const Request&, Completion)>;

  // A request for one PNG, JPEG or GIF picture.
  static Request pictures(std::string title = {});
  // Opens a chooser. The completion runs at most once (exactly once unless
  // the session is closed first), on the main queue and never from within
  // this call.
  static std::shared_ptr<Session> chooseFile(const Request& request, Completion completion);
  // Installs the opener of chooseFile; an empty one restores the desktop
  // file window.
  static void setOpener(Opener opener);
};

}  // namespace ui
