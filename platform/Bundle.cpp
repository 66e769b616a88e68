// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ProjectConstants.h"

namespace fs = std::filesystem;

namespace platform {

// Answers who the application is from compiled-in constants and finds its resource files on disk.
// The one instance holds no state, so pathForResource() works out the folder again through
// resourcePath() on each call.
Bundle& Bundle::main() {
  static Bundle bundle;
  return bundle;
}

std::string Bundle::bundleIdentifier() const { return std::string(project::kBundleIdentifier); }

std::string Bundle::shortVersion() const { return std::string(project::kShortVersion); }

std::string Bundle::buildVersion() const { return std::string(project::kBuildVersion); }

std::string Bundle::resourcePath() const {
  std::error_code ec;
  if (const char* value = std::getenv("MORVEK_RESOURCES"); value != nullptr && value[0] != '\0') {
    fs::path path = fs::absolute(fs::path(value), ec);
    // If the path cannot be made absolute, the variable's value is used as given.
    if (ec) path = fs::path(value);
    return path.lexically_normal().string();
  }
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link to the executable, the folder is looked for under the current
  // directory.
  if (ec) {
    fs::path fallback = fs::current_path(ec);
    return (fallback / "resources").string();
  }
  return (executable.parent_path() / "resources").string();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
  if (name.empty()) return std::nullopt;
  const std::string file = type.empty() ? name : name + "." + type;
  const fs::path path = fs::path(resourcePath()) / file;
  std::error_code ec;
  // A failed check, such as a denied folder, counts as not found instead of throwing.
  if (!fs::exists(path, ec) || ec) return std::nullopt;
  return path.string();
}

}  // namespace platform
