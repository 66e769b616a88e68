// SPDX-License-Identifier: GPL-3.0-or-later
// The one home of every constant whose value is ours to choose. Key material
// lives here and nowhere else: tools/ and the tests include this header.
#pragma once

#include <string_view>

namespace project {

// The 36-byte name from which the code key is derived (a version-5 UUID of it
// in the URL namespace). Every stored code, fixture and the built-in code data
// set are enciphered under that key: this text never changes.
inline constexpr std::string_view kCodeKeyName = "morvek/ir-code-key/2016-05-17.a7c39e";
static_assert(kCodeKeyName.size() == 36, "the code key name is 36 bytes");

// The code key derived from kCodeKeyName, computed once with an independent
// tool; the tests check the derivation against it.
inline constexpr std::string_view kCodeKeyHex = "419cf41e2ff15efaa67f5a5689903537";

inline constexpr std::string_view kApplicationName = "Morvek";
inline constexpr std::string_view kBundleIdentifier = "com.morvek.remote";
inline constexpr std::string_view kShortVersion = "1.0.0";
inline constexpr std::string_view kBuildVersion = "100";

// Default base addresses of the web services. No server of ours exists, so
// every default stays on this machine; the application may override them
// with the user default "ServiceEndpoints".
inline constexpr std::string_view kDefaultUserServiceBase = "http://127.0.0.1:8080/iquendar/services/";
inline constexpr std::string_view kDefaultRemoteServiceBase = "http://127.0.0.1:8080/iquendar/services/";
inline constexpr std::string_view kDefaultOfficialServiceBase = "http://127.0.0.1:8080/iquendarofficial/services/";
inline constexpr std::string_view kDefaultGuideServiceBase = "http://127.0.0.1:8080/epg/shmv/tv/";
inline constexpr std::string_view kDefaultForumBase = "http://127.0.0.1:8080/iquendar/";
inline constexpr std::string_view kDefaultVideoServiceBase = "http://127.0.0.1:8085/";

// Name of the data folder under the XDG data and cache folders.
inline constexpr std::string_view kDataFolderName = "morvek";

}  // namespace project
