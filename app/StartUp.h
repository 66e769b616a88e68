// SPDX-License-Identifier: GPL-3.0-or-later
// What the application does at start-up before and around its first screen,
// free of the user interface: the interface language fixed before the
// framework starts, the first-launch defaults, the languages of the data
// manager, the store link, and the preparation of the two databases in
// Documents (copy when missing, else the upgrade ladder of "iquendar.db").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataFiles.h"

namespace startup {

// An interface language the user can choose: its index (that of the web
// services), the name it is shown by (never translated) and the code stored
// under "AppleLanguages".
struct InterfaceLanguage {
  int32_t index;
  std::string_view name;
  std::string_view code;
};
// The 21 interface languages, in index order (0 to 20).
std::span<const InterfaceLanguage> interfaceLanguages();
// The language index to the code stored under "AppleLanguages"; "en" for
// every index outside the table.
std::string languageCode(int32_t index);
// The language index to its name; "English" for every index outside the table.
std::string languageName(int32_t index);
// The interface language index to the store's country code; "us" outside the table.
std::string storeCountry(int32_t index);
// The data and service language for an interface language: the index when
// below 8, else -1.
int32_t dataLanguage(int32_t interfaceLanguage);

// The entry function's decision: whether "AppleLanguages" is rewritten, for
// the value of "hasLaunchedOnce" and the system version (compared
// numerically with "9.0").
bool shouldFixLanguage(bool hasLaunchedOnce, const std::string& systemVersion);
// The entry function's first step on the standard user defaults: when the
// decision holds, stores the one-element "AppleLanguages" for getCurrentLang
// and synchronises. Answers the code stored, or nothing (also while the user
// defaults cannot be read).
std::optional<std::string> fixLanguage(const std::string& systemVersion);
// The string table to use: "AppleLanguages"[0], else the device's first
// preferred language, else "en"; while the user defaults cannot be read, the
// code of the system's language (MVDoVavSdk::fetchCurrentLang).
std::string stringTableLanguage();

// configApp: takes the shared data manager first, then (first launch only)
// writes "hasLaunchedOnce", "Portrait", "Volume" 100, "Interval" 300 and
// "Language" and synchronises; sets the data manager's interface and data
// languages and remembers the Wi-Fi network. Answers the interface language.
// While the user defaults cannot be read, it writes nothing and takes the
// system's language. `alongside` (an object) is written in the same write:
// the other settings the start sets (with the first launch's values, or on
// their own when the settings can be read and it is no first launch).
int32_t configApp(const Json& alongside = Json::object());

// The store link of the product for an interface language.
std::string getAppStoreUrl(int32_t interfaceLanguage);

// What start-up found of one database in Documents.
struct DatabaseFound {
  platform::StoredRead state = platform::StoredRead::absent;  // by the stored-file rule
  std::string asideAs;  // where a damaged file was moved to
  std::string why;      // why it could not be read
  // Set aside for its format: a newer SQLite made it, and it is whole.
  bool newerFormat() const;
  // Read, but its changes will be refused: a newer SQLite made it that this
  // one reads but never writes, or the file alone cannot be written.
  bool newerReadOnly = false;
  bool fileReadOnly = false;
  std::string path;  // the file
};

// What copyData did, for tests and measurements.
struct CopyDataReport {
  std::string folder;  // Documents
  // Whether a change can be written there.
  platform::FolderState folderState = platform::FolderState::writable;
  DatabaseFound remote;
  DatabaseFound guide;
  bool copiedRemoteDatabase = false;
  bool copiedGuideDatabase = false;
  bool opened = false;                 // "iquendar.db" opened for the ladder
  std::optional<int> versionRead;      // the user version read once
  std::vector<std::string> stepsRun;   // "A".."H", in order, each one that ran
  std::vector<std::string> stepsFailed;
  int versionStored = -1;              // the user version at the end (-1: not opened)
};

// Puts "iquendar.db" and "tv.db" in place in Documents (platform::Paths)
// from the bundle's resources, upgrading an existing "iquendar.db". Each
// follows the stored-file rule (platform::checkStoredFile): an absent one is
// copied; one that cannot be read at the moment is left as it is and the
// store keeps it closed for the run; one that is no sound database or lacks
// a table the upgrade (for "iquendar.db", at the version it holds) or the
// guide (for "tv.db") needs is moved aside with its journals and copied
// afresh. Nothing is written into a file before it passed that look.
CopyDataReport copyData();

// Tells the user once in the window (DataFolderNotice) of each problem
// `report` found: a data folder that is read-only or full, a database that
// could not be read or was set aside, one that takes no change of its own
// (said as that file).
void tellDataFolderProblems(const CopyDataReport& report);

// The tables the upgrade alters without creating them, for a file of
// `version`; what "iquendar.db" must hold to be upgraded.
std::vector<std::string> tablesTheUpgradeNeeds(int version);
// The tables the guide reads; what "tv.db" must hold.
std::vector<std::string> tablesTheGuideNeeds();

}  // namespace startup
