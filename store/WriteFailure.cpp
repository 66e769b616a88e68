// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WriteFailure.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iostream>
#include <set>
#include <utility>

#include "platform/DataFiles.h"
#include "platform/DataFolderDoor.h"
#include "platform/Strings.h"

namespace {

// How long a look waits for another process's write to end.
constexpr int kBusyWaitMs = 2000;

}  // namespace

std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its ending zero
  std::ifstream in(path, std::ios::binary);
  char head[100];
  if (!in || !in.read(head, sizeof head)) return std::nullopt;
  if (std::memcmp(head, kMagic, sizeof kMagic) != 0) return std::nullopt;
  const auto byte = [&head](size_t at) { return static_cast<unsigned char>(head[at]); };
  DatabaseHeader header;
  header.writeVersion = byte(18);
  header.readVersion = byte(19);
  header.schemaFormat = (uint32_t{byte(44)} << 24) | (uint32_t{byte(45)} << 16) | (uint32_t{byte(46)} << 8) | byte(47);
  return header;
}

bool isNewerReadOnlyDatabase(const std::string& path) {
  const auto header = readDatabaseHeader(path);
  if (!header || !header->readOnly()) return false;
  platform::sayNewerFormat(path);
  return true;
}

platform::Understood lookAtDatabase(const std::string& path, std::string& why,
                                    const std::function<std::vector<std::string>(int version)>& needed) {
  using platform::Understood;
  struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
  };
  auto open = [&](Connection& c, int flags) {
    if ((flags & SQLITE_OPEN_READONLY) == 0 && !platform::admitWrite(path, platform::WriteWay::database))
      return SQLITE_CANTOPEN;
    const int rc = sqlite3_open_v2(path.c_str(), &c.db, flags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(c.db, 1);
      sqlite3_busy_timeout(c.db, kBusyWaitMs);
    }
    return rc;
  };
  // Each row's first column; the result code of the last step.
  auto query = [](sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    rows.clear();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(statement);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
    return rc;
  };
  // A file whose header asks for a newer reader is whole: SQLite would only
  // call it no database.
  if (const auto header = readDatabaseHeader(path); header && header->readVersion > 2) {
    why = kNewerDatabaseFormat;
    return Understood::newer;
  }
  Connection c;
  // A file SQLite will never read (a schema format above the one it knows)
  // is set aside as one it takes for no database: waiting does not help.
  auto damaged = [&c](int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return true;
    return primary == SQLITE_ERROR && c.db && std::strcmp(sqlite3_errmsg(c.db), kNewerDatabaseFormat) == 0;
  };
  // What a file that will never be read is: newer where SQLite says so.
  auto setAside = [&c, &why](int rc) {
    why = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc);
    return why == kNewerDatabaseFormat ? Understood::newer : Understood::no;
  };

  int rc = open(c, SQLITE_OPEN_READONLY);
  std::vector<std::string> rows;
  if (rc == SQLITE_OK) rc = query(c.db, "PRAGMA quick_check;", rows);
  if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) {
    // An interrupted write left its journal: played back by a connection
    // that may write, the file is what it was before that write. Only a
    // database's journal beside a database is played back: anything else
    // would be written into, or the journal taken away.
    static constexpr char kDatabaseMagic[] = "SQLite format 3";  // with its ending zero
    static constexpr unsigned char kJournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    const std::optional<std::string> head = platform::readWholeFile(path);
    const std::optional<std::string> journal = platform::readWholeFile(path + "-journal");
    const bool sound =
        head && head->compare(0, sizeof kDatabaseMagic, std::string(kDatabaseMagic, sizeof kDatabaseMagic)) == 0 &&
        (!journal || journal->compare(0, sizeof kJournalMagic,
                                      std::string(reinterpret_cast<const char*>(kJournalMagic), sizeof kJournalMagic)) == 0);
    if (!sound) {
      why = "a journal that does not belong to a database";
      return Understood::no;
    }
    Connection writer;
    rc = open(writer, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) rc = query(writer.db, "PRAGMA quick_check;", rows);
    std::swap(c.db, writer.db);
  }
  if (damaged(rc)) return setAside(rc);
  if (rc != SQLITE_DONE) {
    why = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc);
    return Understood::notNow;
  }
  if (rows != std::vector<std::string>{"ok"}) {
    why = rows.empty() ? "no answer to the integrity check" : rows.front();
    return Understood::no;
  }
  rc = query(c.db, "PRAGMA user_version;", rows);
  if (damaged(rc)) return setAside(rc);
  if (rc != SQLITE_DONE || rows.size() != 1) {
    why = sqlite3_errmsg(c.db);
    return Understood::notNow;
  }
  const int version = std::atoi(rows.front().c_str());
  rc = query(c.db, "SELECT name FROM sqlite_master WHERE type = 'table';", rows);
  if (damaged(rc)) return setAside(rc);
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(c.db);
    return Understood::notNow;
  }
  const std::set<std::string> tables(rows.begin(), rows.end());
  for (const std::string& table : needed(version)) {
    if (tables.count(table) == 0) {
      why = "no table " + table + " at version " + std::to_string(version);
      std::cerr << path << " is not the database the application keeps there (" << why << ")\n";
      return Understood::no;
    }
  }
  return Understood::yes;
}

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

bool fileTakesWrites(const std::string& path) {
  // Asked, not opened: closing a descriptor of a database this process has
  // open would drop SQLite's locks on it. The effective rights answer, as
  // for a write.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  return errno == ENOENT;
}

StoreWriteFault storeWriteFaultOfFile(StoreWriteFault fault, const std::string& path) {
  if (fault != StoreWriteFault::readOnly) return fault;
  if (isNewerReadOnlyDatabase(path)) return StoreWriteFault::newerFormat;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!fileTakesWrites(path) && platform::folderState(folder.empty() ? "." : folder, 4096) == platform::FolderState::writable)
    return StoreWriteFault::fileReadOnly;
  return fault;
}

bool isFileFault(StoreWriteFault fault) {
  return fault == StoreWriteFault::fileReadOnly || fault == StoreWriteFault::newerFormat;
}

std::string storeWriteFaultText(StoreWriteFault fault, const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  switch (fault) {
    case StoreWriteFault::fileReadOnly:
      return platform::format(platform::localized("StoreFault_FileReadOnly %@"), {name});
    case StoreWriteFault::newerFormat:
      return platform::format(platform::localized("StoreFault_NewerFormat %@"), {name});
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
    case StoreWriteFault::fileReadOnly:
      return DataFolderProblem::fileReadOnly;
    case StoreWriteFault::newerFormat:
      return DataFolderProblem::databaseNewerReadOnly;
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
