// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that tells the user in the window of a problem of the data
// folder: its settings or databases unreadable, a database damaged, the
// folder read-only or full. It holds each kind's text and remembers what was
// said: each kind is said once per run (a kind said of one file, once per
// file), whoever meets it first (start-up, or
// a write that fails later); a notice met before the window can show it
// waits for the window. How it is shown is the window's (setPresenter).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class DataFolderProblem {
  settingsUnreadable,  // "UserDefaults.json" could not be read; defaults until it can
  // "UserDefaults.json" could not be read and the folder takes no change:
  // defaults, and what the user changes is lost at the quit.
  settingsUnreadableNotHeld,
  settingsSetAside,    // "UserDefaults.json" was damaged and moved aside; settings start afresh
  remotesUnreadable,  // "iquendar.db" could not be read; changes are not kept
  guideUnreadable,    // "tv.db" could not be read
  remotesSetAside,    // "iquendar.db" was damaged, moved aside, copied afresh
  guideSetAside,      // "tv.db" likewise
  remotesNewerFormat,  // "iquendar.db" was made by a newer version: kept whole aside, copied afresh
  guideNewerFormat,    // "tv.db" likewise
  messagesUnreadable,  // "im.db" (chats, memos) could not be read; messages and memos are not kept
  messagesSetAside,    // "im.db" was damaged, moved aside, started afresh
  messagesNewerFormat,  // "im.db" was made by a newer version: kept whole aside, started afresh
  groupsSetAside,      // "messaging-groups.json" was damaged and moved aside: no groups
  groupsUnreadable,    // "messaging-groups.json" could not be read; kept, group changes fail until it can
  folderReadOnly,     // nothing can be written in the data folder
  folderFull,         // the data folder's disk has no room left
  folderInUse,        // another copy runs on the data folder and does not answer
  // The changes to the settings held while they could not be read were not
  // laid over them (damaged, or older than the settings): what they touched
  // and where they are kept.
  heldSettingsSetAside,
  // Said of one file (its path), each file once:
  fileReadOnly,           // a file the folder would take cannot be written: changes to it are not kept
  databaseNewerReadOnly,  // a database a newer SQLite made that this one can read but not write
};

class DataFolderNotice {
 public:
  // Shows a text in the window (the application installs one).
  using Presenter = std::function<void(const std::string& text)>;

  // Tells the user of `problem` unless it was told in this run. `where`: the
  // data folder, for the settings their file, or for a file set aside the
  // name it was moved to.
  static void report(DataFolderProblem problem, const std::string& where);
  // The same for a text of several values, in the order of its markers.
  static void report(DataFolderProblem problem, const std::vector<std::string>& values);
  // The text of `problem` in the current language.
  static std::string text(DataFolderProblem problem, const std::string& where);
  static std::string text(DataFolderProblem problem, const std::vector<std::string>& values);
  // The window's way of showing; the notices waiting are shown at once, in
  // the order met.
  static void setPresenter(Presenter presenter);
  // The texts shown or waiting in this run, in order.
  static std::vector<std::string> told();
  // A new run: nothing told, no presenter.
  static void resetForTesting();
};

// Every file the application keeps in its data folder (and the caches it
// reads back as the user's data), each with its rule. A file read back is
// read by the stored-file rule (platform/DataFiles.h): a damaged one is moved
// aside (".corrupt", ".corrupt.2", ...), one that cannot be read now is left
// as it is and never written over; whole writes go through a temporary file
// renamed over it. Every write in the data folder passes
// platform::admitWrite, which holds it to its row: its name, and a way of
// writing its kind allows.
enum class KeptFileKind {
  // What the user made or chose: written whole or as a database; a write
  // that fails is refused on its screen and said.
  userData,
  // A copy of what a socket or a server holds: written whole; a write that
  // fails is skipped, said on standard error.
  localCopy,
  // Fetched again when missing: written whole, or streamed as it comes (a
  // download's temporary file); likewise skipped.
  cache,
  // Appended lines (tracked actions): a line that cannot be written is dropped.
  record,
  // Pictures, recordings, downloads the user opened: made whole or not at
  // all, or streamed while recorded; a write that fails is said on its screen.
  media,
  // The one-copy lock: never read as data.
  lock,
  // Made and removed at once, to see whether the folder takes a write.
  check,
  // What earlier versions wrote and this one only finds: never written.
  leftover,
};

struct KeptFile {
  // In the data folder; "*" stands for any text of one name, and a name
  // ending in "/" is a folder whose whole content follows its rule.
  const char* name;
  KeptFileKind kind;
  // What the window says of a file that cannot be read, of one set aside,
  // and of one set aside for a format this version cannot read (none:
  // standard error only).
  std::optional<DataFolderProblem> unreadable;
  std::optional<DataFolderProblem> setAside;
  std::optional<DataFolderProblem> newerFormat;
};

// The list, in the order the application meets the files.
const std::vector<KeptFile>& keptFiles();
// The row of keptFiles() a name found in the data folder (a path relative to
// it) belongs to: the file itself, a copy set aside, a database's companions
// ("-wal", "-journal", "-shm"), the temporary file of a whole write, or
// anything inside a folder of the list; none for a name the list does not
// hold.
const KeptFile* keptFileOf(const std::string& name);
// Whether a name found in the data folder belongs to one of keptFiles().
bool isKeptFileName(const std::string& name);
