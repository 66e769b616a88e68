// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per data folder: a copy holding the folder (a child
// process of this program) makes a second one find it taken and answers its
// request to come forward; killed, it leaves no lock behind.
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ReportingChild.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using State = DataFolderLock::State;

// This program run again as the holding copy: "<report fd>;<how>;<folder>",
// how being "answer" or "silent" (a copy whose main thread is stuck), with a
// leading "!" when permissions hold for it also as root. It says "h", "t" or
// "u" for the state it found, then "f" for each request it answered.
constexpr const char* kHolderVariable = "MORVEK_FOLDER_HOLDER";

[[noreturn]] void hold(const std::string& word) {
  const size_t first = word.find(';');
  const size_t second = word.find(';', first + 1);
  const int report = std::atoi(word.substr(0, first).c_str());
  std::string how = word.substr(first + 1, second - first - 1);
  const std::string folder = word.substr(second + 1);
  std::unique_ptr<testing_support::ScopedPermissionsHold> permissions;
  if (how.front() == '!') {
    permissions = std::make_unique<testing_support::ScopedPermissionsHold>();
    how.erase(0, 1);
  }
  DataFolderLock lock(folder);
  const char* said = lock.state() == State::held ? "h" : lock.state() == State::taken ? "t" : "u";
  [[maybe_unused]] ssize_t n = ::write(report, said, 1);
  // Bounded: the test kills it long before.
  for (int round = 0; round < 600; ++round) {
    if (how == "silent" || lock.requests() < 0) {
      ::poll(nullptr, 0, 100);
      continue;
    }
    pollfd ready{lock.requests(), POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0 && answerComeForward(lock.requests())) n = ::write(report, "f", 1);
  }
  std::_Exit(0);
}

TEST(DataFolderLockTest, ASecondCopyFindsTheFolderTakenAndTheKilledHolderLeavesNoLock) {
  if (const char* word = std::getenv(kHolderVariable)) hold(word);

  struct Row {
    const char* name;
    mode_t mode;          // of the data folder
    bool lockFileMade;    // else the folder itself is locked
  };
  const std::vector<Row> rows{
      {"a folder that can be written", 0700, true},
      {"a read-only folder: the folder itself is locked", 0500, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing_support::TempDir dir;
    const fs::path folder = dir / "data";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
    // Permissions hold for the test's thread and for the holder also as root.
    testing_support::ScopedPermissionsHold permissions;
    testing_support::ReportingChild holder;
    ASSERT_TRUE(holder.start(kHolderVariable, ";!answer;" + folder.string()));
    ASSERT_EQ(holder.nextWord(30000), 'h');
    EXPECT_EQ(fs::exists(folder / DataFolderLock::kFileName), row.lockFileMade);

    {
      DataFolderLock second(folder.string());
      EXPECT_EQ(second.state(), State::taken);
      EXPECT_EQ(second.requests(), -1);
    }
    // The same folder by another name is the same folder.
    EXPECT_EQ(DataFolderLock((dir / "data" / ".." / "data").string()).state(), State::taken);
    EXPECT_TRUE(askToComeForward(folder.string(), 30000));
    EXPECT_EQ(holder.nextWord(30000), 'f') << "the holder was asked to come forward";

    holder.kill();
    DataFolderLock after(folder.string());
    EXPECT_EQ(after.state(), State::held) << "a killed holder leaves no lock behind";
    EXPECT_GE(after.requests(), 0);
    EXPECT_FALSE(askToComeForward((dir / "elsewhere").string(), 100)) << "no copy holds another folder";
    ::chmod(folder.c_str(), 0700);
  }
}

// A holder that never answers (its main thread stuck) leaves the second copy
// to end with its own message: the question has a bound.
TEST(DataFolderLockTest, AHolderThatDoesNotAnswerIsNotWaitedForLong) {
  if (const char* word = std::getenv(kHolderVariable)) hold(word);
  testing_support::TempDir dir;
  testing_support::ReportingChild holder;
  ASSERT_TRUE(holder.start(kHolderVariable, ";silent;" + dir.str()));
  ASSERT_EQ(holder.nextWord(30000), 'h');
  EXPECT_EQ(DataFolderLock(dir.str()).state(), State::taken);
  EXPECT_FALSE(askToComeForward(dir.str(), 200));
}

// The come-forward socket's name is open to every user of the machine: each
// end believes only a program of its own user. Another user is stood for by
// an owner id that is not this process's.
TEST(DataFolderLockTest, TheComeForwardChannelAnswersAndBelievesOnlyItsOwnUser) {
  const uid_t me = ::getuid();
  const uid_t stranger = me + 1;
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  EXPECT_TRUE(peerIsUser(pair[0], me));
  EXPECT_FALSE(peerIsUser(pair[0], stranger));
  ::close(pair[0]);
  ::close(pair[1]);
  int notASocket[2];
  ASSERT_EQ(::pipe(notASocket), 0);
  EXPECT_FALSE(peerIsUser(notASocket[0], me)) << "no credentials: not believed";
  ::close(notASocket[0]);
  ::close(notASocket[1]);

  testing_support::TempDir dir;
  DataFolderLock holder(dir.str());
  ASSERT_EQ(holder.state(), State::held);
  ASSERT_GE(holder.requests(), 0);
  // The asker finds a holder of another user (the name taken first): its
  // answer is not waited for.
  EXPECT_FALSE(askToComeForwardAs(dir.str(), 30000, stranger));

  struct Row {
    const char* name;
    uid_t holderIs;  // whom the holder answers
    bool answered;
  };
  for (const Row& row : {Row{"a request of another user is not answered", stranger, false},
                         Row{"the holder's own user is answered", me, true}}) {
    SCOPED_TRACE(row.name);
    // Drains what the asker above left.
    answerComeForwardFor(holder.requests(), me);
    bool asked = false;
    std::thread asker([&] { asked = askToComeForward(dir.str(), 30000); });
    pollfd ready{holder.requests(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 30000), 1);
    EXPECT_EQ(answerComeForwardFor(holder.requests(), row.holderIs), row.answered) << "the window comes forward";
    asker.join();
    EXPECT_EQ(asked, row.answered);
  }
}

// Where nothing can be locked (a folder that cannot even be opened), the copy
// goes on without a lock and says why.
TEST(DataFolderLockTest, NothingToLockGoesOnWithoutALock) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "closed";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
  {
    testing_support::ScopedPermissionsHold permissions;
    DataFolderLock lock(folder.string());
    EXPECT_EQ(lock.state(), State::unlocked);
    EXPECT_FALSE(lock.why().empty());
    EXPECT_EQ(lock.requests(), -1);
  }
  ::chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace platform
