// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ServiceEndpoints.h"

#include <array>

#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"

namespace {

// One base: its name in the overrides, its member and its default.
struct Base {
  const char* name;
  std::string ServiceEndpoints::*member;
  std::string_view fallback;
};

// The three builders below loop over this table, so a field of ServiceEndpoints without a row here
// stays empty in all of them. The array size has to match the rows: spare elements would hold a
// null name and a null member pointer.
constexpr std::array<Base, 11> kBases = {{
    {"user", &ServiceEndpoints::user, project::kDefaultUserServiceBase},
    {"remote", &ServiceEndpoints::remote, project::kDefaultRemoteServiceBase},
    {"official", &ServiceEndpoints::official, project::kDefaultOfficialServiceBase},
    {"guide", &ServiceEndpoints::guide, project::kDefaultGuideServiceBase},
    {"forum", &ServiceEndpoints::forum, project::kDefaultForumBase},
    {"video", &ServiceEndpoints::video, project::kDefaultVideoServiceBase},
    {"task", &ServiceEndpoints::task, project::kDefaultTaskServiceBase},
    {"family", &ServiceEndpoints::family, project::kDefaultFamilyServiceBase},
    {"airplug", &ServiceEndpoints::airplug, project::kDefaultAirplugServiceBase},
    {"appstore", &ServiceEndpoints::appstore, project::kDefaultAppStoreBase},
    {"manometer", &ServiceEndpoints::manometer, project::kDefaultManometerServiceBase},
}};

// The path part of a default base: everything after "scheme://host:port".
std::string pathOf(std::string_view url) {
  const size_t scheme = url.find("://");
  const size_t slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  return slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
}

}  // namespace

ServiceEndpoints ServiceEndpoints::defaults() {
  ServiceEndpoints e;
  for (const Base& base : kBases) e.*base.member = std::string(base.fallback);
  return e;
}

ServiceEndpoints ServiceEndpoints::allAt(const std::string& origin) {
  ServiceEndpoints e;
  // `origin` must not end in "/", because the path added here begins with one.
  for (const Base& base : kBases) e.*base.member = origin + pathOf(base.fallback);
  return e;
}

ServiceEndpoints ServiceEndpoints::withOverrides(const Json& overrides) {
  ServiceEndpoints e = defaults();
  if (!overrides.is_object()) return e;
  for (const Base& base : kBases) {
    auto it = overrides.find(base.name);
    // An empty text keeps the default, just as a missing entry does.
    if (it != overrides.end() && it->is_string() && !it->get<std::string>().empty())
      e.*base.member = it->get<std::string>();
  }
  return e;
}

ServiceEndpoints ServiceEndpoints::fromUserDefaults() {
  try {
    // A missing value, or anything thrown while it is read or applied, ends in the plain defaults
    // below.
    if (auto value = platform::UserDefaults::standard().objectForKey("ServiceEndpoints"))
      return withOverrides(*value);
  } catch (...) {
  }
  return defaults();
}
