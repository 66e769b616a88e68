// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the files of the data and cache folders: whole or not at all, for
// the user alone, and a damaged file kept aside rather than overwritten.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `contents` to `path`: "<path>.tmp" in the same folder is created
// for the user alone (mode 600, not following a link), written, flushed to
// the disk and renamed over `path`, and the rename is made durable. On any
// failure false is answered, the old file stays whole and nothing is left.
bool writeFileAtomically(const std::string& path, std::string_view contents);
// Copies `source` to `target` the same way.
bool copyFileAtomically(const std::string& source, const std::string& target);
// Moves a file that cannot be read to "<path>.corrupt" (replacing an earlier
// one), so that the next write of `path` starts afresh without destroying it.
void moveAside(const std::string& path);

}  // namespace platform
