// SPDX-License-Identifier: GPL-3.0-or-later
// Putting the two databases in place at start-up, on real files in a fresh
// Documents folder: the copy of missing files, the upgrade of an older
// "iquendar.db" step by step, and what a failed step leaves for the next
// launch.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "app/StartUp.h"
#include "fixtures/RemoteDatabaseAt263.h"
#include "platform/Bundle.h"
#include "platform/DataFiles.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using app_test::SqliteFile;
using Steps = std::vector<std::string>;

// Changes a database file outside the code under test. The ASSERT ends only this helper, not the
// test that called it, and its message names the statement that failed.
void runSql(const fs::path& file, const std::string& sql) {
  std::string error;
  ASSERT_TRUE(app_fixtures::runSqlOnFile(file, sql, &error)) << sql << ": " << error;
}

// A resource folder of our own in place of the application's, for the
// failure cases: the shipped databases and the two scripts, each of which can
// be left out or replaced.
class ResourceFolder {
 public:
  // The application's resource path is read before the environment variable is set, since
  // afterwards the bundle would point to this copy. The variable changes only once all four files
  // are in place.
  ResourceFolder() : original_(platform::Bundle::main().resourcePath()) {
    for (const char* name : {"iquendar.db", "tv.db", "patch.sql", "tb_match_key.sql"}) {
      fs::copy_file(fs::path(original_) / name, dir_ / name);
    }
    env_ = std::make_unique<testing_support::ScopedEnv>("MORVEK_RESOURCES", dir_.str().c_str());
  }
  void remove(const std::string& name) { fs::remove(dir_ / name); }
  void write(const std::string& name, const std::string& text) { app_test::writeFile(dir_ / name, text); }
  // Reads from the application's own folder, so the text is still available after the copy was
  // removed or overwritten.
  std::string original(const std::string& name) const { return app_test::fileBytes(fs::path(original_) / name); }
  // Back to the application's own resources.
  void restore() { env_.reset(); }

 private:
  std::string original_;
  testing_support::TempDir dir_;
  // Declared last and so destroyed first: the variable gets its old value back before the folder
  // it names goes away. It is held by pointer so that restore() can end the override earlier.
  std::unique_ptr<testing_support::ScopedEnv> env_;
};

// Each test starts with an empty Documents folder, fills it through the put helpers and then calls
// startup::copyData(), which stands for one launch. The helpers are public because the lambdas in
// the case tables call them through a DatabasePreparationTest&, which protected access would not
// allow from the derived test classes.
class DatabasePreparationTest : public ::testing::Test {
 public:
  fs::path remote() const { return documents_.remoteDatabasePath(); }
  fs::path guide() const { return documents_.guideDatabasePath(); }

  void putFileAt263() {
    std::string error;
    ASSERT_TRUE(app_fixtures::makeRemoteDatabaseAt263(remote(), &error)) << error;
  }
  // Changes nothing but the version number. The tables and rows stay those of the shipped file, so
  // the steps chosen for that number meet a file that already has their results and must cope with
  // it.
  void putShippedFileAt(int version) {
    ASSERT_TRUE(documents_.copyShippedDatabase("iquendar"));
    runSql(remote(), "PRAGMA user_version = " + std::to_string(version) + ";");
  }
  // Documents holds the two files, "tv.db" as shipped.
  void putGuideFile() { ASSERT_TRUE(documents_.copyShippedDatabase("tv")); }

  // An empty path when the database is not found. Its bytes then read as an empty string, so a
  // comparison with a real copy fails.
  static fs::path shipped(const std::string& name) {
    auto path = testing_support::shippedDatabase(name);
    return path ? *path : fs::path();
  }


 protected:
  testing_support::DocumentsFolder documents_;
};

// ---------------------------------------------------------------- copying

