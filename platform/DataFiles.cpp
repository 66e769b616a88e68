// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kAsideSuffix = ".corrupt";

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The steps shared by every whole write: `fill` writes the temporary file's
// contents through its descriptor.
bool replaceWith(const std::string& path, const std::function<bool(int fd)>& fill) {
  const fs::path target(path);
  fs::path temporary = target;
  temporary += kTempSuffix;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = fill(fd) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(target.parent_path());
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents) {
  return replaceWith(path, [&](int fd) { return writeAll(fd, contents.data(), contents.size()); });
}

bool copyFileAtomically(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const bool ok = replaceWith(target, [&](int fd) {
    std::array<char, 64 * 1024> buffer{};
    while (true) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (!writeAll(fd, buffer.data(), static_cast<size_t>(n))) return false;
    }
  });
  ::close(in);
  return ok;
}

void moveAside(const std::string& path) {
  std::error_code ec;
  fs::path aside(path);
  aside += kAsideSuffix;
  fs::rename(path, aside, ec);
  if (ec) {
    // A folder of that name is in the way.
    fs::remove_all(aside, ec);
    fs::rename(path, aside, ec);
  }
  if (!ec) std::fprintf(stderr, "%s could not be read; it was moved aside as %s\n", path.c_str(), aside.c_str());
}

}  // namespace platform
