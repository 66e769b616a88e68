// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testing_support {

// Guards that change the surroundings of a test in their constructor and undo it in their
// destructor. The environment, the file size limit and the signal handler belong to the whole
// process, the capabilities to one thread. Guards of the same kind must end in reverse order,
// since each restores what it found.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvek-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so the pattern must be writable and afterwards
  // holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    // The flag tells a variable that was set but empty from one that was absent.
    hadOld_ = true;
    old_ = old;
  }
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (hadOld_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &old_);
  struct rlimit limit = old_;
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
  // without privileges.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

namespace {

// The thread's capability sets (capget/capset act on the calling thread).
bool capabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedPermissionsHold::ScopedPermissionsHold() {
  __user_cap_data_struct data[2]{};
  if (!capabilities(data)) return;
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Each capability is one bit in an array of 32-bit words: CAP_FOWNER is 3, so word 0 loses bit
    // 3. The permitted set is untouched, which lets the destructor put the bits back.
    data[cap / 32].effective &= ~(1u << (cap % 32));
  }
  if (!setCapabilities(data)) throw std::runtime_error("capset failed");
  dropped_ = true;
}

ScopedPermissionsHold::~ScopedPermissionsHold() {
  if (!dropped_) return;
  __user_cap_data_struct data[2]{};
  // The sets are read again so that only the effective one is changed; this must run on the
  // constructor's thread.
  if (!capabilities(data)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  setCapabilities(data);
}

}  // namespace testing_support