TEST_F(DatabasePreparationTest, MissingFilesAreCopiedAndNothingRuns) {
  auto report = startup::copyData();

  EXPECT_TRUE(report.copiedRemoteDatabase);
  EXPECT_TRUE(report.copiedGuideDatabase);
  // A file copied in this launch is not opened for the upgrade. That is why no version was read,
  // no step ran and the stored version stays at -1.
  EXPECT_FALSE(report.opened);
  EXPECT_EQ(report.versionRead, std::nullopt);
  EXPECT_TRUE(report.stepsRun.empty());
  EXPECT_EQ(report.versionStored, -1);
  // Byte for byte the shipped files, and nothing else left in the folder.
  EXPECT_EQ(app_test::fileBytes(remote()), app_test::fileBytes(shipped("iquendar")));
  EXPECT_EQ(app_test::fileBytes(guide()), app_test::fileBytes(shipped("tv")));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(documents_.path())) names.insert(entry.path().filename().string());
  // The exact set of names also catches a temporary file that the copy forgot to remove.
  EXPECT_EQ(names, (std::set<std::string>{"iquendar.db", "tv.db"}));
  EXPECT_EQ(SqliteFile(remote()).userVersion(), 270);
}

TEST_F(DatabasePreparationTest, CopyNeverLeavesAPartialFileUnderTheRealName) {
  // What an interrupted copy leaves behind is the temporary file only.
  const fs::path leftover = documents_ / "iquendar.db.tmp";
  // Only the start of a database file, as an earlier interrupted copy might leave it.
  app_test::writeFile(leftover, "SQLite format 3");
  {
    // The scope matters: at its end the application's resources are back, so the second launch
    // finds the file that the first one could not.
    ResourceFolder resources;
    resources.remove("iquendar.db");
    auto failed = startup::copyData();
    EXPECT_FALSE(failed.copiedRemoteDatabase);
    EXPECT_FALSE(fs::exists(remote()));
    // The two databases are handled independently, so a missing source for one does not stop the
    // copy of the other.
    EXPECT_TRUE(failed.copiedGuideDatabase);
  }

  auto copied = startup::copyData();

  EXPECT_TRUE(copied.copiedRemoteDatabase);
  EXPECT_FALSE(copied.opened);
  EXPECT_EQ(app_test::fileBytes(remote()), app_test::fileBytes(shipped("iquendar")));
  // The old temporary file neither blocks the new copy nor survives it.
  EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(DatabasePreparationTest, GuideDatabaseIsOnlyCopiedWhenMissing) {
  struct Case {
    const char* name;
    bool present;
  };
  for (const Case& c : std::vector<Case>{{"present", true}, {"absent", false}}) {
    SCOPED_TRACE(c.name);
    // Each round gets a folder of its own, because a guide database copied in one round would
    // count as present in the next.
    testing_support::DocumentsFolder documents;
    ASSERT_TRUE(documents.copyShippedDatabase("iquendar"));
    std::string before;
    if (c.present) {
      ASSERT_TRUE(documents.copyShippedDatabase("tv"));
      // Makes the file differ from the shipped one in version and tables, so that either a fresh
      // copy or any change to it would show in the byte comparison.
      runSql(documents.guideDatabasePath(), "PRAGMA user_version = 12; CREATE TABLE mine (a);");
      before = app_test::fileBytes(documents.guideDatabasePath());
    }

    auto report = startup::copyData();

    EXPECT_EQ(report.copiedGuideDatabase, !c.present);
    EXPECT_EQ(app_test::fileBytes(documents.guideDatabasePath()),
              c.present ? before : app_test::fileBytes(shipped("tv")));
  }
}

// A damaged file must be moved together with its journals. SQLite looks for them under the
// database's own name plus a suffix, so an old journal left behind could be applied to the fresh
// copy.
TEST_F(DatabasePreparationTest, FileThatIsNoDatabaseIsSetAsideWithItsJournalsAndCopiedAfresh) {
  const std::string garbage = "this is not an SQLite file, only some text that looks nothing like one\n";
  app_test::writeFile(remote(), garbage);
  app_test::writeFile(remote().string() + "-journal", "its journal");
  app_test::writeFile(remote().string() + "-wal", "its log");

  auto report = startup::copyData();

  EXPECT_EQ(report.remote.state, platform::StoredRead::damaged);
  EXPECT_EQ(report.remote.asideAs, remote().string() + ".corrupt");
  EXPECT_FALSE(report.opened);
  EXPECT_TRUE(report.copiedRemoteDatabase);
  EXPECT_TRUE(report.stepsRun.empty());
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt"), garbage);
  // The suffix goes after the new name, "iquendar.db.corrupt-journal", so that SQLite would still
  // find the journal beside the file it belongs to.
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt-journal"), "its journal");
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt-wal"), "its log");
  // Nothing of the damaged file stays beside the fresh copy.
  EXPECT_FALSE(fs::exists(remote().string() + "-journal"));
  EXPECT_FALSE(fs::exists(remote().string() + "-wal"));
  EXPECT_EQ(app_test::fileBytes(remote()), app_test::fileBytes(shipped("iquendar")));
  EXPECT_TRUE(report.copiedGuideDatabase);
  EXPECT_EQ(app_test::fileBytes(guide()), app_test::fileBytes(shipped("tv")));

  // A second damaged file goes beside the first, which is kept; a journal
  // left by the first under the next free name moves the second further on.
  app_test::writeFile(remote(), garbage + "again");
  // Blocks the second name although no database has it. ".corrupt" is taken, ".corrupt.2" has a
  // stray journal that would be paired with the wrong file, and so the search ends at
  // ".corrupt.3".
  app_test::writeFile(remote().string() + ".corrupt.2-journal", "left over");
  auto again = startup::copyData();
  EXPECT_EQ(again.remote.asideAs, remote().string() + ".corrupt.3");
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt"), garbage);
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt.3"), garbage + "again");
  EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt.2-journal"), "left over");
}

// Whether a file holds what the upgrade needs depends on the version it
// holds: older files get tb_key_image from the first step.
TEST_F(DatabasePreparationTest, TablesTheUpgradeNeedsAtTheVersionRead) {
  struct Case {
    const char* name;
    std::function<void(DatabasePreparationTest&)> prepare;
    // The state the launch should report: read means the file is kept and upgraded, damaged means
    // it is set aside and replaced by the shipped one.
    platform::StoredRead found;
  };
  const std::vector<Case> cases = {
      {"263 without tb_key_image",
       [](auto& t) {
         t.putFileAt263();
         runSql(t.remote(), "DROP TABLE IF EXISTS tb_key_image;");
       },
       platform::StoredRead::read},
      {"264 without tb_key_image",
       [](auto& t) {
         // At 264 the first step is no longer run, so nothing would create the missing table and
         // the file cannot be upgraded. The same gap at 263 is harmless.
         t.putFileAt263();
         runSql(t.remote(), "DROP TABLE IF EXISTS tb_key_image; PRAGMA user_version = 264;");
       },
       platform::StoredRead::damaged},
      {"270 without tb_brand",
       [](auto& t) {
         t.putShippedFileAt(270);
         runSql(t.remote(), "DROP TABLE tb_brand;");
       },
       platform::StoredRead::damaged},
      {"263 without tb_controller",
       [](auto& t) {
         t.putFileAt263();
         runSql(t.remote(), "DROP TABLE tb_controller;");
       },
       platform::StoredRead::damaged},
      {"270 as shipped", [](auto& t) { t.putShippedFileAt(270); }, platform::StoredRead::read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both names are cleared for every round. With an old ".corrupt" in place the next damaged
    // file would get another name, and the check below would read the wrong file.
    for (const char* name : {"iquendar.db", "iquendar.db.corrupt"}) fs::remove(documents_ / name);
    c.prepare(*this);
    // Taken after the preparation, so that it shows whether the launch changed the file before
    // moving it.
    const std::string before = app_test::fileBytes(remote());

    auto report = startup::copyData();

    EXPECT_EQ(report.remote.state, c.found);
    if (c.found == platform::StoredRead::damaged) {
      // Moved aside untouched: not one step ran on it.
      EXPECT_EQ(app_test::fileBytes(remote().string() + ".corrupt"), before);
      EXPECT_TRUE(report.stepsRun.empty());
      EXPECT_EQ(app_test::fileBytes(remote()), app_test::fileBytes(shipped("iquendar")));
    } else {
      EXPECT_TRUE(report.opened);
      EXPECT_TRUE(report.stepsFailed.empty()) << ::testing::PrintToString(report.stepsFailed);
      EXPECT_FALSE(fs::exists(remote().string() + ".corrupt"));
    }
  }
}

// A write interrupted by a crash leaves its journal beside a sound file: the
// file is what it was before that write, not damaged.
TEST_F(DatabasePreparationTest, JournalOfAnInterruptedWriteIsPlayedBackNotTakenForDamage) {
  putShippedFileAt(270);
  putGuideFile();
  // Committed before the simulated crash, so this is the name that must be there after the journal
  // has been played back.
  runSql(remote(), "INSERT INTO tb_controller (id, name) VALUES ('r1', 'Before the crash');");
  // The state a crash in the middle of a large write leaves: the file
  // half-changed and its journal beside it, copied while the write is open.
  testing_support::TempDir crash;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(remote().c_str(), &db), SQLITE_OK);
    // A cache of one page makes SQLite write changed pages to the file before the transaction is
    // committed, and the original pages go to the journal first. The second update touches enough
    // rows to force this, so the file copied next is really half-changed.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size = 1; BEGIN; UPDATE tb_controller SET name = 'half-written';"
                           "UPDATE tb_key_image SET keyname = keyname || ' changed';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(remote(), crash / "iquendar.db");
    ASSERT_TRUE(fs::exists(remote().string() + "-journal"));
    fs::copy_file(remote().string() + "-journal", crash / "iquendar.db-journal");
    // Undoes the change in the live file and closes it cleanly. The crashed state exists only in
    // the two copies, which are put back once no connection is open.
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  fs::copy_file(crash / "iquendar.db", remote(), fs::copy_options::overwrite_existing);
  // The journal needs exactly this name, the database's path plus "-journal", or SQLite would not
  // find it and would take the half-changed file as it is.
  fs::copy_file(crash / "iquendar.db-journal", remote().string() + "-journal");

  auto report = startup::copyData();

  EXPECT_EQ(report.remote.state, platform::StoredRead::read);
  EXPECT_FALSE(fs::exists(remote().string() + ".corrupt"));
  EXPECT_TRUE(report.opened);
  // The older name proves that the journal was applied; without it the query would give
  // "half-written".
  EXPECT_EQ(SqliteFile(remote()).scalar("SELECT name FROM tb_controller WHERE id = 'r1'"), "Before the crash");
}

// ---------------------------------------------------------------- the steps

struct LadderCase {
  const char* name;
  std::function<void(DatabasePreparationTest&, const fs::path&)> prepare;
  int versionRead;
  Steps steps;
  // The number in the file after one launch. Steps are chosen by the number read at the start, not
  // by the one reached on the way: a file read at 263 ends at 269 and leaves H to a later launch.
  int versionStored;
};

// The ladder by starting version. B runs every time, the others from the rung the file stands on:
// 267 still needs F and G, 268 only G, and 269 only H. A version above 270 gets B alone and keeps
// its number.
TEST_F(DatabasePreparationTest, StepsRunByTheVersionRead) {
  const std::vector<LadderCase> cases = {
      {"263", [](auto& t, auto&) { t.putFileAt263(); }, 263, {"A", "B", "C", "D", "E", "F", "G"}, 269},
      {"0 counts as older than 263",
       [](auto& t, auto& file) {
         // Zero is what SQLite reports for a file whose version was never set. It takes the whole
         // ladder, like 263.
         t.putFileAt263();
         runSql(file, "PRAGMA user_version = 0;");
       },
       0, {"A", "B", "C", "D", "E", "F", "G"}, 269},
      {"264 whose tb_user already has token",
       [](auto& t, auto& file) {
         // The token column is there already, although a file at 264 normally gets it during the
         // remaining steps. SQLite refuses to add a column twice, so the upgrade has to notice it;
         // the count at the end must still be 1.
         t.putFileAt263();
         runSql(file, "ALTER TABLE tb_user ADD COLUMN token varchar(32) default ''; PRAGMA user_version = 264;");
       },
       264, {"B", "C", "D", "E", "F", "G"}, 269},
      {"267", [](auto& t, auto&) { t.putShippedFileAt(267); }, 267, {"B", "F", "G"}, 269},
      {"268", [](auto& t, auto&) { t.putShippedFileAt(268); }, 268, {"B", "G"}, 269},
      {"269", [](auto& t, auto&) { t.putShippedFileAt(269); }, 269, {"B", "H"}, 270},
      {"270", [](auto& t, auto&) { t.putShippedFileAt(270); }, 270, {"B"}, 270},
      {"270 without uei",
       [](auto& t, auto& file) {
         t.putShippedFileAt(270);
         // At 270 no step but B is left, so the column found afterwards must have come from B. The
         // version does not change with it.
         runSql(file, "ALTER TABLE tb_controller DROP COLUMN uei;");
       },
       270, {"B"}, 270},
      {"above 270", [](auto& t, auto&) { t.putShippedFileAt(271); }, 271, {"B"}, 271},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the upgraded file of the previous round would still be there when the next one is
    // prepared.
    fs::remove(remote());
    c.prepare(*this, remote());

    auto report = startup::copyData();

    EXPECT_TRUE(report.opened);
    EXPECT_FALSE(report.copiedRemoteDatabase);
    EXPECT_EQ(report.versionRead, c.versionRead);
    EXPECT_EQ(report.stepsRun, c.steps);
    EXPECT_TRUE(report.stepsFailed.empty()) << ::testing::PrintToString(report.stepsFailed);
    EXPECT_EQ(report.versionStored, c.versionStored);
    SqliteFile file(remote());
    // Reads the number from the file itself, so that the report is not checked against its own
    // word.
    EXPECT_EQ(file.userVersion(), c.versionStored);
    EXPECT_TRUE(file.hasColumn("tb_controller", "uei"));
    auto tokens = file.columnNames("tb_user");
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "token"), 1);
  }
}

