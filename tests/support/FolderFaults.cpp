// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FolderFaults.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

namespace testing_support {

// Makes a folder refuse writes, by its permissions or by a file size limit, for as long as a
// ScopedStoreFault lives. The constructor sets up one of the two faults, and the destructor lifts
// both.
void setFolderReadOnly(const std::filesystem::path& folder, bool readOnly) {
  if (!readOnly) ::chmod(folder.c_str(), 0755);
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty walk instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) ::chmod(entry.path().c_str(), readOnly ? 0444 : 0644);
  if (readOnly) ::chmod(folder.c_str(), 0555);
}

const std::vector<StoreFaultCase>& storeFaultCases() {
  static const std::vector<StoreFaultCase> kCases{
      {"read-only folder", StoreFault::readOnly, StoreWriteFault::readOnly},
      {"full disk", StoreFault::full, StoreWriteFault::full},
  };
  return kCases;
}

ScopedStoreFault::ScopedStoreFault(std::filesystem::path folder, StoreFault fault) : folder_(std::move(folder)) {
  if (fault == StoreFault::full) {
    limit_.emplace(1);
    return;
  }
  hold_.emplace();
  setFolderReadOnly(folder_, true);
}

ScopedStoreFault::~ScopedStoreFault() {
  // Resetting the optional that was never filled does nothing, so both faults share this path. The
  // modes end as 0755 and 0644 either way.
  limit_.reset();
  hold_.reset();
  setFolderReadOnly(folder_, false);
}

}  // namespace testing_support
