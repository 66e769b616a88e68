// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer of the data folder passes one door (platform::admitWrite): a
// name the list of kept files holds is written the ways its kind allows; a
// name it does not hold, or a way its kind does not allow, is refused in the
// test programs, nothing is made, and the name is remembered; a file outside
// the data folder is written as it always was. In the application an
// unlisted write is written and said.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/DataFolderDoor.h"
#include "platform/DataFolderLock.h"
#include "platform/DataFolderNotice.h"
#include "store/MVSQLiteDatabase.h"
#include "support/TempDir.h"

namespace data_folder_door_test {
namespace {

namespace fs = std::filesystem;

// Each way the application writes a file, through the function that writes it.
struct Writer {
  const char* name;
  platform::WriteWay way;
  std::function<bool(const std::string& path)> write;
};

std::vector<Writer> writers() {
  return {
      {"whole write", platform::WriteWay::whole,
       [](const std::string& path) { return platform::writeFileAtomically(path, "kept\n").written; }},
      {"whole copy", platform::WriteWay::whole,
       [](const std::string& path) {
         const std::string source = fs::temp_directory_path() / ("door-source-" + std::to_string(::getpid()));
         std::ofstream(source) << "copied\n";
         const bool copied = platform::copyFileAtomically(source, path).written;
         fs::remove(source);
         return copied;
       }},
      {"line appended", platform::WriteWay::appended,
       [](const std::string& path) { return platform::appendLine(path, "{\"a\":1}"); }},
      {"streamed file", platform::WriteWay::streamed,
       [](const std::string& path) {
         std::FILE* file = platform::createStreamedFile(path);
         if (!file) return false;
         const bool written = std::fputs("frames", file) >= 0;
         return std::fclose(file) == 0 && written;
       }},
      {"streamed output", platform::WriteWay::streamed,
       [](const std::string& path) {
         std::ofstream out = platform::createStreamedOutput(path);
         out << "frames";
         return static_cast<bool>(out);
       }},
      {"database", platform::WriteWay::database,
       [](const std::string& path) {
         auto db = MVSQLiteDatabase::create();
         return db->open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) &&
                db->execute("CREATE TABLE IF NOT EXISTS t (a)");
       }},
      {"lock", platform::WriteWay::lock,
       [](const std::string& path) {
         // The lock names its file in the folder it is given.
         if (fs::path(path).filename() != "morvek.lock") return false;
         // Refused its file, the lock holds the folder itself.
         platform::DataFolderLock lock(fs::path(path).parent_path().string());
         return lock.state() == platform::DataFolderLock::State::held && fs::exists(path);
       }},
  };
}

// A name each writer's way is allowed for, in the data folder.
std::string listedNameFor(platform::WriteWay way) {
  switch (way) {
    case platform::WriteWay::whole: return "UserDefaults.json";
    case platform::WriteWay::appended: return "analytics.jsonl";
    case platform::WriteWay::streamed: return "test.caf";
    case platform::WriteWay::database: return "iquendar.db";
    case platform::WriteWay::lock: return "morvek.lock";
    case platform::WriteWay::check: return ".space-check";
  }
  return "";
}

class DataFolderDoorTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::forgetUnlistedWritesForTesting(); }
  void TearDown() override { platform::forgetUnlistedWritesForTesting(); }

  testing_support::TempDir folder_;
  testing_support::ScopedEnv home_{"MORVEK_HOME", folder_.str().c_str()};
  testing_support::TempDir outside_;
};

TEST_F(DataFolderDoorTest, AWriterOfANameTheListDoesNotHoldIsRefusedAndNamed) {
  int n = 0;
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.name);
    platform::forgetUnlistedWritesForTesting();
    // The lock's file has one name; its unlisted case is a folder of the
    // data folder that the list does not name.
    const std::string unlisted = writer.way == platform::WriteWay::lock ? "backups/morvek.lock" : "notes.txt";
    const fs::path refused = folder_ / unlisted;
    fs::create_directories(refused.parent_path());
    EXPECT_FALSE(writer.write(refused.string()));
    EXPECT_FALSE(fs::exists(refused));
    ASSERT_EQ(platform::unlistedWrites().size(), 1u);
    EXPECT_TRUE(platform::unlistedWrites()[0].starts_with(unlisted + " ("));
    // A name of the list is written.
    const fs::path listed = folder_ / listedNameFor(writer.way);
    fs::remove(listed);
    EXPECT_TRUE(writer.write(listed.string()));
    EXPECT_TRUE(fs::exists(listed));
    // Outside the data folder the door does not look.
    const fs::path elsewhere = writer.way == platform::WriteWay::lock ? outside_ / "morvek.lock"
                                                                       : outside_ / (std::to_string(++n) + "-notes.txt");
    EXPECT_TRUE(writer.write(elsewhere.string()));
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_EQ(platform::unlistedWrites().size(), 1u);
  }
}