TEST_F(DatabasePreparationTest, StepHCleansTheBrandRemarksOnlyWhenReadAt269) {
  struct Case {
    int version;
    const char* remarksAfter;
  };
  // Only "jhq" is cut out and its commas stay, hence "tv,,air". The file read at 268 reaches 269
  // in this launch, yet keeps its remarks, because H depends on the version read.
  for (const Case& c : std::vector<Case>{{269, "tv,,air"}, {270, "tv,jhq,air"}, {268, "tv,jhq,air"}}) {
    SCOPED_TRACE(c.version);
    putShippedFileAt(c.version);
    // Changes the row with the lowest id, the same one that the query below picks with ORDER BY
    // and LIMIT 1.
    runSql(remote(), "UPDATE tb_brand SET remarks = 'tv,jhq,air' WHERE id = (SELECT min(id) FROM tb_brand);");

    startup::copyData();

    EXPECT_EQ(SqliteFile(remote()).scalar("SELECT remarks FROM tb_brand ORDER BY id LIMIT 1"),
              std::string(c.remarksAfter));
  }
}

TEST_F(DatabasePreparationTest, FileAt263ReachesTheShippedFileInTwoLaunches) {
  putFileAt263();
  putGuideFile();

  auto first = startup::copyData();
  EXPECT_EQ(first.stepsRun, (Steps{"A", "B", "C", "D", "E", "F", "G"}));
  EXPECT_EQ(first.versionStored, 269);
  EXPECT_EQ(SqliteFile(remote()).userVersion(), 269);

  // The second launch reads the 269 that the first one stored, and only then does H become due.
  auto second = startup::copyData();
  EXPECT_EQ(second.versionRead, 269);
  EXPECT_EQ(second.stepsRun, (Steps{"B", "H"}));
  EXPECT_TRUE(second.stepsFailed.empty());
  EXPECT_EQ(second.versionStored, 270);

  // The same tables, columns, unique keys and rows as a fresh file.
  SqliteFile upgraded(remote());
  SqliteFile fresh(shipped("iquendar"));
  // A file that failed to open answers every query with nothing, so without this check the loop
  // over its tables would be empty and compare nothing.
  ASSERT_TRUE(fresh.isOpen());
  EXPECT_EQ(upgraded.userVersion(), fresh.userVersion());
  // Ends the test on a difference, since the loop takes its names from the fresh file and expects
  // each table in both.
  ASSERT_EQ(upgraded.tables(), fresh.tables());
  for (const auto& table : fresh.tables()) {
    SCOPED_TRACE(table);
    // Compared as sets, because ALTER TABLE adds a column at the end and the order may therefore
    // differ from the shipped file.
    EXPECT_EQ(upgraded.columns(table), fresh.columns(table));
    EXPECT_EQ(upgraded.uniqueKeys(table), fresh.uniqueKeys(table));
    // The fresh rows are passed as the expected ones, so "+" marks a row found only in the
    // upgraded file and "-" one that it lacks.
    EXPECT_EQ(app_test::rowDifference(fresh.rows(table), upgraded.rows(table)), "");
  }

  // From then on only the column check runs, and nothing changes.
  const std::string before = app_test::fileBytes(remote());
  auto third = startup::copyData();
  EXPECT_EQ(third.stepsRun, (Steps{"B"}));
  // Equal bytes show that B does not write at all when the column is already there.
  EXPECT_EQ(app_test::fileBytes(remote()), before);
}

