// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "platform/ProjectConstants.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Works out the home, data and cache folders from environment variables, with XDG locations and
// the account database as fallbacks. Nothing is remembered between calls, so a changed variable
// takes effect at the next one. documents() and caches() create what they name, while home() and
// documentsNamed() only name it. keepPrivate() sets the umask before it asks for the two folders,
// so those it creates are private from the start.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Resolves a relative path against the current directory and folds "." and ".." as text, without
// following links: "/a/./b/" becomes "/a/b". A lone "/" keeps its slash.
std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path result = fs::absolute(fs::path(path), ec);
  if (ec) result = fs::path(path);
  result = result.lexically_normal();
  std::string text = result.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string accountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf() gives -1 when the system sets no limit.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE) {
      // ERANGE means the entry did not fit. Doubling from 16384, the eighth and last attempt has 2
      // MiB.
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc == 0 && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0')
      return std::string(found->pw_dir);
    break;
  }
  // Without a usable account entry the temporary folder stands in, so home() is never empty.
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  return ec ? std::string("/tmp") : temp.string();
}

// The base folder from an XDG variable, when it holds an absolute path.
std::string xdgBase(const char* variable, const char* fallbackUnderHome) {
  const std::string value = environment(variable);
  if (!value.empty() && value.front() == '/') return value;
  return (fs::path(Paths::home()) / fallbackUnderHome).string();
}

std::string created(const std::string& folder) {
  std::error_code ec;
  // The error is dropped on purpose: the caller gets the name either way.
  fs::create_directories(folder, ec);
  return folder;
}

}  // namespace

std::string Paths::home() {
  const std::string value = environment("HOME");
  if (!value.empty()) return absolute(value);
  return absolute(accountHome());
}

std::string Paths::documents() { return created(documentsNamed()); }

std::string Paths::documentsNamed() {
  const std::string override = environment("MORVEK_HOME");
  if (!override.empty()) return absolute(override);
  const fs::path base = xdgBase("XDG_DATA_HOME", ".local/share");
  return absolute((base / std::string(project::kDataFolderName)).string());
}

void Paths::keepPrivate() {
  ::umask(077);
  for (const std::string& folder : {documents(), caches()}) {
    if (::chmod(folder.c_str(), 0700) == 0) continue;
    // Said once a run and folder: the application goes on, but the user should know.
    static std::mutex mutex;
    static std::set<std::string> told;
    // Taken before the lock and the insertion, which may overwrite errno.
    const int error = errno;
    std::lock_guard<std::mutex> lock(mutex);
    if (told.insert(folder).second)
      std::fprintf(stderr, "the folder %s could not be made private to this user (%s)\n", folder.c_str(),
                   std::strerror(error));
  }
}

std::string Paths::caches() {
  const std::string override = environment("MORVEK_HOME");
  if (!override.empty()) return created(absolute((fs::path(override) / "Caches").string()));
  const fs::path base = xdgBase("XDG_CACHE_HOME", ".cache");
  return created(absolute((base / std::string(project::kDataFolderName)).string()));
}

}  // namespace platform
