// SPDX-License-Identifier: GPL-3.0-or-later
// The two databases of the data folder under the faults a start can meet: an
// absent one is copied; one that cannot be read at the moment (no
// permission, a folder in its place, a link to a missing file) stays exactly
// as it is, nothing is written into it and the window says so once; one that
// is damaged, of another shape or of a format SQLite does not read is moved
// aside and copied afresh, and the window says where it went. Whatever was
// met, the application then keeps a new remote across a restart.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/StartUp.h"
#include "platform/DataFolderNotice.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

enum class Fault { absent, locked, folder, danglingLink, truncated, randomBytes, empty, otherShape, newerFormat };

// What start-up does about a fault.
enum class Outcome { copied, leftAsIs, setAside };

struct Database {
  const char* file;
  bool holdsRemotes;  // "iquendar.db", else the guide's "tv.db"
  DataFolderProblem unreadable;
  DataFolderProblem setAside;
};

struct FaultCase {
  const char* name;
  Fault fault;
  Outcome outcome;
};

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same bytes at every run, nothing like a database.
std::string randomBytes(size_t size) {
  std::mt19937 generator(82);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

// A sound SQLite file that is not the application's: one table of notes.
void writeOtherShape(const fs::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE notes (id integer primary key, text);"
                         "INSERT INTO notes (text) VALUES ('mine'); PRAGMA user_version = 270;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// The tables of a database file, read without writing.
Names tablesOf(const fs::path& path) {
  Names names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return names;
}

class DataFolderFaultsTest : public ShellTest {
 protected:
  // Where a link's missing target would be: a folder not mounted.
  fs::path unmounted(const Database& db) const { return documents() / "unmounted" / db.file; }
  // Where the real file waits while a folder or a link stands in its place.
  fs::path waiting(const Database& db) const { return documents() / (std::string(db.file) + ".waiting"); }

  // No database, no copy set aside: the next launch starts afresh.
  void clearDatabases() {
    for (const auto& entry : fs::directory_iterator(documents())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("iquendar.db") || name.starts_with("tv.db") || name == "unmounted") {
        if (!fs::is_symlink(entry.path())) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(entry.path());
      }
    }
  }

  void putFault(Fault fault, const Database& db) {
    const fs::path path = documents() / db.file;
    switch (fault) {
      case Fault::absent:
        fs::remove(path);
        break;
      case Fault::locked:
        fs::permissions(path, fs::perms::none);
        break;
      case Fault::folder:
        fs::rename(path, waiting(db));
        fs::create_directory(path);
        writeBytes(path / "inside", "kept");
        break;
      case Fault::danglingLink:
        fs::rename(path, waiting(db));
        fs::create_symlink(unmounted(db), path);
        break;
      case Fault::truncated:
        fs::resize_file(path, fs::file_size(path) / 2);
        break;
      case Fault::randomBytes:
        writeBytes(path, randomBytes(64 * 1024));
        break;
      case Fault::empty:
        writeBytes(path, "");
        break;
      case Fault::otherShape:
        fs::remove(path);
        writeOtherShape(path);
        break;
      case Fault::newerFormat: {
        // The header's schema format number (bytes 44 to 47, big-endian)
        // above the 4 SQLite reads: "unsupported file format".
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(44);
        file.write("\0\0\0\5", 4);
        break;
      }
    }
  }

  // The fault left as it was put, byte for byte, and nothing set aside.
  void expectUntouched(Fault fault, const Database& db, const std::string& before) {
    const fs::path path = documents() / db.file;
    EXPECT_FALSE(fs::exists(fs::symlink_status(documents() / (std::string(db.file) + ".corrupt"))))
        << "taken for a damaged file";
    switch (fault) {
      case Fault::locked:
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::none);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(bytesOf(path), before) << "written into";
        break;
      case Fault::folder: {
        ASSERT_TRUE(fs::is_directory(path));
        std::vector<fs::path> inside(fs::directory_iterator(path), fs::directory_iterator{});
        EXPECT_EQ(inside, std::vector<fs::path>{path / "inside"});
        EXPECT_EQ(bytesOf(path / "inside"), "kept");
        break;
      }
      case Fault::danglingLink:
        ASSERT_TRUE(fs::is_symlink(path)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(path), unmounted(db));
        EXPECT_FALSE(fs::exists(fs::symlink_status(unmounted(db))));
        break;
      default:
        ADD_FAILURE() << "not a fault that leaves the file as it is";
    }
  }

  // The file can be read again: permission given back, the folder mounted,
  // the folder in its place taken away.
  void mend(Fault fault, const Database& db) {
    const fs::path path = documents() / db.file;
    if (fault == Fault::folder) {
      fs::remove_all(path);
      fs::rename(waiting(db), path);
    } else if (fault == Fault::danglingLink) {
      fs::create_directories(unmounted(db).parent_path());
      fs::rename(waiting(db), unmounted(db));
    }
  }

  std::string shownNotice() {
    auto alert = appAlert();
    return alert ? alert->message() : std::string();
  }

  Names remoteNames() {
    Names names;
    for (const auto& remote : store()->getAllRemotes()) names.insert(remote->_name.value_or(""));
    return names;
  }

  // Stores a TV remote in the current scene; whether the store took it.
  bool addRemote(const std::string& id, const std::string& name) {
    auto remote = tvRemote(id, name);
    return store()->saveCompletedRemote(remote) && store()->addRemoteToScene(remote, store()->curScene());
  }
};

