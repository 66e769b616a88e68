// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that tells the user in the window of a problem of the data
// folder: its settings or databases unreadable, a database damaged, the
// folder read-only or full. It holds each kind's text and remembers what was
// said: each kind is said once per run, whoever meets it first (start-up, or
// a write that fails later); a notice met before the window can show it
// waits for the window. How it is shown is the window's (setPresenter).
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class DataFolderProblem {
  settingsUnreadable,  // "UserDefaults.json" could not be read; defaults until it can
  settingsSetAside,    // "UserDefaults.json" was damaged and moved aside; settings start afresh
  remotesUnreadable,  // "iquendar.db" could not be read; changes are not kept
  guideUnreadable,    // "tv.db" could not be read
  remotesSetAside,    // "iquendar.db" was damaged, moved aside, copied afresh
  guideSetAside,      // "tv.db" likewise
  folderReadOnly,     // nothing can be written in the data folder
  folderFull,         // the data folder's disk has no room left
  folderInUse,        // another copy runs on the data folder and does not answer
};

class DataFolderNotice {
 public:
  // Shows a text in the window (the application installs one).
  using Presenter = std::function<void(const std::string& text)>;

  // Tells the user of `problem` unless it was told in this run. `where`: the
  // data folder, for the settings their file, or for a file set aside the
  // name it was moved to.
  static void report(DataFolderProblem problem, const std::string& where);
  // The text of `problem` in the current language.
  static std::string text(DataFolderProblem problem, const std::string& where);
  // The window's way of showing; the notices waiting are shown at once, in
  // the order met.
  static void setPresenter(Presenter presenter);
  // The texts shown or waiting in this run, in order.
  static std::vector<std::string> told();
  // A new run: nothing told, no presenter.
  static void resetForTesting();
};
