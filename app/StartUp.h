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
// system's language.
int32_t configApp();

// The store link of the product for an interface language.
std::string getAppStoreUrl(int32_t interfaceLanguage);

// What copyData did, for tests and measurements.
struct CopyDataReport {
  bool copiedRemoteDatabase = false;
  bool copiedGuideDatabase = false;
  bool opened = false;                 // "iquendar.db" opened for the ladder
  std::optional<int> versionRead;      // the user version read once
  std::vector<std::string> stepsRun;   // "A".."H", in order, each one that ran
  std::vector<std::string> stepsFailed;
  int versionStored = -1;              // the user version at the end (-1: not opened)
};

// Puts "iquendar.db" and "tv.db" in place in Documents (platform::Paths)
// from the bundle's resources, upgrading an existing "iquendar.db".
CopyDataReport copyData();

}  // namespace startup
