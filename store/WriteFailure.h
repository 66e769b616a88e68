// SPDX-License-Identifier: GPL-3.0-or-later
// What stood in the way of a write to the remote database: a full disk, a
// read-only data folder or an I/O error, told apart by SQLite's result code
// and the operating system's error number behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DataFolderNotice.h"

enum class StoreWriteFault {
  none,
  full,      // no space left, or a file-size limit reached
  readOnly,  // the file, its folder or the file system cannot be written
  io,        // any other failure of the disk
};

// The fault of a failed write with SQLite result code `code` (primary or
// extended) and system error number `systemErrno` (0 when none).
StoreWriteFault classifyStoreWriteFault(int code, int systemErrno);

// The fault of a failed write of a file in `folder` that gave no reason of
// its own, as the folder stands now: full, read-only, else an I/O error.
StoreWriteFault storeWriteFaultOfFolder(const std::string& folder);

// What a failed write is said as on the screen that asked for it, in the
// current language ("Not enough space to save", "The data folder is
// read-only", ...).
std::string storeWriteFaultText(StoreWriteFault fault);

// The data folder's problem a fault is: a full or a read-only folder; none
// for other faults.
std::optional<DataFolderProblem> dataFolderProblemOf(StoreWriteFault fault);

// The one window notice of a full or read-only data folder `folder`, in the
// current language: what happened and what the user can do (the texts of
// DataFolderNotice). Empty for other faults.
std::string dataFolderNoticeText(StoreWriteFault fault, const std::string& folder);

// The notification posted once per run, at the first write that fails for
// a full or read-only data folder (which the window is told of through
// DataFolderNotice); its user info holds "text" (the notice,
// a std::string), "fault" (the StoreWriteFault) and "folder" (a std::string).
inline constexpr const char* kDataFolderWriteFailedNotification = "dataFolderWriteFailed";

