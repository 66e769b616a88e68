// SPDX-License-Identifier: GPL-3.0-or-later
// The data and cache folders are their user's alone: after the start-up step,
// also in a process that began with the usual file mode creation mask of 022,
// both folders are 700 (an existing one is tightened) and every file the
// application writes there is created 600, by whichever writer: the user
// defaults, property lists, SQLite, copies, plain streams, and the files
// written aside and renamed or moved aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "store/MVSQLiteDatabase.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Keeps the process's mask for the life of the guard, starting from `mask`.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// Everything the application may write in a folder, under names of the
// list of kept files (a writer refuses others in the data folder); a
// database only where the application keeps one, in the data folder.
void writeWithEveryWriter(const fs::path& folder, bool database) {
  platform::UserDefaults defaults(folder.string());
  EXPECT_TRUE(defaults.setString("token", "secret"));
  ASSERT_TRUE(defaults.synchronize());
  ASSERT_TRUE(platform::PropertyList::writeFile((folder / "MVWiFiNames.plist").string(), Json::array({"a"})));
  { std::ofstream(folder / "MVWiFiSocketOutletTimerTasks.plist") << "not a property list"; }
  EXPECT_FALSE(platform::PropertyList::readStoredFile((folder / "MVWiFiSocketOutletTimerTasks.plist").string()).value);
  if (database) {
    auto db = MVSQLiteDatabase::create();
    ASSERT_TRUE(db->open((folder / "im.db").string()));
    ASSERT_TRUE(db->execute("CREATE TABLE t (v TEXT)"));
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES ('x')"));
    db->close();
  }
  ASSERT_TRUE(platform::copyFileAtomically((folder / "MVWiFiNames.plist").string(), (folder / "program.plist").string()));
  fs::create_directories(folder / "images" / "small");
  { std::ofstream(folder / "images" / "small" / "a.png") << "png"; }
}

TEST(PrivateDataTest, DataAndCacheFoldersAndEveryFileInThemAreTheUsersAlone) {
  struct Case {
    const char* name;
    bool morvekHome;   // else the XDG folders
    bool existing;     // the folders are there already, open to all
  };
  const std::vector<Case> cases = {
      {"MORVEK_HOME, new", true, false},
      {"MORVEK_HOME, existing", true, true},
      {"XDG folders, existing", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path data = c.morvekHome ? root / "home" : root / "data" / "morvek";
    const fs::path caches = c.morvekHome ? data / "Caches" : root / "cache" / "morvek";
    ScopedEnv home("MORVEK_HOME", c.morvekHome ? data.c_str() : nullptr);
    ScopedEnv xdgData("XDG_DATA_HOME", (root / "data").c_str());
    ScopedEnv xdgCache("XDG_CACHE_HOME", (root / "cache").c_str());
    ScopedUmask usual(022);
    if (c.existing) {
      fs::create_directories(data);
      fs::create_directories(caches);
      fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
      fs::permissions(caches, fs::perms::all);
    }

    platform::Paths::keepPrivate();
    ASSERT_EQ(platform::Paths::documents(), data.string());
    ASSERT_EQ(platform::Paths::caches(), caches.string());
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(caches), 0700u);

    writeWithEveryWriter(data, true);
    writeWithEveryWriter(caches, false);
    size_t files = 0;
    for (const fs::path& folder : {data, caches}) {
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        if (entry.is_directory()) {
          EXPECT_EQ(modeOf(entry.path()), 0700u);
        } else {
          EXPECT_EQ(modeOf(entry.path()), 0600u);
          ++files;
        }
      }
    }
    EXPECT_GE(files, 11u);
    EXPECT_TRUE(fs::exists(data / "MVWiFiSocketOutletTimerTasks.plist.corrupt"));
  }
}

}  // namespace
