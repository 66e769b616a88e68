// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/DataFolderDoor.h"
#include "platform/MainQueue.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Both ends count `sizeof kAnswer - 1`, three bytes, so the closing NUL never goes over the
// socket.
constexpr char kAnswer[] = "ok\n";
// How long a second copy tries to connect while the holder is between its
// lock and its socket.
constexpr int kConnectTriesMs = 1000;
constexpr int kConnectPaceMs = 20;

// The folder as every copy names it: absolute, links resolved.
std::string canonical(const std::string& folder) {
  // A path that cannot be resolved is used as given, so the socket still gets a name.
  std::error_code ec;
  const fs::path path = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? folder : path.string();
}

// The socket's address: in the abstract namespace (a leading NUL), named
// after the user and a hash of the folder's name.
sockaddr_un addressOf(const std::string& folder, socklen_t& length) {
  // The holder and the copy that asks compute this separately and must reach the same number, so
  // any change to the hash or the name's format stops them from finding each other.
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const unsigned char c : canonical(folder)) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The text takes at most 7 + 10 + 1 + 16 = 34 characters, so it is never cut short and `n` is
  // the number of bytes really there to copy.
  char name[sizeof address.sun_path - 1];
  const int n = std::snprintf(name, sizeof name, "morvek/%u/%016llx", static_cast<unsigned>(::getuid()),
                              static_cast<unsigned long long>(hash));
  std::memcpy(address.sun_path + 1, name, static_cast<size_t>(n));
  // In the abstract namespace the length is part of the name: bytes past it would count too, so
  // only the family, the leading NUL and the `n` characters are included.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
  return address;
}

// Gives back a descriptor that holds the lock for as long as it stays open, or -1 with the reason
// in `error`, which is untouched on success.
int openLocked(const std::string& path, int flags, int& error) {
  if ((flags & O_CREAT) != 0 && !admitWrite(path, WriteWay::lock)) {
    error = errno;
    return -1;
  }
  // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
  // after this process ended.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  // Saved before the close, which may change errno.
  error = errno;
  ::close(fd);
  return -1;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder) {
  const std::string file = (fs::path(folder) / kFileName).string();
  int error = 0;
  lock_ = openLocked(file, O_RDWR | O_CREAT, error);
  // EWOULDBLOCK means another copy holds the file. Locking the folder instead would then succeed,
  // and two copies would run side by side.
  if (lock_ < 0 && error != EWOULDBLOCK) {
    // The lock file cannot be written here: the folder itself is locked.
    const int fileError = error;
    lock_ = openLocked(folder, O_RDONLY | O_DIRECTORY, error);
    if (lock_ < 0 && error != EWOULDBLOCK) {
      why_ = std::string(std::strerror(fileError)) + "; " + std::strerror(error);
      return;
    }
  }
  if (lock_ < 0) {
    state_ = State::taken;
    return;
  }
  state_ = State::held;
  // A failure from here on leaves the state at `held`; only the coming forward is lost.
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  socklen_t length = 0;
  const sockaddr_un address = addressOf(folder, length);
  if (listener_ >= 0 &&
      (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0)) {
    ::close(listener_);
    listener_ = -1;
  }
}

DataFolderLock::~DataFolderLock() {
  // The socket goes before the lock, so that a copy taking the lock next finds the address free to
  // bind.
  if (listener_ >= 0) ::close(listener_);
  if (lock_ >= 0) ::close(lock_);
}

bool peerIsUser(int connection, uid_t user) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
  return peer.uid == user;
}

bool answerComeForward(int listener) { return answerComeForwardFor(listener, ::getuid()); }

bool answerComeForwardFor(int listener, uid_t owner) {
  bool asked = false;
  while (true) {
    // Empties the whole queue: the non-blocking listener makes accept4 fail once nobody is
    // waiting, which ends the loop.
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) {
      if (errno == EINTR) continue;
      return asked;
    }
    // Another user's program on the machine gets no answer and raises no
    // window.
    if (peerIsUser(peer, owner)) {
      asked = true;
      // MSG_NOSIGNAL keeps a peer that has already hung up from ending this process by SIGPIPE;
      // its request still counts.
      [[maybe_unused]] const ssize_t n = ::send(peer, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    }
    ::close(peer);
  }
}

bool askToComeForward(const std::string& folder, int waitMs) {
  return askToComeForwardAs(folder, waitMs, ::getuid());
}

void askToComeForwardInBackground(const std::string& folder, int waitMs, std::function<void(bool)> answered) {
  std::thread([folder, waitMs, answered = std::move(answered)] {
    const bool answer = askToComeForward(folder, waitMs);
    platform::mainQueue().async([answered, answer] {
      if (answered) answered(answer);
    });
  }).detach();
}

bool askToComeForwardAs(const std::string& folder, int waitMs, uid_t owner) {
  socklen_t length = 0;
  const sockaddr_un address = addressOf(folder, length);
  int fd = -1;
  for (int waited = 0;; waited += kConnectPaceMs) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) break;
    ::close(fd);
    // Checked after the attempt, so there are up to 51 tries with 50 pauses of 20 ms between them.
    if (waited >= kConnectTriesMs) return false;
    ::poll(nullptr, 0, kConnectPaceMs);
  }
  // The name may have been taken first by another user's program: its
  // answer is not the holder's.
  if (!peerIsUser(fd, owner)) {
    ::close(fd);
    return false;
  }
  char answer[sizeof kAnswer] = {};
  size_t got = 0;
  // The wait for the answer starts only now, so the time spent connecting comes on top of
  // `waitMs`.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (got < sizeof kAnswer - 1) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    // A stream may deliver the answer in pieces: after "o" alone, `got` is 1 and the next call
    // asks for the remaining 2 bytes.
    const ssize_t n = ::recv(fd, answer + got, sizeof kAnswer - 1 - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == sizeof kAnswer - 1 && std::memcmp(answer, kAnswer, got) == 0;
}

}  // namespace platform
