// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder's files: two processes writing one file never leave a
// mixed file, a write leaves the file for the user alone and no temporary
// file behind, a file that cannot be read is not taken for a damaged one,
// and every damaged copy is kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/PropertyList.h"
#include "support/TempDir.h"

namespace data_files_test {
namespace {

namespace fs = std::filesystem;

// Runs the data folder's writes and reads on real files in a temporary folder and judges them by
// what is then on disk: the bytes contentsOf returns and the names namesIn lists. Writers are
// forked processes, so they truly overlap or have truly ended. Stored reads are judged by the
// state returned and by whether the file stayed in place.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A property list large enough that a write takes many system calls.
std::string bigList(const std::string& word) {
  Json list = Json::array();
  // The word stands in each of the 6000 entries, first0 to first5999 against second0 to
  // second5999, so a file joined from parts of both versions equals neither.
  for (int i = 0; i < 6000; ++i) list.push_back(word + std::to_string(i));
  return *platform::PropertyList::toXml(list);
}

TEST(DataFilesTest, TwoProcessesWritingOneFileNeverLeaveAMixedFile) {
  testing_support::TempDir dir;
  const fs::path path = dir / "list.plist";
  const std::vector<std::string> versions = {bigList("first"), bigList("second")};
  // The file must exist before the writers start: a read that cannot open it gives an empty
  // string, which the loop below counts as mixed.
  ASSERT_TRUE(platform::writeFileAtomically(path.string(), versions[0]));

  constexpr int kRounds = 150;
  std::vector<pid_t> writers;
  for (const std::string& version : versions) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, which runs no destructors, so dir stays for the parent and
    // the child never goes on into the rest of the test.
    if (pid == 0) {
      bool ok = true;
      // The write stands left of && so that a failed round is remembered without skipping the
      // later writes.
      for (int round = 0; round < kRounds; ++round) ok = platform::writeFileAtomically(path.string(), version) && ok;
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  // Reads for as long as either writer runs; both end after their rounds.
  size_t reads = 0;
  size_t mixed = 0;
  for (size_t running = writers.size(); running > 0;) {
    const std::string now = contentsOf(path);
    ++reads;
    if (now != versions[0] && now != versions[1]) ++mixed;
    // Counted afresh on each pass, so the loop ends after the pass that reaps the last writer.
    running = 0;
    for (pid_t& pid : writers) {
      // Zero marks a writer already reaped; passed to waitpid it would mean any child in the
      // caller's process group.
      if (pid == 0) continue;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
        pid = 0;
      } else {
        ++running;
      }
    }
  }
  EXPECT_EQ(mixed, 0u) << "of " << reads << " reads";
  EXPECT_TRUE(platform::PropertyList::readFile(path.string()));
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"list.plist"}) << "no temporary file is left behind";
}

TEST(DataFilesTest, AWriteIsForTheUserAloneWhateverWasThere) {
  testing_support::TempDir dir;
  const fs::path path = dir / "defaults.json";
  { std::ofstream(path) << "{}"; }
  fs::permissions(path, fs::perms::all);
  // With no umask to take bits away, and 0777 on the old file, the 0600 below has to come from the
  // write itself. The umask is put back before the assertion, which may leave the test early.
  const mode_t old = ::umask(0);
  const bool written = static_cast<bool>(platform::writeFileAtomically(path.string(), "{\"a\": 1}"));
  ::umask(old);
  ASSERT_TRUE(written);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(contentsOf(path), "{\"a\": 1}");
}

TEST(DataFilesTest, TemporaryFilesOfEndedWritersGoAndAWriterStillRunningKeepsItsOwn) {
  testing_support::TempDir dir;
  const fs::path path = dir / "list.plist";
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  // Once reaped, this id no longer names the child, while getppid gives the id of a process that
  // is still running and is not the writer.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string running = "list.plist.tmp." + std::to_string(::getppid()) + ".Ab12Cd";
  // The first two names go: one carries no process id, the other that of an ended process. The
  // last belongs to another file, so writing list.plist leaves it.
  for (const std::string& name :
       {std::string("list.plist.tmp"), "list.plist.tmp." + std::to_string(ended) + ".xY9zQ1", running,
        std::string("other.plist.tmp")}) {
    std::ofstream(dir / name) << "half";
  }
  ASSERT_TRUE(platform::writeFileAtomically(path.string(), "whole"));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"list.plist", running, "other.plist.tmp"}));
}

TEST(DataFilesTest, AFileThatCannotBeReadIsLeftWhereItIs) {
  testing_support::TempDir dir;
  // A folder in its place cannot be read, whoever runs the test.
  const fs::path path = dir / "forecasts";
  fs::create_directory(path);
  EXPECT_EQ(platform::PropertyList::readStoredFile(path.string()).state, platform::StoredRead::unreadable);
  EXPECT_FALSE(platform::PropertyList::readStoredFile(path.string()).writable());
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"forecasts"});

  const fs::path locked = dir / "locked.plist";
  ASSERT_TRUE(platform::PropertyList::writeFile(locked.string(), Json::array({"kept"})));
  fs::permissions(locked, fs::perms::none);
  {
    testing_support::ScopedPermissionsHold hold;
    const platform::StoredFile stored = platform::PropertyList::readStoredFile(locked.string());
    EXPECT_EQ(stored.state, platform::StoredRead::unreadable);
    EXPECT_EQ(stored.value, std::nullopt);
  }
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
  // With permissions back, the old content is found under its own name: the failed read neither
  // moved nor changed it.
  EXPECT_EQ(platform::PropertyList::readFile(locked.string()), Json::array({"kept"}));
  EXPECT_EQ(platform::PropertyList::readStoredFile(locked.string()).state, platform::StoredRead::read);
}

TEST(DataFilesTest, EveryDamagedCopyIsKept) {
  testing_support::TempDir dir;
  const fs::path path = dir / "timers.plist";
  const std::vector<std::string> damaged = {"not a list", "<plist><array><string>cut"};
  for (const std::string& text : damaged) {
    { std::ofstream(path) << text; }
    // Reading moves a damaged file aside, which frees the path for the next round; the second copy
    // gets a numbered name instead of replacing the first.
    EXPECT_EQ(platform::PropertyList::readStoredFile(path.string()).state, platform::StoredRead::damaged);
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(contentsOf(dir / "timers.plist.corrupt"), damaged[0]);
  EXPECT_EQ(contentsOf(dir / "timers.plist.corrupt.2"), damaged[1]);
}

}  // namespace
}  // namespace data_files_test
