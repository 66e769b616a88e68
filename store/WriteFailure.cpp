// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WriteFailure.h"

#include <sqlite3.h>

#include <cerrno>

#include "platform/DataFiles.h"
#include "platform/Strings.h"

StoreWriteFault classifyStoreWriteFault(int code, int systemErrno) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return StoreWriteFault::full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return StoreWriteFault::readOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:  // CANTOPEN: the journal cannot be made beside the file
      // The system's error tells what the disk said (the number is only
      // looked at for these, where it belongs to the failure).
      if (systemErrno == ENOSPC || systemErrno == EFBIG || systemErrno == EDQUOT) return StoreWriteFault::full;
      if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM) return StoreWriteFault::readOnly;
      return (code & 0xff) == SQLITE_CANTOPEN ? StoreWriteFault::readOnly : StoreWriteFault::io;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreWriteFault::io;
    default:
      // Not the disk: a constraint, a busy file ... ("Save failed").
      return StoreWriteFault::none;
  }
}

std::string storeWriteFaultText(StoreWriteFault fault) {
  switch (fault) {
    case StoreWriteFault::full:
      return platform::localized("Not enough space to save");
    case StoreWriteFault::readOnly:
      return platform::localized("The data folder is read-only");
    case StoreWriteFault::io:
      return platform::localized("The disk reported an error: nothing was saved");
    case StoreWriteFault::none:
      break;
  }
  return platform::localized("Save failed");
}

std::optional<DataFolderProblem> dataFolderProblemOf(StoreWriteFault fault) {
  switch (fault) {
    case StoreWriteFault::full:
      return DataFolderProblem::folderFull;
    case StoreWriteFault::readOnly:
      return DataFolderProblem::folderReadOnly;
    default:
      return std::nullopt;
  }
}

std::string dataFolderNoticeText(StoreWriteFault fault, const std::string& folder) {
  const auto problem = dataFolderProblemOf(fault);
  return problem ? DataFolderNotice::text(*problem, folder) : std::string();
}

StoreWriteFault storeWriteFaultOfFolder(const std::string& folder) {
  switch (platform::folderState(folder, 4096)) {
    case platform::FolderState::full:
      return StoreWriteFault::full;
    case platform::FolderState::readOnly:
      return StoreWriteFault::readOnly;
    case platform::FolderState::writable:
      break;
  }
  return StoreWriteFault::io;
}
