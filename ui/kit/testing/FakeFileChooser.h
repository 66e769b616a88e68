// SPDX-License-Identifier: GPL-3.0-or-later
// The test kit's file chooser: while installed, FileChooser::chooseFile
// opens no window; the request waits until the test answers it with a file
// or a cancel, as a user would in the window. The answer reaches the
// caller on the main queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/FileChooser.h"

namespace ui::test {

class FakeFileChooser {
 public:
  // Makes FileChooser::chooseFile answer through this fake (and forgets
  // earlier requests); uninstall() restores the desktop window.
  void install();
  static void uninstall();

  // Every request made since install(), oldest first.
  const std::vector<FileChooser::Request>& requests() const { return requests_; }
  // Whether a chooser is open (asked, neither answered nor closed).
  bool isOpen() const;
  // Answers the open chooser with `path` (any path: the caller decides what
  // the file is) or with a cancel. Each fails the test and answers false
  // when no chooser is open.
  bool choose(const std::string& path);
  bool cancel();

 private:
  struct Pending;
  bool answer(std::optional<std::string> path);
  std::vector<FileChooser::Request> requests_;
  std::shared_ptr<Pending> open_;
};

}  // namespace ui::test
