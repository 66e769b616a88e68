// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ServiceEndpoints.h"

#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"

namespace {

// The path part of a default base: everything after "scheme://host:port".
std::string pathOf(std::string_view url) {
  const size_t scheme = url.find("://");
  const size_t slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  return slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
}

void apply(const Json& overrides, const char* name, std::string& target) {
  auto it = overrides.find(name);
  if (it != overrides.end() && it->is_string() && !it->get<std::string>().empty()) target = it->get<std::string>();
}

}  // namespace

ServiceEndpoints ServiceEndpoints::defaults() {
  return ServiceEndpoints{std::string(project::kDefaultUserServiceBase),
                          std::string(project::kDefaultRemoteServiceBase),
                          std::string(project::kDefaultOfficialServiceBase),
                          std::string(project::kDefaultGuideServiceBase),
                          std::string(project::kDefaultForumBase),
                          std::string(project::kDefaultVideoServiceBase),
                          std::string(project::kDefaultTaskServiceBase),
                          std::string(project::kDefaultAirplugServiceBase)};
}

ServiceEndpoints ServiceEndpoints::allAt(const std::string& origin) {
  const ServiceEndpoints d = defaults();
  return ServiceEndpoints{origin + pathOf(d.user),  origin + pathOf(d.remote), origin + pathOf(d.official),
                          origin + pathOf(d.guide), origin + pathOf(d.forum),  origin + pathOf(d.video),
                          origin + pathOf(d.task),  origin + pathOf(d.airplug)};
}

ServiceEndpoints ServiceEndpoints::withOverrides(const Json& overrides) {
  ServiceEndpoints e = defaults();
  if (!overrides.is_object()) return e;
  apply(overrides, "user", e.user);
  apply(overrides, "remote", e.remote);
  apply(overrides, "official", e.official);
  apply(overrides, "guide", e.guide);
  apply(overrides, "forum", e.forum);
  apply(overrides, "video", e.video);
  apply(overrides, "task", e.task);
  apply(overrides, "airplug", e.airplug);
  return e;
}

ServiceEndpoints ServiceEndpoints::fromUserDefaults() {
  try {
    if (auto value = platform::UserDefaults::standard().objectForKey("ServiceEndpoints"))
      return withOverrides(*value);
  } catch (...) {
  }
  return defaults();
}
