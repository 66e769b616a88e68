// SPDX-License-Identifier: GPL-3.0-or-later
// The base addresses of the web services, as whole URLs ending in "/".
// Defaults stay on this machine; tests point every base at a fake server.
#pragma once

#include <string>

#include "platform/Types.h"

struct ServiceEndpoints {
  std::string user;      // user and remote server
  std::string remote;
  std::string official;  // official remote server
  std::string guide;     // programme guide server
  std::string forum;     // forum; help files under "app/"
  std::string video;
  std::string task;  // task and common service
  std::string family;  // family groups
  std::string airplug;  // socket cloud service
  std::string appstore;  // the set-top box's application store
  std::string manometer;  // blood-pressure service

  static ServiceEndpoints defaults();
  // Every base set to `base` plus the default path of each server (for
  // tests: "http://127.0.0.1:<port>").
  static ServiceEndpoints allAt(const std::string& origin);
  // The defaults with the overrides of a map {"user": url, "remote": url,
  // "official", "guide", "forum", "video", "task", "family", "airplug",
  // "appstore", "manometer"}; entries that are not text are ignored.
  static ServiceEndpoints withOverrides(const Json& overrides);
  // The defaults with the user default "ServiceEndpoints" applied.
  static ServiceEndpoints fromUserDefaults();

  bool operator==(const ServiceEndpoints&) const = default;
};