TEST_F(DatabasePreparationTest, UpgradeKeepsWhatTheUserStored) {
  putFileAt263();
  // Stored while the file is at 263, before uei, token, "row" and "column" exist, so the rows have
  // to come through every change to their tables.
  runSql(remote(),
         "INSERT INTO tb_controller (id, name, model_id) VALUES ('r1', 'Living room TV', "
         "'3ec3b70802724cfe9e07a6ded347f9b7');"
         "INSERT INTO tb_user (id, account, nickName) VALUES ('u1', 'someone@example.org', 'Someone');"
         "INSERT INTO tb_key_position (id, key_id, irow, icol) VALUES ('p1', 'k1', 3, 4);");

  // Two launches, because the first stops at 269 and H runs in the second.
  startup::copyData();
  startup::copyData();

  SqliteFile file(remote());
  EXPECT_EQ(file.userVersion(), 270);
  EXPECT_EQ(file.query("SELECT name, uei FROM tb_controller WHERE id = 'r1'"),
            (std::vector<std::vector<std::string>>{{"Living room TV", "0"}}));
  // query() gives an empty string for null as well, so this shows that the token is blank but not
  // which of the two it is.
  EXPECT_EQ(file.query("SELECT account, nickName, token FROM tb_user WHERE id = 'u1'"),
            (std::vector<std::vector<std::string>>{{"someone@example.org", "Someone", ""}}));
  // The new columns start at 0 and do not take over the old values 3 and 4, which stay in irow and
  // icol. The names are quoted because they are SQL keywords.
  EXPECT_EQ(file.query("SELECT irow, icol, \"row\", \"column\" FROM tb_key_position WHERE id = 'p1'"),
            (std::vector<std::vector<std::string>>{{"3", "4", "0", "0"}}));
}

