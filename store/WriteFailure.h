// SPDX-License-Identifier: GPL-3.0-or-later
// What stood in the way of a write to the remote database: a full disk, a
// read-only data folder or an I/O error, told apart by SQLite's result code
// and the operating system's error number behind it; and what a look at a
// stored database found, for the stored-file rule (platform/DataFiles.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"

// SQLite's reason for a database file of a schema format above the one it
// reads (made by a newer SQLite): whole, and not damaged.
inline constexpr const char* kNewerDatabaseFormat = "unsupported file format";

// A read-only look at a database file that the stored-file rule found
// readable (platform::checkStoredFile's `look`): whether SQLite takes it for
// a sound database and it holds the tables `needed` names for the version it
// holds. A file SQLite will never read is not understood, with
// kNewerDatabaseFormat in `why` when its format is newer. Nothing is written,
// except that a journal left by an interrupted write of a sound file is
// played back as SQLite always does.
platform::Understood lookAtDatabase(const std::string& path, std::string& why,
                                    const std::function<std::vector<std::string>(int version)>& needed);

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

