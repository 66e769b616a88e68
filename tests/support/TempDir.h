// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the life of the guard and restores the old
// value (or its absence) afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr unsets
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

// While it lives, no file of this process may grow past `bytes` (a write
// beyond fails with EFBIG instead of raising SIGXFSZ): a failed write that
// permissions cannot make, since the tests may run as root.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = SIG_DFL;
};

// While it lives, file permissions hold for the calling thread also when the
// tests run as root: the capabilities that override them are left out of the
// thread's effective set (and put back afterwards). A file of mode 000 then
// cannot be read, whoever runs the test.
class ScopedPermissionsHold {
 public:
  ScopedPermissionsHold();
  ~ScopedPermissionsHold();
  ScopedPermissionsHold(const ScopedPermissionsHold&) = delete;
  ScopedPermissionsHold& operator=(const ScopedPermissionsHold&) = delete;

 private:
  bool dropped_ = false;
  unsigned effective_[2] = {0, 0};
};

}  // namespace testing_support
