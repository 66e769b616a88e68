// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FolderFaults.h"

#include <sys/stat.h>

#include <system_error>

namespace testing_support {

void setFolderReadOnly(const std::filesystem::path& folder, bool readOnly) {
  if (!readOnly) ::chmod(folder.c_str(), 0755);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) ::chmod(entry.path().c_str(), readOnly ? 0444 : 0644);
  if (readOnly) ::chmod(folder.c_str(), 0555);
}

}  // namespace testing_support
