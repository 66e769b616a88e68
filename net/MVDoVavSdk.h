// SPDX-License-Identifier: GPL-3.0-or-later
// Facts about the application and the phone that the service clients send:
// a dictionary of application facts made once per process, the device id,
// the bundle identifier, the phone's language and the interface language
// index. Safe on any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class MVDoVavSdk {
 public:
  // {"device", "model", "sys_ver", "bundle", "bundle_id", "apk_ver", "build"},
  // made on the first call under a once-only guard and kept for the process.
  static const Json& getApkInfo();
  static std::string getDeviceId();
  static std::string getBundleId();

  // The first element of the user default "AppleLanguages" when it is a
  // non-empty list, else the platform's first preferred language.
  static std::string deviceLanguage();
  // The index (0-20) of the first language code that deviceLanguage()
  // begins with; any other "zh…" gives 0; anything else -1.
  static int32_t fetchCurrentLang();
  // The user default "Language" when it holds a value, else fetchCurrentLang().
  static int32_t getCurrentLang();
  // The language code of an index ("zh-Hans", "en", ...), "" outside 0-20.
  static std::string languageCode(int32_t index);
};