// ---------------------------------------------------------------- failures

TEST_F(DatabasePreparationTest, FailingStatementLeavesNothingAndTheNextLaunchRetries) {
  putFileAt263();
  putGuideFile();
  ResourceFolder resources;
  // The bad statement goes at the very end, so the whole original script has already run when it
  // fails. Anything left of it would show that the step is not undone as a whole.
  resources.write("patch.sql", resources.original("patch.sql") + "\nINSERT INTO tb_no_such_table VALUES (1);\n");

  auto failed = startup::copyData();

  // B does not depend on A and runs in spite of the failure, while C and the steps after it are
  // not tried.
  EXPECT_EQ(failed.stepsRun, (Steps{"A", "B"}));
  EXPECT_EQ(failed.stepsFailed, (Steps{"A"}));
  EXPECT_EQ(failed.versionStored, 263);
  {
    // The scope closes this connection before the next launch writes to the file.
    SqliteFile file(remote());
    EXPECT_EQ(file.userVersion(), 263);
    // Nothing of the script stays: no catalogue, the old key names.
    EXPECT_EQ(file.tables().count("tb_keytype_ctrtype"), 0u);
    EXPECT_EQ(file.scalar("SELECT keyname FROM tb_key_image WHERE keyid = 803"), "IRKeyType_Key803");
    // Step B still ran; the chain after A did not.
    EXPECT_TRUE(file.hasColumn("tb_controller", "uei"));
    EXPECT_FALSE(file.hasColumn("tb_user", "token"));
    EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_controller_model WHERE id = '43d5e2065bb211e28a908f954081c454'"),
              "0");
  }

  resources.restore();
  auto retried = startup::copyData();

  EXPECT_EQ(retried.versionRead, 263);
  // The version was still 263, so the next launch starts again from A. That works only because the
  // failed attempt left nothing behind for A to trip over.
  EXPECT_EQ(retried.stepsRun, (Steps{"A", "B", "C", "D", "E", "F", "G"}));
  EXPECT_TRUE(retried.stepsFailed.empty());
  EXPECT_EQ(SqliteFile(remote()).userVersion(), 269);
}

