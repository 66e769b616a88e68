// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder that takes no change, as the folder-fault tests make it.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "store/WriteFailure.h"
#include "support/TempDir.h"

namespace testing_support {

// Makes the folder and the files directly in it read-only (refused also to
// root while a ScopedPermissionsHold lives), or writable again.
void setFolderReadOnly(const std::filesystem::path& folder, bool readOnly);

// A folder the store cannot write: read-only, or on a full disk.
enum class StoreFault { readOnly, full };
// The faults a refused-change walk is run under, each named, with the
// reason the store says for it.
struct StoreFaultCase {
  const char* name;
  StoreFault fault;
  StoreWriteFault said;
};
const std::vector<StoreFaultCase>& storeFaultCases();

// `fault` held on `folder` while it lives (read-only, refused also to
// root; or no file may grow); the folder writable again after.
class ScopedStoreFault {
 public:
  ScopedStoreFault(std::filesystem::path folder, StoreFault fault);
  ~ScopedStoreFault();
  ScopedStoreFault(const ScopedStoreFault&) = delete;
  ScopedStoreFault& operator=(const ScopedStoreFault&) = delete;

 private:
  std::filesystem::path folder_;
  std::optional<ScopedPermissionsHold> hold_;
  std::optional<ScopedFileSizeLimit> limit_;
};

}  // namespace testing_support