TEST_F(DataFolderFaultsTest, EachFaultOfEachDatabaseIsSaidOnceAndTheApplicationWorksOn) {
  const Database databases[] = {
      {"iquendar.db", true, DataFolderProblem::remotesUnreadable, DataFolderProblem::remotesSetAside},
      {"tv.db", false, DataFolderProblem::guideUnreadable, DataFolderProblem::guideSetAside},
  };
  const FaultCase cases[] = {
      {"absent", Fault::absent, Outcome::copied},
      {"unreadable as another user", Fault::locked, Outcome::leftAsIs},
      {"a folder in its place", Fault::folder, Outcome::leftAsIs},
      {"a link to a missing file", Fault::danglingLink, Outcome::leftAsIs},
      {"truncated half-way", Fault::truncated, Outcome::setAside},
      {"random bytes", Fault::randomBytes, Outcome::setAside},
      {"empty", Fault::empty, Outcome::setAside},
      {"a sound SQLite file of another shape", Fault::otherShape, Outcome::setAside},
      {"a schema format SQLite does not read", Fault::newerFormat, Outcome::setAside},
  };
  for (const Database& db : databases) {
    for (const FaultCase& c : cases) {
      SCOPED_TRACE(std::string(db.file) + ", " + c.name);
      const fs::path path = documents() / db.file;
      clearDatabases();
      launch();
      storeTvRemote("kept", "Kept TV");
      endProcess();
      putFault(c.fault, db);
      const std::string before =
          c.fault == Fault::locked || c.outcome == Outcome::setAside ? bytesOf(path) : std::string();
      if (c.fault == Fault::locked) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(bytesOf(path), before);
        fs::permissions(path, fs::perms::none);
      }
      const bool remotesLost = db.holdsRemotes && c.outcome != Outcome::leftAsIs;
      const bool remotesUnread = db.holdsRemotes && c.outcome == Outcome::leftAsIs;

      bool saved = false;
      {
        std::optional<testing_support::ScopedPermissionsHold> hold;
        if (c.fault == Fault::locked) hold.emplace();  // refused also to root
        launch();
        switch (c.outcome) {
          case Outcome::copied:
            EXPECT_EQ(shownNotice(), "");
            break;
          case Outcome::leftAsIs:
            EXPECT_EQ(shownNotice(), DataFolderNotice::text(db.unreadable, documents().string()));
            break;
          case Outcome::setAside:
            EXPECT_EQ(shownNotice(), DataFolderNotice::text(db.setAside, path.string() + ".corrupt"));
            break;
        }
        EXPECT_EQ(DataFolderNotice::told().size(), c.outcome == Outcome::copied ? 0u : 1u);
        EXPECT_EQ(remoteNames(), remotesLost || remotesUnread ? Names{} : Names{"Kept TV"});
        const bool guideRead = db.holdsRemotes || c.outcome != Outcome::leftAsIs;
        EXPECT_EQ(store()->getProvinceList().empty(), !guideRead);
        saved = addRemote("new", "New TV");
        endProcess();
      }
      EXPECT_EQ(saved, !remotesUnread) << "a change not kept was reported as stored";

      switch (c.outcome) {
        case Outcome::copied: {
          const auto shipped = testing_support::shippedDatabase(db.holdsRemotes ? "iquendar" : "tv");
          ASSERT_TRUE(shipped);
          EXPECT_EQ(tablesOf(path), tablesOf(*shipped));
          break;
        }
        case Outcome::leftAsIs:
          expectUntouched(c.fault, db, before);
          mend(c.fault, db);
          break;
        case Outcome::setAside:
          EXPECT_EQ(bytesOf(path.string() + ".corrupt"), before) << "not kept aside as it was";
          break;
      }

      // The next start meets a sound file: nothing to say, and what was
      // stored is there.
      launch();
      EXPECT_EQ(shownNotice(), "");
      Names expected{"New TV"};
      if (!remotesLost) expected.insert("Kept TV");
      if (remotesUnread) expected = {"Kept TV"};
      EXPECT_EQ(remoteNames(), expected);
      EXPECT_FALSE(store()->getProvinceList().empty());
      EXPECT_TRUE(addRemote("later", "Later TV"));
      endProcess();
      launch();
      EXPECT_EQ(remoteNames().count("Later TV"), 1u);
      endProcess();
    }
  }
}

// A data folder that takes no change is said once at start, in words that
// say what to do; once it takes changes again, nothing is said.
TEST_F(DataFolderFaultsTest, AReadOnlyOrFullDataFolderIsSaidAtStart) {
  struct Case {
    const char* name;
    DataFolderProblem problem;
  };
  const Case cases[] = {
      {"read-only", DataFolderProblem::folderReadOnly},
      {"full", DataFolderProblem::folderFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearDatabases();
    launch();
    storeTvRemote("kept", "Kept TV");
    endProcess();
    {
      std::optional<testing_support::ScopedPermissionsHold> hold;
      std::optional<testing_support::ScopedFileSizeLimit> limit;
      if (c.problem == DataFolderProblem::folderReadOnly) {
        hold.emplace();  // refused also to root
        fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
      } else {
        limit.emplace(16 * 1024);  // no room for a change
      }
      launch();
      EXPECT_EQ(shownNotice(), DataFolderNotice::text(c.problem, documents().string()));
      EXPECT_EQ(DataFolderNotice::told(), std::vector<std::string>{DataFolderNotice::text(c.problem, documents().string())});
      // What is stored is still shown.
      EXPECT_EQ(remoteNames(), Names{"Kept TV"});
      endProcess();
      fs::permissions(documents(), fs::perms::owner_all);
    }
    launch();
    EXPECT_EQ(shownNotice(), "");
    EXPECT_EQ(remoteNames(), Names{"Kept TV"});
    endProcess();
  }
}

}  // namespace
}  // namespace shell_test
