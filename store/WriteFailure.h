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
// reads (made by a newer SQLite): whole, and not damaged. Also given by
// lookAtDatabase for a file whose header asks for a newer reader.
inline constexpr const char* kNewerDatabaseFormat = "unsupported file format";

// What the header of a database file says of the SQLite it needs.
struct DatabaseHeader {
  int writeVersion = 1;        // byte 18: above 2, SQLite reads the file but never writes it
  int readVersion = 1;         // byte 19: above 2, SQLite does not read it at all
  uint32_t schemaFormat = 0;   // bytes 44 to 47: above 4, SQLite does not read it
  // Made by a newer SQLite and not to be read by this one.
  bool unreadable() const { return readVersion > 2 || schemaFormat > 4; }
  // Made by a newer SQLite: readable, never written.
  bool readOnly() const { return !unreadable() && writeVersion > 2; }
};
// The header of the database file at `path`; nothing when the file cannot
// be read or does not begin as a SQLite 3 database.
std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path);
// Whether the database file at `path` was made by a newer SQLite that this
// one reads but never writes (its header's byte 18 alone). Such a file is
// said on standard error once, as one this SQLite cannot read is (byte 19).
bool isNewerReadOnlyDatabase(const std::string& path);

// A read-only look at a database file that the stored-file rule found
// readable (platform::checkStoredFile's `look`): whether SQLite takes it for
// a sound database and it holds the tables `needed` names for the version it
// holds. A file SQLite will never read is not understood, with
// kNewerDatabaseFormat in `why` when its format is newer (its header asks
// for a newer reader, byte 19, or a newer schema format, byte 47). Nothing is written,
// except that a journal left by an interrupted write of a sound file is
// played back as SQLite always does.
platform::Understood lookAtDatabase(const std::string& path, std::string& why,
                                    const std::function<std::vector<std::string>(int version)>& needed);

enum class StoreWriteFault {
  none,
  full,      // no space left, or a file-size limit reached
  readOnly,  // the folder or the file system cannot be written
  io,        // any other failure of the disk
  // The folder takes changes but the file does not:
  fileReadOnly,  // its permissions refuse writing
  newerFormat,   // a newer SQLite made it, which this one reads but never writes
};

// The fault of a failed write with SQLite result code `code` (primary or
// extended) and system error number `systemErrno` (0 when none).
StoreWriteFault classifyStoreWriteFault(int code, int systemErrno);

// The fault of a failed write of a file in `folder` that gave no reason of
// its own, as the folder stands now: full, read-only, else an I/O error.
StoreWriteFault storeWriteFaultOfFolder(const std::string& folder);

// A read-only fault of the database file at `path` told apart as the file
// and its folder stand now: the file's own (fileReadOnly, or newerFormat by
// its header) when the folder takes changes; any other fault as it is.
StoreWriteFault storeWriteFaultOfFile(StoreWriteFault fault, const std::string& path);

// Whether the file at `path` can be opened for writing now (nothing is written).
bool fileTakesWrites(const std::string& path);

// Whether the fault is of one file rather than of the data folder.
bool isFileFault(StoreWriteFault fault);

// What a failed write is said as on the screen that asked for it, in the
// current language ("Not enough space to save", "The data folder is
// read-only", ...); a fault of one file names `file`.
std::string storeWriteFaultText(StoreWriteFault fault, const std::string& file = {});

// The data folder's problem a fault is: a full or a read-only folder, or a
// file of it that takes no change; none for other faults.
std::optional<DataFolderProblem> dataFolderProblemOf(StoreWriteFault fault);

// The one window notice of a full or read-only data folder `folder` (for a
// fault of one file: that file's path), in the current language: what
// happened and what the user can do (the texts of DataFolderNotice). Empty
// for other faults.
std::string dataFolderNoticeText(StoreWriteFault fault, const std::string& folder);

// The notification posted once per run, at the first write that fails for
// a full or read-only data folder (which the window is told of through
// DataFolderNotice); its user info holds "text" (the notice,
// a std::string), "fault" (the StoreWriteFault) and "folder" (a std::string).
inline constexpr const char* kDataFolderWriteFailedNotification = "dataFolderWriteFailed";

