// SPDX-License-Identifier: GPL-3.0-or-later
// A real mosquitto broker for the peer tests and the benchmarks: the program
// of the Debian package "mosquitto", listening on 127.0.0.1 at a free port,
// anonymous, without persistence, publishing its own counts ($SYS) each
// second.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace testing_support {

class TempDir;

class MosquittoBroker {
 public:
  MosquittoBroker();
  ~MosquittoBroker();  // stops the broker
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  // Starts the broker and waits (a few seconds at most, real time) until it
  // accepts a TCP connection. The first start picks a free loopback port;
  // later starts use the same port. Returns "" on success, else what went
  // wrong (a missing program names the package to install).
  std::string start();
  // SIGTERM, then waits for the process to end. Harmless when stopped.
  void stop();
  // SIGKILL, as a crash: the broker ends at once without closing its
  // connections in order, and forgets everything (no persistence). start()
  // brings it back on the same port. Harmless when stopped.
  void kill();
  bool running() const { return pid_ > 0; }
  // SIGSTOP and SIGCONT: a broker that stops answering without closing a
  // connection (its clients see their keep-alive go unanswered), and takes
  // up, once resumed, what reached it meanwhile.
  void pause();
  void resume();
  // Whether the broker holds a session for `clientId`, as the session-present
  // flag of a connection under that id with the clean session off says. The
  // look leaves nothing behind: the id is connected with a clean session
  // after it. False too when the broker did not answer (a few seconds).
  bool keepsSession(const std::string& clientId) const;

  std::string host() const { return "127.0.0.1"; }
  int port() const { return port_; }
  // What the broker wrote so far (its log goes to a file of its own folder).
  std::string log() const;

 private:
  std::string launch();

  std::unique_ptr<TempDir> dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testing_support
