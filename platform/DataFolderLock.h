// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy of the application per data folder. The copy that starts
// first takes an advisory lock (flock) on "morvek.lock" in the folder; the
// kernel drops it when that copy ends, however it ends, so a crash never
// leaves a stale lock. In a data folder where the lock file cannot be written
// (a read-only mount) the folder itself is locked; where nothing can be
// locked the copy goes on without a lock (it could not write there either).
//
// The holder also listens on a local socket named after the folder (in the
// abstract namespace: no file, gone with the process); a second copy that
// finds the lock taken connects to it and asks the holder to bring its window
// forward, and the holder answers "ok". Both ends check the other's user
// (the kernel's credentials of the connection): the abstract namespace is
// open to every user of the machine, and only the same user is answered or
// believed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {

class DataFolderLock {
 public:
  enum class State {
    held,       // this copy holds the folder
    taken,      // another running copy holds it
    unlocked,   // nothing could be locked: the copy goes on without
  };

  // Takes the lock of `folder` (which is there) at once, without waiting.
  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();  // lets go of the lock and the socket
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // Why nothing could be locked (for State::unlocked), else empty.
  const std::string& why() const { return why_; }

  // With the lock held: the listening socket on which other copies' requests
  // arrive (non-blocking); -1 when it could not be made.
  int requests() const { return listener_; }

  // The lock file's name in the folder.
  static constexpr const char* kFileName = "morvek.lock";

 private:
  State state_ = State::unlocked;
  std::string why_;
  int lock_ = -1;
  int listener_ = -1;
};

// Whether the program at the other end of the local connection runs as
// `user`; false when the kernel does not say.
bool peerIsUser(int connection, uid_t user);

// Takes the requests waiting on `listener` and answers each one made by this
// user (another user's connection is closed unanswered); true when at least
// one of this user came (the window should come forward). `owner` stands for
// this user.
bool answerComeForward(int listener);
bool answerComeForwardFor(int listener, uid_t owner);

// Asks the copy holding `folder` to bring its window forward; true when it
// answered within `waitMs` and runs as this user (`owner`) (the connection
// is tried for a short while first: the holder starts listening right after
// it takes the lock).
bool askToComeForward(const std::string& folder, int waitMs);
bool askToComeForwardAs(const std::string& folder, int waitMs, uid_t owner);
// Asks as askToComeForward does, on a thread of its own; `answered` gets the
// answer on the main queue.
void askToComeForwardInBackground(const std::string& folder, int waitMs, std::function<void(bool)> answered);

}  // namespace platform
