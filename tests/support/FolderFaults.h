// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder that takes no change, as the folder-fault tests make it.
#pragma once

#include <filesystem>

namespace testing_support {

// Makes the folder and the files directly in it read-only (refused also to
// root while a ScopedPermissionsHold lives), or writable again.
void setFolderReadOnly(const std::filesystem::path& folder, bool readOnly);

}  // namespace testing_support