// Each finished step stores its own version, so a stop in the middle costs only the rest. Without
// the second script the upgrade gets to 266 with D and fails in E, and the next launch goes on
// from there.
TEST_F(DatabasePreparationTest, MissingOrEmptyScriptLeavesTheVersionAtTheLastCompletedStep) {
  struct Case {
    const char* name;
    const char* script;
    bool empty;  // present but holding nothing, else absent
    Steps steps;
    Steps failed;
    int version;
  };
  const std::vector<Case> cases = {
      {"patch absent", "patch.sql", false, {"A", "B"}, {"A"}, 263},
      {"patch empty", "patch.sql", true, {"A", "B"}, {"A"}, 263},
      {"tb_match_key absent", "tb_match_key.sql", false, {"A", "B", "C", "D", "E"}, {"E"}, 266},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From the second round on, the file upgraded in the round before is still in place, so this
    // has to replace it with one at 263.
    putFileAt263();
    ResourceFolder resources;
    // Blanks and a line break count as empty. Such a script must fail like a missing one, or the
    // version would move on without the changes it stands for.
    if (c.empty) resources.write(c.script, "  \n");
    else resources.remove(c.script);

    auto report = startup::copyData();

    EXPECT_EQ(report.stepsRun, c.steps);
    EXPECT_EQ(report.stepsFailed, c.failed);
    EXPECT_EQ(report.versionStored, c.version);
    EXPECT_EQ(SqliteFile(remote()).userVersion(), c.version);

    resources.restore();
    auto next = startup::copyData();
    // The retry begins at exactly the version the failed launch stored and finishes the remaining
    // steps up to 269.
    EXPECT_EQ(next.versionRead, c.version);
    EXPECT_TRUE(next.stepsFailed.empty());
    EXPECT_EQ(next.versionStored, 269);
  }
}

