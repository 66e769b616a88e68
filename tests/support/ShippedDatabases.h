// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary Documents folder for tests that work on the two database files
// the build makes ("iquendar.db" and "tv.db").
//
// The folder is $MORVEK_HOME for the life of the object, so everything that
// resolves Documents (platform::Paths, MVSQLiteDatabase::openDatabase) sees
// it. The shipped files are found with platform::Bundle::main()
// .pathForResource beside the test executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace testing_support {

// The built file of that resource name ("iquendar" or "tv"), or nothing when
// the build has not made it.
std::optional<std::filesystem::path> shippedDatabase(const std::string& name);
// A fresh copy of that built file as <name>.db in `folder`. False (with a
// test failure recorded) when it is missing or cannot be copied.
bool copyShippedDatabase(const std::string& name, const std::filesystem::path& folder);

// Fresh copies of both built files in `folder` (the Documents folder of the
// test), then the shared store opened on them. False (with a test failure
// recorded) when a copy or the opening fails.
bool openStoreOnShippedDatabases(const std::filesystem::path& folder);

class DocumentsFolder {
 public:
  static constexpr const char* kRemoteDatabase = "iquendar.db";
  static constexpr const char* kGuideDatabase = "tv.db";

  // An empty Documents folder.
  DocumentsFolder();
  DocumentsFolder(const DocumentsFolder&) = delete;
  DocumentsFolder& operator=(const DocumentsFolder&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  std::string remoteDatabasePath() const { return (dir_ / kRemoteDatabase).string(); }
  std::string guideDatabasePath() const { return (dir_ / kGuideDatabase).string(); }

  // Fresh copies of both built files, replacing what is there. False (with a
  // test failure recorded) when a file is missing or cannot be copied.
  bool copyShippedDatabases();
  // A fresh copy of one built file ("iquendar" or "tv") as <name>.db.
  bool copyShippedDatabase(const std::string& name);
  // "iquendar.db" with the shipped schema and user version but no rows.
  bool makeSchemaOnlyRemoteDatabase();

 private:
  TempDir dir_;
  ScopedEnv home_;
};

// Fixture: each test starts with a Documents folder holding fresh copies of
// both built files.
class ShippedDatabasesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(documents_.copyShippedDatabases()); }

  DocumentsFolder documents_;
};

}  // namespace testing_support
