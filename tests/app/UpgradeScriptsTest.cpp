// SPDX-License-Identifier: GPL-3.0-or-later
// The two upgrade scripts the application ships ("patch" and "tb_match_key")
// against the database the build makes from resources/db/iquendar: run on a
// file that lacks their tables and rows, they bring exactly the shipped
// tables and rows; run again, they change nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "fixtures/RemoteDatabaseAt263.h"
#include "platform/Bundle.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using app_test::SqliteFile;

// The tables the scripts write, and which script writes each.
struct ScriptTable {
  const char* table;
  const char* script;
};
const std::vector<ScriptTable> kScriptTables = {
    {"tb_keytype_ctrtype", "patch"},
    {"tb_key_image", "patch"},
    {"tb_match_key", "tb_match_key"},
};

std::string script(const std::string& name) {
  auto path = platform::Bundle::main().pathForResource(name, "sql");
  return path ? app_test::fileBytes(*path) : std::string();
}

class UpgradeScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto shipped = testing_support::shippedDatabase("iquendar");
    ASSERT_TRUE(shipped) << "the build made no iquendar.db";
    shipped_ = *shipped;
    ASSERT_FALSE(script("patch").empty());
    ASSERT_FALSE(script("tb_match_key").empty());
    fs::copy_file(shipped_, file());
  }

  fs::path file() const { return dir_ / "iquendar.db"; }

  void run(const std::string& sql) {
    std::string error;
    ASSERT_TRUE(app_fixtures::runSqlOnFile(file(), sql, &error)) << error;
  }

  void expectShippedTables() {
    SqliteFile fresh(shipped_);
    SqliteFile patched(file());
    for (const auto& [table, scriptName] : kScriptTables) {
      SCOPED_TRACE(std::string(table) + " of " + scriptName + ".sql");
      ASSERT_TRUE(patched.tables().count(table));
      EXPECT_EQ(patched.columns(table), fresh.columns(table));
      EXPECT_EQ(patched.uniqueKeys(table), fresh.uniqueKeys(table));
      EXPECT_FALSE(fresh.rows(table).empty());
      EXPECT_EQ(app_test::rowDifference(fresh.rows(table), patched.rows(table)), "")
          << "the script's rows differ from the shipped database's (+ only in the script, - only shipped)";
    }
  }

  testing_support::TempDir dir_;
  fs::path shipped_;
};

TEST_F(UpgradeScriptsTest, BringTheShippedTablesAndRowsToAFileWithoutThem) {
  run("DROP TABLE tb_keytype_ctrtype; DROP TABLE tb_match_key;"
      "DELETE FROM tb_key_image WHERE keyid < 800;"
      "UPDATE tb_key_image SET keyname = 'renamed', imgname = 'renamed.png' WHERE keyid >= 800;");

  run(script("patch"));
  run(script("tb_match_key"));

  expectShippedTables();
}

TEST_F(UpgradeScriptsTest, ChangeNothingWhenRunAgain) {
  for (int round = 0; round < 2; ++round) {
    run(script("patch"));
    run(script("tb_match_key"));
  }
  expectShippedTables();
  // Every other table is untouched, and the scripts add no column.
  SqliteFile fresh(shipped_);
  SqliteFile patched(file());
  EXPECT_EQ(patched.tables(), fresh.tables());
  for (const auto& table : fresh.tables()) {
    SCOPED_TRACE(table);
    EXPECT_EQ(patched.columns(table), fresh.columns(table));
    EXPECT_EQ(app_test::rowDifference(fresh.rows(table), patched.rows(table)), "");
  }
}

TEST_F(UpgradeScriptsTest, EachScriptStandsAlone) {
  // "patch" runs before the test keys exist and "tb_match_key" needs nothing
  // of "patch": either works on the older file by itself.
  struct Case {
    const char* script;
    const char* brings;
  };
  for (const Case& c : std::vector<Case>{{"patch", "tb_keytype_ctrtype"}, {"tb_match_key", "tb_match_key"}}) {
    SCOPED_TRACE(c.script);
    std::string error;
    ASSERT_TRUE(app_fixtures::makeRemoteDatabaseAt263(file(), &error)) << error;
    run(script(c.script));
    EXPECT_EQ(SqliteFile(file()).rows(c.brings), SqliteFile(shipped_).rows(c.brings));
  }
}

}  // namespace
