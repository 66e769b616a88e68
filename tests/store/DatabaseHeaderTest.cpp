// SPDX-License-Identifier: GPL-3.0-or-later
// What a database file's header says of the SQLite that made it, as the
// stored-file look and a refused write read it: a newer reader asked for
// (byte 19) or a newer schema format (bytes 44 to 47) makes a whole file of
// a newer format, never a damaged one; a newer writer alone (byte 18) leaves
// it readable, and a write refused there is the file's own fault; so is one
// refused by the file's permissions in a folder that takes changes.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "store/WriteFailure.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

void makeDatabase(const fs::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes (id integer primary key, text); INSERT INTO notes (text) VALUES ('mine');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

void writeAt(const fs::path& path, size_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A row added through SQLite: its result code, and the system's error behind it.
int addNote(const fs::path& path, int& systemErrno) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open(path.c_str(), &db);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    rc = sqlite3_exec(db, "INSERT INTO notes (text) VALUES ('more');", nullptr, nullptr, nullptr);
  }
  systemErrno = db ? sqlite3_system_errno(db) : 0;
  sqlite3_close(db);
  return rc;
}

std::vector<std::string> notesTable(int) { return {"notes"}; }

TEST(DatabaseHeaderTest, ANewerFormatIsToldApartFromDamageByEachSignOfTheHeader) {
  struct Row {
    const char* name;
    size_t offset;
    std::string bytes;
    platform::Understood look;
    bool newer;     // said as a newer format
    bool readOnly;  // read, but never written
  };
  const std::vector<Row> rows = {
      {"as SQLite made it", 0, "", platform::Understood::yes, false, false},
      {"a newer reader asked for (byte 19)", 18, std::string("\3\3", 2), platform::Understood::newer, true, false},
      {"a newer writer alone (byte 18)", 18, std::string("\3", 1), platform::Understood::yes, false, true},
      {"a newer schema format (byte 47)", 44, std::string("\0\0\0\5", 4), platform::Understood::newer, true, false},
      {"damaged: no database header", 0, "Not a database!!", platform::Understood::no, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const fs::path path = dir / "iquendar.db";
    makeDatabase(path);
    if (!row.bytes.empty()) writeAt(path, row.offset, row.bytes);
    const std::string before = bytesOf(path);
    // A file only a newer SQLite writes is named on standard error as newer
    // too, once however often it is met (each look, each refused write).
    if (row.look == platform::Understood::yes) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(isNewerReadOnlyDatabase(path.string()), row.readOnly);
      EXPECT_EQ(isNewerReadOnlyDatabase(path.string()), row.readOnly);
      EXPECT_EQ(storeWriteFaultOfFile(StoreWriteFault::readOnly, path.string()) == StoreWriteFault::newerFormat,
                row.readOnly);
      const std::string note = testing::internal::GetCapturedStderr();
      EXPECT_EQ(note, row.readOnly ? path.string() + " is of a newer format than this program writes; it is read, "
                                                     "and no change is written to it\n"
                                   : std::string())
          << "said once, naming the file";
    }
    std::string why;
    EXPECT_EQ(lookAtDatabase(path.string(), why, notesTable), row.look);
    EXPECT_EQ(why == kNewerDatabaseFormat, row.newer) << why;
    const auto header = readDatabaseHeader(path.string());
    ASSERT_EQ(header.has_value(), row.offset != 0 || row.bytes.empty());
    if (header) {
      EXPECT_EQ(header->unreadable(), row.newer);
      EXPECT_EQ(header->readOnly(), row.readOnly);
    }
    EXPECT_EQ(bytesOf(path), before) << "a look writes nothing";
    if (row.readOnly) {
      // A write is refused, and the refusal is the file's, not the folder's.
      int systemErrno = 0;
      const int rc = addNote(path, systemErrno);
      EXPECT_NE(rc, SQLITE_OK);
      EXPECT_EQ(storeWriteFaultOfFile(classifyStoreWriteFault(rc, systemErrno), path.string()),
                StoreWriteFault::newerFormat);
      EXPECT_EQ(bytesOf(path), before);
    }
    // Standard error says what the window says: newer is never called damaged.
    testing::internal::CaptureStderr();
    const platform::StoredCheck check = platform::checkStoredFile(
        path.string(), [](const std::string& file, std::string& w) { return lookAtDatabase(file, w, notesTable); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(check.state == platform::StoredRead::damaged, row.look != platform::Understood::yes);
    EXPECT_EQ(said.find("newer") != std::string::npos, row.newer) << said;
    EXPECT_EQ(said.find("damaged") != std::string::npos, row.look == platform::Understood::no) << said;
  }
}

TEST(DatabaseHeaderTest, AReadOnlyFileIsItsOwnFaultOnlyWhereTheFolderTakesChanges) {
  TempDir dir;
  const fs::path path = dir / "tv.db";
  makeDatabase(path);
  {
    testing_support::ScopedPermissionsHold permissions;  // refused also to root
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_FALSE(fileTakesWrites(path.string()));
    int systemErrno = 0;
    const int rc = addNote(path, systemErrno);
    EXPECT_EQ(classifyStoreWriteFault(rc, systemErrno), StoreWriteFault::readOnly);
    EXPECT_EQ(storeWriteFaultOfFile(classifyStoreWriteFault(rc, systemErrno), path.string()), StoreWriteFault::fileReadOnly);
    // The folder read-only as well: the folder's fault, said as the folder.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(storeWriteFaultOfFile(StoreWriteFault::readOnly, path.string()), StoreWriteFault::readOnly);
    fs::permissions(dir.path(), fs::perms::owner_all);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fileTakesWrites(path.string()));
  }
  // Other faults are as they were.
  for (const StoreWriteFault fault : {StoreWriteFault::full, StoreWriteFault::io, StoreWriteFault::none})
    EXPECT_EQ(storeWriteFaultOfFile(fault, path.string()), fault);
  // Each is said as the file, in the window and on the screen that asked.
  EXPECT_EQ(dataFolderProblemOf(StoreWriteFault::fileReadOnly), DataFolderProblem::fileReadOnly);
  EXPECT_EQ(dataFolderProblemOf(StoreWriteFault::newerFormat), DataFolderProblem::databaseNewerReadOnly);
  for (const StoreWriteFault fault : {StoreWriteFault::fileReadOnly, StoreWriteFault::newerFormat}) {
    EXPECT_TRUE(isFileFault(fault));
    EXPECT_NE(storeWriteFaultText(fault, path.string()).find("tv.db"), std::string::npos);
    EXPECT_NE(storeWriteFaultText(fault, path.string()), storeWriteFaultText(StoreWriteFault::readOnly));
  }
  EXPECT_FALSE(isFileFault(StoreWriteFault::readOnly));
}

}  // namespace