TEST_F(DatabasePreparationTest, ColumnsThatExistAlreadyCountAsAdded) {
  // A file at 265 whose tb_key_position already has "row": only the three
  // other columns are added and the step completes. Without the next script
  // the upgrade stops right after it, at 266.
  putFileAt263();
  // Builds a file at 265 by hand. It gets token, which the steps up to there would have added, and
  // one of the four columns that D adds; the value 7 shows later whether that column was left
  // alone.
  runSql(remote(),
         "ALTER TABLE tb_user ADD COLUMN token varchar(32) default '';"
         "ALTER TABLE tb_key_position ADD COLUMN \"row\" integer default 0;"
         "INSERT INTO tb_key_position (id, key_id, \"row\") VALUES ('p1', 'k1', 7);"
         "PRAGMA user_version = 265;");
  ResourceFolder resources;
  // Makes E fail, so the file stays as D left it and can be looked at before later steps run.
  resources.remove("tb_match_key.sql");

  auto report = startup::copyData();

  EXPECT_EQ(report.stepsRun, (Steps{"B", "D", "E"}));
  EXPECT_EQ(report.stepsFailed, (Steps{"E"}));
  SqliteFile file(remote());
  EXPECT_EQ(file.userVersion(), 266);
  // D adds "row" and "column" to both tables. Each must be there exactly once, the existing one
  // included.
  for (const char* table : {"tb_key_position", "tb_model_position"}) {
    auto names = file.columnNames(table);
    EXPECT_EQ(std::count(names.begin(), names.end(), "row"), 1) << table;
    EXPECT_EQ(std::count(names.begin(), names.end(), "column"), 1) << table;
  }
  // The value is still there, so the existing column was kept and not created anew with its
  // default of 0.
  EXPECT_EQ(file.scalar("SELECT \"row\" FROM tb_key_position WHERE id = 'p1'"), "7");
}

}  // namespace