// A listed name written in a way its kind does not allow: the user's
// settings streamed (not whole), a picture appended to, the record of
// actions replaced, a leftover of an earlier version written again.
TEST_F(DataFolderDoorTest, AListedNameWrittenAWayItsKindDoesNotAllowIsRefused) {
  struct Case {
    const char* name;
    platform::WriteWay way;
  };
  const Case cases[] = {
      {"UserDefaults.json", platform::WriteWay::streamed},
      {"iquendar.db", platform::WriteWay::appended},
      {"20261215040000123.jpg", platform::WriteWay::appended},
      {"analytics.jsonl", platform::WriteWay::whole},
      {"MVWiFiNames.plist", platform::WriteWay::database},
      {"20261215040000123.jpg.tmp-write", platform::WriteWay::whole},
      {"morvek.lock", platform::WriteWay::whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(platform::admitWrite((folder_ / c.name).string(), c.way));
    EXPECT_EQ(errno, ENOTSUP);
  }
  EXPECT_EQ(platform::unlistedWrites().size(), std::size(cases));
  // Each writer's listed name passes its own way.
  for (const Writer& writer : writers())
    EXPECT_TRUE(platform::admitWrite((folder_ / listedNameFor(writer.way)).string(), writer.way)) << writer.name;
}

// In the application an unlisted name is written (nothing of the user's is
// lost to a missing row) and remembered as the test programs remember it.
TEST_F(DataFolderDoorTest, TheApplicationWritesAnUnlistedNameAndSaysIt) {
  platform::setUnlistedWrite(platform::UnlistedWrite::writtenAndSaid);
  const bool written = platform::writeFileAtomically((folder_ / "notes.txt").string(), "kept\n").written;
  platform::setUnlistedWrite(platform::UnlistedWrite::refused);
  EXPECT_TRUE(written);
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
  EXPECT_EQ(platform::unlistedWrites(), std::vector<std::string>{"notes.txt (whole)"});
}

// The chat picture's small copy and a picture's temporary file of earlier
// versions are the list's; a path that only looks like the data folder's
// (a folder of a longer name beside it, a way out through "..") is judged by
// where it lies.
TEST_F(DataFolderDoorTest, TheDoorJudgesAPathByWhereItLies) {
  EXPECT_TRUE(platform::admitWrite((folder_ / "20261215040000123.jpg.jpg_thum").string(), platform::WriteWay::whole));
  EXPECT_TRUE(isKeptFileName("20261215040000123.jpg.tmp-write"));
  EXPECT_TRUE(platform::admitWrite(folder_.str() + "-other/notes.txt", platform::WriteWay::whole));
  EXPECT_TRUE(platform::admitWrite(folder_.str() + "/../notes.txt", platform::WriteWay::whole));
  EXPECT_FALSE(platform::admitWrite(folder_.str() + "/Caches/../notes.txt", platform::WriteWay::whole));
  EXPECT_FALSE(platform::admitWrite(folder_.str() + "//sub/./notes.txt", platform::WriteWay::whole));
  EXPECT_TRUE(platform::admitWrite(folder_.str() + "/Caches/WebImages/0a1b.part3", platform::WriteWay::streamed));
  EXPECT_TRUE(platform::unlistedWrites().size() == 2u);
}

// Over the whole list: every row is the row of its own names (no earlier
// row takes them), and its kind allows a way of writing, except a leftover.
TEST_F(DataFolderDoorTest, EveryRowOfTheListIsReachedAndWritable) {
  const platform::WriteWay ways[] = {platform::WriteWay::whole,    platform::WriteWay::appended,
                                     platform::WriteWay::streamed, platform::WriteWay::database,
                                     platform::WriteWay::lock,     platform::WriteWay::check};
  for (const KeptFile& file : keptFiles()) {
    std::string name = file.name;
    SCOPED_TRACE(name);
    if (const size_t star = name.find('*'); star != std::string::npos) name.replace(star, 1, "20261215040000123");
    if (name.ends_with("/")) name += "x";
    EXPECT_EQ(keptFileOf(name), &file);
    size_t allowed = 0;
    for (const platform::WriteWay way : ways) allowed += platform::admitWrite((folder_ / name).string(), way) ? 1 : 0;
    EXPECT_EQ(allowed > 0, file.kind != KeptFileKind::leftover);
  }
}

}  // namespace
}  // namespace data_folder_door_test
